#pragma once
// A member's room user record as the others see it in the user list and the entering
// notice: built at the join from the account (level, member type, head picture, stealth),
// the room's role of the user and the look of that level and role from the templates.

#include <cstdint>
#include <string>

#include "proto/room_types.h"
#include "server/room/room_registry.h"
#include "server/store.h"

namespace server {

// `accountId` is 0 for a guest, who is listed under `roomUserId` with the guests' level.
proto::RoomUser roomUserRecord(Store& store, RoomRegistry& rooms, std::uint32_t roomId,
                               std::int32_t accountId, std::uint32_t roomUserId,
                               const std::string& nick);

}  // namespace server
