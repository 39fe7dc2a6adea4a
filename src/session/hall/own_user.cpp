/*
 * Thin readers that trim blanks from the own nick and the room name, and give the local clock as
 * an OLE date.
 */
#include "session/hall/own_user.h"

#include "base/ole_date.h"
#include "base/text.h"

namespace session {

std::string ownNick(const HallShared& shared) { return std::string(base::trimBlanks(shared.own.nick)); }

std::string roomName(const RoomEntry& entry) { return std::string(base::trimBlanks(entry.room.name)); }

double localOleNow() { return base::oleNowLocal(); }

}  // namespace session
