#pragma once
// A request about one user that the room is asked to send: the command number and the
// values its record carries. The room session builds the record (prefix, fields) from it
// and, when `timed`, registers (command, userId) with its request watcher.

#include <cstdint>

namespace session {

struct UserCommand {
  std::uint32_t command = 0;  // a proto::cmdRoom… number
  std::uint32_t userId = 0;   // the user the record names
  // cmdRoomClearSeal: the clearing user (the own id, or 0 when the own seal ran out) and
  // the seal cleared.
  std::uint32_t clearer = 0;
  std::int32_t sealId = 0;
  // cmdRoomKick: 1 put out, 2 and bar the user, 3 and block the address.
  std::uint8_t kickKind = 0;
  // cmdRoomBanChat: the user's ban flag as it is now (false asks to ban, true to lift).
  bool bannedNow = false;
  // cmdRoomHoldMic: true takes the user off the mic, false puts him on.
  bool takeOff = false;
  bool timed = false;
  bool operator==(const UserCommand&) const = default;
};

}  // namespace session
