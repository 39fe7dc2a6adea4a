/*
 * Builds notices for room members from the session table and gathers each send into an Out that
 * the caller dispatches.
 */
#include "server/operator_notices.h"

#include "proto/room_session_records.h"

namespace server {

namespace {

void toMembers(const RoomMembers& members, const proto::Bytes& message, Out& out) {
  for (const auto& [userId, m] : members) sendTo(out, Peer{m.localPort, m.ip, m.port}, message);
}

}  // namespace

Out restartNoticeToAll(const Sessions& sessions, const std::string& reason) {
  Out out;
  // One Out collects the restart notice for every member of every room in the table.
  for (const auto& [roomId, members] : sessions.rooms()) {
    toMembers(members, proto::build(proto::RoomRestartNotice{roomId, reason}), out);
  }
  return out;
}

std::optional<Out> roomChangedNotice(const Sessions& sessions, RoomRegistry& rooms,
                                     std::uint32_t roomId, std::uint32_t publicIP,
                                     const std::vector<std::uint16_t>& roomPorts) {
  const RoomState* room = rooms.reload(roomId);
  // No notice when the room cannot be reloaded. A room that reloads but has no members gets an
  // empty Out.
  if (!room) return std::nullopt;
  Out out;
  auto it = sessions.rooms().find(roomId);
  if (it == sessions.rooms().end()) return out;
  proto::RoomInfoChanged changed{0, roomId, clientRoomRecord(room->room, publicIP, roomPorts)};
  toMembers(it->second, proto::build(changed), out);
  return out;
}

}  // namespace server
