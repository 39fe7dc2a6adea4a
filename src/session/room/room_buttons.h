#pragma once
// What the room's own picture buttons answer with when they cannot do their job: the
// games-centre button refuses guests, and until the games window exists it says so.

#include <cstdint>

#include "session/room/system_line.h"

namespace session {

inline constexpr std::uint8_t kGuestLevel = 16;

// The line the games-centre button shows (kind 0, private screen) for a user of `level`.
SystemLine gameCentreLine(std::uint8_t level);

}  // namespace session
