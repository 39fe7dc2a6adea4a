#pragma once
// What an operator's command to the running server sends to the rooms: the restart notice
// to every member of every room, and a room's changed record to its members. The store is
// the operator's place to edit a room; the server reads the room again when told so.

#include <cstdint>
#include <optional>
#include <string>

#include "server/request.h"
#include "server/room/room_registry.h"
#include "server/sessions.h"

namespace server {

// 8005 to every member of every room with members; the reason may be empty.
Out restartNoticeToAll(const Sessions& sessions, const std::string& reason);

// Reads the room again and sends 8013 with its record (password blanked) to its members;
// none when the store has no such room.
std::optional<Out> roomChangedNotice(const Sessions& sessions, RoomRegistry& rooms,
                                     std::uint32_t roomId, std::uint32_t publicIP,
                                     const std::vector<std::uint16_t>& roomPorts);

}  // namespace server
