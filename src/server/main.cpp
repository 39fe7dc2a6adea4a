// RoomServer: the reference hall and room server.

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "base/ini_file.h"
#include "config/keys.h"
#include "net/packet_cipher.h"
#include "server/store_admin.h"
#include "server/control_socket.h"
#include "server/server_loop.h"

namespace {

// Printed for --help, and when the program is run without arguments.
constexpr const char* kHelp = R"(RoomServer - the reference hall and room server (SQLite storage)

Running:
  RoomServer --config FILE [--log-level error|info|debug]
      Serves login and hall on the hall port (23456) and room entry on the three room
      ports (20011, 20022, 20033 for lines 1, 2, 3), bound to 127.0.0.1 unless the file
      says otherwise. Stops on Ctrl-C or SIGTERM.

Administration (the database is created with its schema when missing):
  RoomServer --init-demo DB [--password P] [--room-password P] [--iterations N]
                   [--coins N] [--users N]
      A demo database: users 10001..10010 (up to 10000 + N with --users, the others plain
      users), each starting with 100000 coins (N with --coins), the demo gift and seal
      catalogues and a house pool of 1000000 coins for lucky prizes. 10001 is the site
      level and owner of rooms 1001 and 1003, 10002 owns 1002 and is vice owner of 1001,
      10003 manages 1001 and 1002, 10004 is temporary manager of 1001. Rooms 1001..1003 on lines 1, 2, 3 (1002 closed
      to guests, 1003 with a room password). Prints each user's password once; without
      --password they are random.
  RoomServer --db DB --add-user NICK [--id N] [--level L] [--password P] [--iterations N]
      Adds an account (the next free id unless --id) and prints its id and password
      (random unless --password).
  RoomServer --db DB --set-balance ID COINS POINTS
  RoomServer --db DB --create-room ID NAME LINE [--owner ID] [--room-password P] [--no-guests]
  RoomServer --db DB --edit-room ID [--name N] [--welcome W] [--welcome2 W] [--description D]
      Changes a room's texts in the database. A running server sends the changed record to
      the room's members after `--control SOCKET room-changed ID`.

Operator commands to a running server (over its control socket, see ControlSocket):
  RoomServer --control SOCKET restart-notice [REASON]
      Every room is told that it restarts in ten minutes (with the reason, when given).
  RoomServer --control SOCKET room-changed ID
      The server reads room ID again from the database and sends its record to its members.
  RoomServer --control SOCKET web-games [N]
      Lists the last N (default 10) game results the hall received, newest first: number,
      time (UTC), user id, nickname, game and the two numbers, separated by tabs.

Passwords are stored only as a salted PBKDF2-HMAC-SHA256 of the digest a client sends.
A password given with --password may be seen by other users of the machine (process
list, shell history): leave it out to get a random one.

Configuration file (INI; every key optional):
  [Server]  BindAddress=127.0.0.1  PublicAddress=  HallPort=23456
            RoomPorts=20011,20022,20033  Database=roomserver.db (relative to the file)
            LogLevel=info  HallTimeoutMs=210000  GuestIdleMs=3600000
            RoomTimeoutMs=300000  PasswordIterations=200000
            ControlSocket=roomserver.control (beside the database; a Unix socket of mode
            0600 that only the server's own user may use)
            MediaGatePort=0  (loopback HTTP for the RTMP server's callbacks; 0 = none)
            ProfilePort=0    (loopback HTTP of the personal-details page, for the site's
            web server to proxy under /profile; 0 = none)
  [Hall]    HallURL=  RoomPictureBase=  ChatFilter=  BitrateUnit=15  MaxRooms=3
            AllowGuests=1
  [Media]   Servers=127.0.0.1   (comma-separated, handed to the clients of every room)
  [Stars]   Week=10001:1,10002:2   Month=...   (user id : gift id)
  [Castle]  Kind=0..3  Value=0  King=10001  Queen=10002  Troops=0   (sent after each login;
            the holders' nicknames come from their accounts)
  [Gifts]   Seed=0 (lucky draws; 0 = random)  LuckyOdds=500:20,50:1000,10:20000
            (multiple:chances in a million per lucky gift)  FireworksPercent=100
            MinIntervalMs=200  LuxuryCoins=1000  PrivateMicCoins=5000  LuxuryShown=20
            HornPrice=100  BigHornPrice=500  ClearSealPrice=10000  ExchangeMinimum=100
            ExchangeCoinsPerHundred=100 (at most 100)
  [Keys]    PacketKey=   (the message cipher key; the service's key when missing)
  [Limits]  LoginPerAddress=20/3000  LoginPerUser=6/10000  RegisterPerAddress=5/60000
            GuestLoginPerAddress=10/6000  RoomPasswordPerAddress=10/6000
            RoomPasswordPerUser=6/10000  WebGamePerAddress=30/2000  WebGamePerUser=10/6000
            ProfilePerUser=6/10000
            (BURST/MILLISECONDS: that many at once, then one more per interval; 0 = off)
            GuestsTotal=5000  GuestsPerAddress=30  InboundQueue=8192
            InboundUnauthenticated=512  InboundUnauthenticatedPerAddress=16
            HashQueue=64  HashThreads=2
)";

// Written only by the signal handler; the server loop receives it in run.
std::atomic<bool> gStop{false};

// Ignores which signal came; SIGINT and SIGTERM both only request a stop.
void onSignal(int) { gStop.store(true); }

// Options after the first: "--name value" pairs and bare flags.
struct Args {
  // Arguments in order that neither start with "--" nor were taken as an option's value. For
  // "--set-balance 10001 500 20" this is {"500", "20"}.
  std::vector<std::string> positional;
  // A repeated option keeps its last value, because the assignment overwrites.
  std::map<std::string, std::string> options;
  // Only names listed in kBareFlags end up here.
  std::vector<std::string> flags;

  // nullopt tells an absent option apart from one given with an empty value.
  std::optional<std::string> option(const std::string& name) const {
    auto it = options.find(name);
    return it == options.end() ? std::nullopt : std::optional(it->second);
  }
  bool flag(const std::string& name) const {
    return std::find(flags.begin(), flags.end(), name) != flags.end();
  }
};

// An argument starting with "--" that is not a bare flag takes the next argument as its value,
// whatever it looks like. So "--name --welcome" sets --name to "--welcome".
Args parseArgs(int argc, char** argv) {
  static const std::vector<std::string> kBareFlags{"--no-guests", "--help"};
  Args args;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    // rfind with position 0 only matches at the start, so this is a prefix test.
    if (a.rfind("--", 0) == 0) {
      if (std::find(kBareFlags.begin(), kBareFlags.end(), a) != kBareFlags.end()) {
        args.flags.push_back(a);
      } else if (i + 1 < argc) {
        args.options[a] = argv[++i];
      } else {
        // A trailing option without a value fails the whole command before any mode runs.
        throw std::runtime_error(a + " needs a value");
      }
    } else {
      args.positional.push_back(a);
    }
  }
  return args;
}

// The whole text must be consumed. For "12abc", stoi reads 12 with used 2, so the text is refused.
// Text with no digits, or out of int range, makes stoi throw; that is caught and reported with the
// same message.
int toInt(const std::string& text, const char* what) {
  try {
    std::size_t used = 0;
    int v = std::stoi(text, &used);
    if (used == text.size()) return v;
  } catch (const std::exception&) {
  }
  throw std::runtime_error(std::string(what) + " must be a whole number: " + text);
}

int iterationsOf(const Args& args) {
  auto it = args.option("--iterations");
  // The default is checked by the same minimum as a given value.
  int n = it ? toInt(*it, "--iterations") : server::kDefaultPbkdf2Iterations;
  if (n < 1000) throw std::runtime_error("--iterations must be at least 1000");
  return n;
}

int run(const Args& args) {
  // main calls run only when --config was given, so the option is present.
  server::ServerConfig config = server::loadServerConfig(*args.option("--config"));
  // Any level word other than debug or error selects Info.
  if (auto level = args.option("--log-level")) {
    config.logLevel = *level == "debug" ? server::LogLevel::Debug
                      : *level == "error" ? server::LogLevel::Error
                                          : server::LogLevel::Info;
  }
  // The same file is read again for the packet key, which falls back to the key held in
  // config::Keys when missing.
  base::IniFile ini(*args.option("--config"));
  config::Keys keys;
  std::string packetKey = ini.readString("Keys", "PacketKey", keys.packetKey);
  server::ServerLog log(config.logLevel);
  server::Store store(config.database.string());
  net::PacketCipher cipher(packetKey);
  server::ServerLoop loop(config, store, log, cipher);
  // The handlers are installed after start, just before run gets the stop flag.
  loop.start();
  std::signal(SIGINT, onSignal);
  std::signal(SIGTERM, onSignal);
  // Returns 0 once run returns.
  loop.run(gStop);
  return 0;
}

// --init-demo is checked first. Otherwise --db is required, and the first action option present in
// the order add-user, set-balance, create-room, edit-room is the only one done.
int administer(const Args& args) {
  if (auto db = args.option("--init-demo")) {
    server::Store store(*db);
    server::DemoOptions options;
    if (auto v = args.option("--users")) options.users = toInt(*v, "--users");
    if (auto v = args.option("--coins")) options.coins = toInt(*v, "--coins");
    auto setup = server::initDemo(store, iterationsOf(args), args.option("--password"),
                                  args.option("--room-password"), options);
    // Prints each user's password: the one given with --password, or one made by initDemo.
    for (const auto& u : setup.users) {
      std::printf("user %d %s %s\n", u.userId, u.nick.c_str(), u.password.c_str());
    }
    std::printf("room 1003 password %s\n", setup.roomPassword.c_str());
    return 0;
  }
  auto db = args.option("--db");
  if (!db) throw std::runtime_error("give --config FILE, --init-demo DB or --db DB (see --help)");
  server::Store store(*db);
  if (auto nick = args.option("--add-user")) {
    // randomPassword(10) is evaluated even when --password is given, because value_or's argument
    // is computed before the call; it is used only when the option is absent.
    std::string password = args.option("--password").value_or(server::randomPassword(10));
    // Level 15 unless --level is given.
    int level = args.option("--level") ? toInt(*args.option("--level"), "--level") : 15;
    // Id 0 asks addUser for the next free id.
    int id = args.option("--id") ? toInt(*args.option("--id"), "--id") : 0;
    std::int32_t added = server::addUser(store, id, *nick, static_cast<std::uint8_t>(level),
                                         password, iterationsOf(args));
    // addUser returning 0 is reported as the requested id being taken.
    if (added == 0) throw std::runtime_error("user id " + std::to_string(id) + " is taken");
    std::printf("user %d %s %s\n", added, nick->c_str(), password.c_str());
    return 0;
  }
  if (auto id = args.option("--set-balance")) {
    // ID is the option's value; COINS and POINTS are the two positional arguments, as in
    // "--set-balance 10001 500 20". A false from setBalance means no such user.
    if (args.positional.size() != 2) throw std::runtime_error("--set-balance ID COINS POINTS");
    if (!store.setBalance(toInt(*id, "ID"), toInt(args.positional[0], "COINS"),
                          toInt(args.positional[1], "POINTS"))) {
      throw std::runtime_error("no user " + *id);
    }
    return 0;
  }
  if (auto id = args.option("--create-room")) {
    if (args.positional.size() != 2) throw std::runtime_error("--create-room ID NAME LINE");
    // NAME is the first positional argument and LINE the second.
    int line = toInt(args.positional[1], "LINE");
    // One line for each of the three room ports.
    if (line < 1 || line > 3) throw std::runtime_error("LINE must be 1, 2 or 3");
    // Owner 0 when --owner is not given.
    int owner = args.option("--owner") ? toInt(*args.option("--owner"), "--owner") : 0;
    server::Room room = server::plainRoom(toInt(*id, "ID"), args.positional[0],
                                          static_cast<std::uint16_t>(line), owner);
    // An empty room password when none is given.
    room.info.password = args.option("--room-password").value_or("");
    // Rooms admit guests unless --no-guests is given.
    room.allowGuests = !args.flag("--no-guests");
    store.putRoom(room);
    return 0;
  }
  if (auto id = args.option("--edit-room")) {
    // Only the texts given are changed; the rest of the record is written back as it was read.
    auto room = store.room(toInt(*id, "ID"));
    if (!room) throw std::runtime_error("no room " + *id);
    if (auto v = args.option("--name")) room->info.name = *v;
    if (auto v = args.option("--welcome")) room->info.welcome = *v;
    if (auto v = args.option("--welcome2")) room->info.welcome2 = *v;
    if (auto v = args.option("--description")) room->info.description = *v;
    store.putRoom(*room);
    return 0;
  }
  // Reached when --db is given without any of the action options.
  throw std::runtime_error("nothing to do (see --help)");
}

// Joins the positional arguments with single spaces into one command line, so "restart-notice
// going down" sends that text as is. Prints the server's answer.
int control(const Args& args) {
  if (args.positional.empty()) {
    throw std::runtime_error(
        "--control SOCKET needs a command: restart-notice [REASON], room-changed ID or "
        "web-games [N]");
  }
  std::string line = args.positional[0];
  for (std::size_t i = 1; i < args.positional.size(); ++i) line += " " + args.positional[i];
  std::string answer = server::sendControlCommand(*args.option("--control"), line);
  std::printf("%s\n", answer.c_str());
  // Exit status 0 only when the answer starts with "ok", 1 otherwise.
  return answer.rfind("ok", 0) == 0 ? 0 : 1;
}

}  // namespace

// Mode precedence: help or no arguments, then --control, then --config, then administration.
int main(int argc, char** argv) {
  try {
    Args args = parseArgs(argc, argv);
    if (args.flag("--help") || argc == 1) {
      std::fputs(kHelp, stdout);
      // Running with no arguments prints the help and exits 2; --help exits 0.
      return argc == 1 ? 2 : 0;
    }
    if (args.option("--control")) return control(args);
    if (args.option("--config")) return run(args);
    return administer(args);
  } catch (const std::exception& e) {
    // Any std::exception from parsing, configuration, the store or the control socket becomes one
    // line on stderr and exit status 1.
    std::fprintf(stderr, "RoomServer: %s\n", e.what());
    return 1;
  }
}
