/*
 * Turns a bot script's text into lines to say and answers to whispers, then runs the bot inside
 * the room loop. parseBotScript sorts each trimmed line into acts, answers or lines to say. runBot
 * hooks the room's whisper callback to queue answers. On each loop pass it queues the next line or
 * act once the queue is empty and the interval has passed, then pumps the queue. Both lists rotate
 * by index modulo their size, and parseBotScript keeps that size above zero.
 */
#include "bot.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

#include "base/clock.h"
#include "chat_queue.h"
#include "line_command.h"
#include "room_commands.h"
#include "output.h"
#include "room_client.h"
#include "room_loop.h"

namespace roomcli {

namespace {

// Strips spaces, tabs and carriage returns from both ends, so Windows line endings go too; a line
// of only blanks becomes empty.
std::string trimmed(const std::string& s) {
  const auto first = s.find_first_not_of(" \t\r");
  if (first == std::string::npos) return "";
  const auto last = s.find_last_not_of(" \t\r");
  return s.substr(first, last - first + 1);
}

constexpr std::uint8_t kPublicMic = 1;
constexpr const char* kDefaultAnswer = "你好！我是聊天机器人，稍后再聊。";

}  // namespace

BotScript parseBotScript(const std::string& text) {
  BotScript script;
  std::istringstream in(text);
  std::string raw;
  while (std::getline(in, raw)) {
    const std::string line = trimmed(raw);
    if (line.empty() || line[0] == '#') continue;
    // Trimming has taken the space of an empty answer ("> "): it is still an answer line.
    if (line[0] == '!') {
      // An act in the bot's turn: only the gifts and horns a script may hold.
      const auto command = parseLineCommand(line.substr(1));
      if (!command || (command->kind != LineCommandKind::Gift && command->kind != LineCommandKind::Horn &&
                       command->kind != LineCommandKind::BigHorn)) {
        throw std::runtime_error("the bot script's line \"" + line + "\" is no gift or horn");
      }
      // Acts keep their leading '!' in the stored text, so runBot tells them from plain lines by
      // the first character and parses them again.
      script.lines.push_back(line);
    } else if (line == ">" || line.rfind("> ", 0) == 0) {
      // An answer of only spaces is dropped. "> hi" gives "hi", while ">hi" without the space
      // falls through to the lines to say.
      if (auto answer = trimmed(line.substr(1)); !answer.empty()) script.answers.push_back(answer);
    } else {
      script.lines.push_back(line);
    }
  }
  if (script.lines.empty()) throw std::runtime_error("the bot script has no line to say");
  if (script.answers.empty()) script.answers.push_back(kDefaultAnswer);
  return script;
}

BotScript loadBotScript(const std::string& path) {
  std::ifstream file(path);
  if (!file) throw std::runtime_error("cannot read the bot script " + path);
  std::ostringstream text;
  text << file.rdbuf();
  return parseBotScript(text.str());
}

int runBot(const BotScript& script, int intervalSeconds, bool takeMic, RoomLoop& loop, RoomClient& room) {
  ChatQueue queue;
  std::size_t nextLine = 0;
  std::size_t nextAnswer = 0;
  // The callback captures this function's locals by reference, so it is cleared before runBot
  // returns. Answers go out as whispers marked automatic, in script order.
  room.onAddressed = [&](const Incoming& in) {
    // Never answer an automatic answer: two bots would answer each other for ever.
    if (!in.whisper || in.autoReply || in.from == room.ownId()) return;
    queue.push({in.from, true, script.answers[nextAnswer++ % script.answers.size()], true});
  };
  // Zero or negative seconds become one; 30 gives 30000 ms.
  const auto intervalMs = static_cast<base::TickMs>(intervalSeconds > 0 ? intervalSeconds : 1) * 1000;
  const base::Clock& clock = base::SystemClock::instance();
  bool said = false;
  base::TickMs lastQueued = 0;
  if (takeMic && room.joined()) room.mics().requestMic(kPublicMic);
  while (!loop.over()) {
    loop.runUntil(60000, [&] {
      const base::TickMs now = clock.now();
      // A line is queued only while the queue is empty, so waiting answers or an unsent line hold
      // the next one back. The first line goes out without waiting for the interval.
      if (room.joined() && queue.empty() && (!said || base::elapsedMs(now, lastQueued) >= intervalMs)) {
        const std::string& line = script.lines[nextLine++ % script.lines.size()];
        // "!gift ..." and "!horn ..." are acts, not lines to say.
        if (line[0] == '!') {
          if (auto command = parseLineCommand(line.substr(1))) runLineCommand(*command, room, queue);
        } else {
          queue.push({0, false, line});
        }
        lastQueued = now;
        said = true;
      }
      queue.pump(room);
      return false;
    });
  }
  room.onAddressed = nullptr;
  say("bot stopping");
  return 0;
}

}  // namespace roomcli
