#pragma once
// Sending one message to the members of a room, and the server's own system notice (8001)
// built on it.

#include <cstdint>
#include <string>
#include <string_view>

#include "proto/codec.h"
#include "server/request.h"
#include "server/sessions.h"

namespace server {

// To every member of `members` but `except` (0: nobody is left out).
void toRoom(const RoomMembers& members, const proto::Bytes& message, Out& out,
            std::uint32_t except = 0);
// To every member who holds `subject`'s record (all of them unless he is stealthy): what
// carries his record or tells of his presence.
void toHoldersOf(const RoomMembers& members, const RoomMember& subject, const proto::Bytes& message, Out& out);
// To one member; false when he is not in the room.
bool toMember(const RoomMembers& members, std::uint32_t userId, const proto::Bytes& message, Out& out);

// A client cuts chat lines to 1,000 GBK bytes; text the room relays (lines, notices) is cut
// the same way, so no member is sent more than an honest client could send.
std::string cutToChatLimit(const std::string& utf8);

// 8001: a notice of the system to everybody in the room (shown after the client strips tags).
void sendSystemNotice(Sessions& sessions, std::uint32_t roomId, std::string_view text, Out& out);

}  // namespace server
