#pragma once
// The rooms the server serves, in memory: each room's record, its named roles, its black-
// listed users and address ranges. A room is read from the store the first time it is
// asked for and kept; every change is written to the store first and then to memory, so a
// failed write leaves both as they were and a restart finds what was changed.
// Only rooms that exist in the store are kept: asking for unknown ids costs nothing.

#include <cstdint>
#include <map>
#include <set>
#include <vector>

#include "proto/room_types.h"
#include "server/store.h"

namespace server {

// Why a room's door stays shut to a user, whoever handed him his entry.
enum class EntryBar { None, Address, BlackList };

struct RoomState {
  Room room;
  std::map<std::int32_t, std::uint8_t> roles;  // managers and the other stored roles
  std::set<std::int32_t> blackUsers;
  std::vector<BlackIPRange> blackIPs;
};

class RoomRegistry {
 public:
  explicit RoomRegistry(Store& store) : store_(store) {}

  // The room, or null when the store has no such room.
  const RoomState* find(std::uint32_t roomId);
  // Reads the room again after an operator changed it in the store; null when it is gone.
  const RoomState* reload(std::uint32_t roomId);

  // The user's role in the room: owner and vice owners from the record, else the stored role.
  std::uint8_t roleOf(std::uint32_t roomId, std::int32_t userId);
  bool setRole(std::uint32_t roomId, std::int32_t userId, std::uint8_t role);
  // Stored users holding `role` in the room, by id.
  std::vector<std::int32_t> usersWithRole(std::uint32_t roomId, std::uint8_t role);
  // Replaces the room's record (settings, vice owners, welcome style); false when the room
  // is missing. The id in `info` is the room's own whatever the caller put there.
  bool saveRoom(std::uint32_t roomId, const proto::RoomInfo& info);

  bool addBlackUser(std::uint32_t roomId, std::int32_t userId);
  bool removeBlackUser(std::uint32_t roomId, std::int32_t userId);
  bool isBlackUser(std::uint32_t roomId, std::int32_t userId);
  // The new entry's id, or 0 when the room is missing or the range is reversed.
  std::uint32_t addBlackIP(std::uint32_t roomId, std::uint32_t first, std::uint32_t last);
  bool removeBlackIP(std::uint32_t roomId, std::uint32_t entryId);
  // `hostOrderIP` inside one of the room's ranges.
  bool isBlackIP(std::uint32_t roomId, std::uint32_t hostOrderIP);
  const std::vector<BlackIPRange>* blackIPs(std::uint32_t roomId);
  // Whether the room's address ranges (checked first: a barred machine stays barred under
  // any id, guests included) or its black list keep `accountId` (0: a guest) out. The
  // room's owner is never kept out of his own room, whatever was listed below him.
  EntryBar entryBar(std::uint32_t roomId, std::int32_t accountId, std::uint32_t hostOrderIP);

  std::size_t cachedRooms() const { return rooms_.size(); }

 private:
  RoomState* load(std::uint32_t roomId);
  RoomState* state(std::uint32_t roomId);

  Store& store_;
  std::map<std::uint32_t, RoomState> rooms_;
};

// The room record as every member may see it: the password blanked (it is for the owner's
// settings only) and the room server's address and port filled in.
proto::RoomInfo clientRoomRecord(const Room& room, std::uint32_t publicIP,
                                 const std::vector<std::uint16_t>& roomPorts);

}  // namespace server
