/*
 * Fans one built message out to members of a room. Each helper walks the RoomMembers map and
 * queues a datagram with sendTo into Out, addressed to the member's stored endpoint and the server
 * port he joined on.
 */
#include "server/room/room_broadcast.h"

#include <string>

#include "base/gbk.h"
#include "proto/room_chat_records.h"
#include "proto/room_session_records.h"

namespace server {

void toRoom(const RoomMembers& members, const proto::Bytes& message, Out& out, std::uint32_t except) {
  for (const auto& [userId, m] : members) {
    // Each queued datagram carries its own copy of the message.
    if (userId != except) sendTo(out, Peer{m.localPort, m.ip, m.port}, message);
  }
}

void toHoldersOf(const RoomMembers& members, const RoomMember& subject, const proto::Bytes& message, Out& out) {
  for (const auto& [userId, m] : members) {
    if (holdsRecordOf(m, subject)) sendTo(out, Peer{m.localPort, m.ip, m.port}, message);
  }
}

bool toMember(const RoomMembers& members, std::uint32_t userId, const proto::Bytes& message, Out& out) {
  auto it = members.find(userId);
  if (it == members.end()) return false;
  sendTo(out, Peer{it->second.localPort, it->second.ip, it->second.port}, message);
  return true;
}

std::string cutToChatLimit(const std::string& utf8) {
  const std::string gbk = base::utf8ToGbk(utf8);
  // The text is measured in GBK, and the caller's UTF-8 comes back unchanged when it fits. Longer
  // text is cut in GBK and converted back: 600 two-byte characters (1,200 bytes) are cut to
  // kChatTextMaxBytes.
  if (gbk.size() <= proto::kChatTextMaxBytes) return utf8;
  return base::gbkToUtf8(base::gbkCut(gbk, proto::kChatTextMaxBytes));
}

void sendSystemNotice(Sessions& sessions, std::uint32_t roomId, std::string_view text, Out& out) {
  // members() would open an empty room; a room nobody is in hears nothing.
  if (sessions.memberCount(roomId) == 0) return;
  toRoom(sessions.members(roomId), proto::build(proto::RoomSystemNotice{roomId, std::string(text)}), out);
}

}  // namespace server
