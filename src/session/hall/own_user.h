#pragma once
// Small readings of the hall's shared data for the windows.

#include <string>

#include "session/hall/hall_shared.h"
#include "session/hall/hall_view.h"

namespace session {

// The own nick name without blanks at both ends.
std::string ownNick(const HallShared& shared);
// The room's name as the room record holds it.
std::string roomName(const RoomEntry& entry);
// The local clock as a date-time (days since 30 December 1899).
double localOleNow();

}  // namespace session
