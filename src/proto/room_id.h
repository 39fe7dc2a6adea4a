#pragma once
// A room's number, as every record, the hall, the rooms and the windows hold it. The hall's
// records and links carry it as a signed 32-bit number, so no room is numbered above
// kMaxRoomId, and 0 names no room.

#include <cstdint>

namespace proto {

using RoomId = std::uint32_t;

inline constexpr RoomId kMaxRoomId = 0x7FFFFFFF;

// What a link or an answer may name: 1 .. kMaxRoomId.
constexpr bool namesARoom(RoomId id) { return id != 0 && id <= kMaxRoomId; }

}  // namespace proto
