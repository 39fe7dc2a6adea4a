#pragma once
// The server's word that a user's room role changed (9019 manager added, 9018 temporary
// manager added, 9020 manager removed, 8028 temporary manager removed): the user's record,
// the own record when it is the own user, the manager list, and the line each side sees.

#include <cstdint>
#include <optional>
#include <string>

#include "proto/room_types.h"
#include "session/users/room_users.h"
#include "session/room/system_line.h"

namespace session {

struct RoleChange {
  std::uint32_t command = 0;  // proto::cmdRoomManagerAdded … cmdRoomTempManagerRemoved
  std::uint32_t operatorId = 0;
  std::uint32_t userId = 0;
  // 9018/9019/9020: the new role block, extra value and role rights. 8028: the role fields
  // of the user record the message carries (rights unused).
  proto::RoleBlock role;
  std::int16_t roleExtra = 0;
  proto::Rights rights;
};

struct RoleChangeOutcome {
  bool applied = false;
  std::optional<SystemLine> line;
  // The own role changed: the control bar takes the new mic-kind and settings rights.
  bool ownChanged = false;
  // 8028 seen by its operator: an open room settings dialog drops the user from its list of
  // temporary managers.
  bool dropFromTempManagerList = false;
};

// Ignored (nothing applied, no line) unless both the operator and the user are listed, or
// for a command that is not a role change.
RoleChangeOutcome applyRoleChange(RoomUsers& users, const RoleChange& change);

// The line for a role change, seen by `viewerId`; nullopt for a command that is not one.
// Names are written as nickname + "(" + id; the texts close the bracket.
std::optional<SystemLine> roleChangeLine(std::uint32_t command, std::uint32_t viewerId,
                                         std::uint32_t userId, const std::string& userNick,
                                         std::uint32_t operatorId, const std::string& operatorNick);

}  // namespace session
