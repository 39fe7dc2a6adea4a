/*
 * Turns roomcli's argument vector into an Options value. parseOptions takes each recognised
 * option, with the argument after it as its value where it needs one, and collects everything else
 * as words; the first word is the command. The command's other words must match the count
 * wordCounts gives for it, and a few cross-checks follow: a login server source, --mic only with
 * bot, and a script for bot. Each failure prints its reason to standard error and yields nullopt.
 * --help prints usage() to standard output and exits the process.
 */
#include "options.h"

#include <cstdio>
#include <cstdlib>
#include <map>

namespace roomcli {

namespace {

// Words each command takes after its name.
const std::map<std::string, std::size_t>& wordCounts() {
  // Counts include ROOM, ID and PASSWORD where a command takes them: say ROOM ID PASSWORD TEXT is
  // 4 words, and gift adds USER GIFT COUNT to reach 6. The map is built on first use and kept for
  // the process.
  static const std::map<std::string, std::size_t> counts = {
      {"login", 2},   {"enter", 3}, {"session", 3}, {"users", 3}, {"say", 4},
      {"say-to", 5},  {"whisper", 5}, {"ban", 4},   {"kick", 5},  {"bot", 3},
      {"gift", 6},    {"horn", 4},
  };
  return counts;
}

}  // namespace

// The help path (standard output, then exit 0) and the no-command error path (standard error)
// print this same text.
void usage(bool toStderr) {
  std::fputs(
      "usage: roomcli [OPTIONS] COMMAND ...\n"
      "  login ID PASSWORD                    log in and keep the session\n"
      "  enter ROOM ID PASSWORD               enter room ROOM, print what happens, leave\n"
      "  users ROOM ID PASSWORD               enter, list the users with their roles, leave\n"
      "  say ROOM ID PASSWORD TEXT            enter, say TEXT to everybody, stay, leave\n"
      "  say-to ROOM ID PASSWORD USER TEXT    the same, addressed to USER\n"
      "  whisper ROOM ID PASSWORD USER TEXT   the same, whispered to USER (\"悄悄\")\n"
      "  ban ROOM ID PASSWORD USER            enter and ban USER from chatting\n"
      "  kick ROOM ID PASSWORD USER KIND      enter and put USER out of the room: KIND 1,\n"
      "                                       2 also bars his id, 3 also blocks his address\n"
      "  gift ROOM ID PASSWORD USER GIFT COUNT\n"
      "                                       enter and send COUNT of gift GIFT to USER (0:\n"
      "                                       the room, for site-wide gifts and fireworks)\n"
      "  horn ROOM ID PASSWORD TEXT           enter and send a paid horn to every room\n"
      "  session ROOM ID PASSWORD             enter and take commands from standard input,\n"
      "                                       one a line: say TEXT | say-to USER TEXT |\n"
      "                                       whisper USER TEXT | ban USER | kick USER KIND |\n"
      "                                       gift USER GIFT COUNT | horn TEXT |\n"
      "                                       big-horn TEXT | users | quit\n"
      "  bot ROOM ID PASSWORD --script FILE   enter and say the script's lines at intervals,\n"
      "                                       answer whispers; SIGTERM or Ctrl-C leaves\n"
      "                                       (with --mic also takes a public mic)\n"
      "ID 0 with an empty PASSWORD (\"\") logs in as a guest. Lines are sent once the room's\n"
      "chat interval allows them and the addressee is in the room.\n"
      "options:\n"
      "  --home DIR            program folder whose Config.ini names the login servers\n"
      "  --server HOST         the login server (instead of Config.ini)\n"
      "  --seconds N           how long to stay after logging in or acting (default 5)\n"
      "  --room-password P     answer for a room that asks for its password\n"
      "  --script FILE         the bot's script: one line to say per line; lines starting\n"
      "                        with \"> \" answer whispers; \"#\" starts a comment; \"!gift\n"
      "                        USER GIFT COUNT\" (USER \"*\": someone else in the room) and\n"
      "                        \"!horn TEXT\" send a gift or a horn in the line's turn\n"
      "  --interval N          seconds between the bot's lines (default 20)\n"
      "  --mic                 the bot takes a public mic (or waits in the queue) and\n"
      "                        publishes the camera and a 440 Hz tone; with\n"
      "                        ROOMCLIENT_TEST_CAMERA=1 the camera is the test pattern\n"
      "  --help                this text\n",
      toStderr ? stderr : stdout);
}

// Options may stand before, between or after the command's words, since any argument that is not a
// recognised option becomes a word. The argument after an option that needs a value is always
// taken as that value, even when it starts with a dash. Checks run in a fixed order: a command at
// all, its word count, a server source, --mic, then --script. Only the first failing check is
// reported.
std::optional<Options> parseOptions(int argc, char** argv) {
  Options o;
  std::vector<std::string> words;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    // Takes the next argument as the option's value and advances i past it, so the loop does not
    // see it again. At the last argument it reports the missing value instead.
    auto value = [&](const char* name) -> std::optional<std::string> {
      if (i + 1 >= argc) {
        std::fprintf(stderr, "roomcli: %s needs a value\n", name);
        return std::nullopt;
      }
      return std::string(argv[++i]);
    };
    std::optional<std::string> v;
    if (a == "--help" || a == "-h") {
      usage(false);
      std::exit(0);
    } else if (a == "--home") {
      if (!(v = value("--home"))) return std::nullopt;
      o.home = *v;
    } else if (a == "--server") {
      if (!(v = value("--server"))) return std::nullopt;
      o.server = *v;
    } else if (a == "--seconds") {
      if (!(v = value("--seconds"))) return std::nullopt;
      // atoi yields 0 for text that is not a number, so --seconds abc gives zero seconds rather
      // than an error.
      o.seconds = std::atoi(v->c_str());
    } else if (a == "--room-password") {
      if (!(v = value("--room-password"))) return std::nullopt;
      o.roomPassword = *v;
    } else if (a == "--script") {
      if (!(v = value("--script"))) return std::nullopt;
      o.script = *v;
    } else if (a == "--mic") {
      o.mic = true;
    } else if (a == "--interval") {
      if (!(v = value("--interval"))) return std::nullopt;
      o.intervalSeconds = std::atoi(v->c_str());
    } else {
      // Anything unrecognised, an unknown option such as --foo included, becomes a word here. It
      // is then rejected by the word count check, not as an unknown option.
      words.push_back(a);
    }
  }
  if (words.empty()) {
    usage(true);
    return std::nullopt;
  }
  // For the arguments say 1 2 pw hi, the command is say and o.words holds the four words 1, 2, pw
  // and hi.
  o.command = words[0];
  o.words.assign(words.begin() + 1, words.end());
  auto count = wordCounts().find(o.command);
  // An unknown command and a wrong count share one message. A TEXT with spaces must arrive as one
  // quoted argument: say with five words fails here.
  if (count == wordCounts().end() || o.words.size() != count->second) {
    std::fprintf(stderr, "roomcli: \"%s\" with %zu words does not fit; see roomcli --help\n",
                 o.command.c_str(), o.words.size());
    return std::nullopt;
  }
  // Checked after the words, so a wrong command is reported first. Either source is enough, and
  // both may be given.
  if (o.home.empty() && o.server.empty()) {
    std::fputs("roomcli: say where the login server is: --server HOST or --home DIR\n", stderr);
    return std::nullopt;
  }
  // --mic with any command but bot is refused rather than ignored.
  if (o.mic && o.command != "bot") {
    std::fputs("roomcli: --mic is for the bot\n", stderr);
    return std::nullopt;
  }
  // The word count for bot leaves no room for a script path, so the script can only come from
  // --script.
  if (o.command == "bot" && o.script.empty()) {
    std::fputs("roomcli: bot needs --script FILE\n", stderr);
    return std::nullopt;
  }
  return o;
}

}  // namespace roomcli
