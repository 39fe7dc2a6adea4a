#pragma once
// The operator's view of the game results the hall received: the answer of the control
// socket's "web-games" command. A first line "ok: N game results", then one result per line,
// newest first, its fields separated by tabs: number, time (UTC), user id, nickname, game,
// the two numbers. Nicknames and game names come from players, so a control character in
// them (a tab or a line break among them) shows as a blank and cannot forge a line.

#include <string>
#include <vector>

#include "server/store.h"

namespace server {

std::string webGameList(const std::vector<WebGameReport>& reports);

}  // namespace server
