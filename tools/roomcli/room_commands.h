#pragma once
// What roomcli does once it is in the room: one command, the commands of standard input,
// or the bot.

#include <string>

#include "line_command.h"
#include "options.h"

namespace roomcli {

class RoomLoop;
class RoomClient;
class ChatQueue;

// Runs one command: lines are queued until the room allows them, a ban goes at once,
// "users" prints the list. False when the command cannot be done.
bool runLineCommand(const LineCommand& command, RoomClient& room, ChatQueue& queue);

// One-shot: the command, then `seconds` of listening. Returns the exit code.
int runOneShot(const Options& options, RoomLoop& loop, RoomClient& room);
// Commands from standard input until "quit", its end, or a stop signal.
int runSession(RoomLoop& loop, RoomClient& room);

}  // namespace roomcli
