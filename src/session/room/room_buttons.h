#pragma once
// Who the room's game buttons turn away: the games-centre button and the chat frame's game
// panel are for registered users; a guest gets a line on the private screen instead.

#include <cstdint>
#include <optional>

#include "session/room/system_line.h"

namespace session {

inline constexpr std::uint8_t kGuestLevel = 16;

// The line the games-centre button shows (kind 0, private screen) instead of opening the
// games window, or nothing when a user of `level` may open it.
std::optional<SystemLine> gameCentreRefusal(std::uint8_t level);
// The same for the chat frame's game panel.
std::optional<SystemLine> gamePanelRefusal(std::uint8_t level);

}  // namespace session
