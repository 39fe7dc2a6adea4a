// roomcli: a client without windows — logs in, keeps the hall session, enters a room, and
// there says, whispers, bans or lists users once, takes commands from standard input, or
// runs as a bot that keeps a demo room alive. Prints one line per event.

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <exception>
#include <memory>
#include <string>

#include "bot.h"
#include "bot_publisher.h"
#include "hall_login.h"
#include "options.h"
#include "output.h"
#include "room_client.h"
#include "room_commands.h"
#include "room_loop.h"
#include "stop_signal.h"

namespace {

int runLogin(const roomcli::Options& o, roomcli::Hall& hall) {
  if (!hall.login(std::atoi(o.words[0].c_str()), o.words[1])) return 1;
  for (int waited = 0; waited < o.seconds * 1000 && !hall.failed() && !roomcli::stopRequested(); waited += 100) {
    struct timespec pause {0, 100 * 1000 * 1000};
    nanosleep(&pause, nullptr);
    hall.step();
  }
  std::printf("keep-alive answers: %d\n", hall.keepAliveAnswers());
  return hall.failed() ? 1 : 0;
}

int runInRoom(const roomcli::Options& o, roomcli::Hall& hall) {
  // The bot's script is read before anything goes out, so a bad one costs no login.
  std::optional<roomcli::BotScript> script;
  if (o.command == "bot") script = roomcli::loadBotScript(o.script);
  if (!hall.login(std::atoi(o.words[1].c_str()), o.words[2])) return 1;
  auto entry = hall.enterRoom(std::atoi(o.words[0].c_str()));
  if (!entry) return 1;
  std::unique_ptr<roomcli::BotPublisher> publisher;
  if (o.mic) publisher = std::make_unique<roomcli::BotPublisher>();
  roomcli::RoomClient room(hall, *entry, publisher.get());
  roomcli::RoomLoop loop(hall, room);
  if (!loop.runUntil(10000, [&] { return room.joined(); })) {
    roomcli::say("room not joined");
    return 1;
  }
  int code = 0;
  if (o.command == "session") {
    code = roomcli::runSession(loop, room);
  } else if (o.command == "bot") {
    code = roomcli::runBot(*script, o.intervalSeconds, o.mic, loop, room);
  } else {
    code = roomcli::runOneShot(o, loop, room);
  }
  // Leaving sends the mic release and the leave at once, before the endpoint shuts.
  room.close();
  // The mic went with the room: what was published stops with it.
  if (publisher) publisher->stop();
  std::printf("keep-alive answers: %d\n", hall.keepAliveAnswers());
  return code != 0 || hall.failed() ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
  auto options = roomcli::parseOptions(argc, argv);
  if (!options) return 2;
  roomcli::installStopHandlers();
  try {
    roomcli::Hall hall(options->home, options->server, options->roomPassword);
    return options->command == "login" ? runLogin(*options, hall) : runInRoom(*options, hall);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "roomcli: %s\n", roomcli::printable(e.what()).c_str());
    return 1;
  }
}
