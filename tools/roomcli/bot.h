#pragma once
// roomcli's bot: keeps a demo room alive. It says its script's lines in turn at an
// interval, answers whispers with the script's answers, and leaves when asked to stop.

#include <string>
#include <vector>

namespace roomcli {

class RoomLoop;
class RoomClient;

struct BotScript {
  std::vector<std::string> lines;    // said in turn
  std::vector<std::string> answers;  // to whispers, in turn
};

// Script text: one line to say per line; "> " starts an answer to whispers; "#" starts a
// comment line; "!gift USER GIFT COUNT" and "!horn TEXT" send a gift (USER "*": someone
// else in the room) or a horn in the line's turn; blank lines are skipped. Throws std::runtime_error when nothing is left.
BotScript parseBotScript(const std::string& text);
BotScript loadBotScript(const std::string& path);

// Runs until a stop signal (or the room's end). `intervalSeconds` is raised to the room's
// own chat interval when that is longer. With `takeMic` the bot asks for a public mic once
// it is in the room (the room puts it in the queue when all are held).
int runBot(const BotScript& script, int intervalSeconds, bool takeMic, RoomLoop& loop, RoomClient& room);

}  // namespace roomcli
