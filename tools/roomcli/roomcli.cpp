// roomcli: a client without windows on the hall session — logs in, keeps the session, enters
// rooms, and prints what happens.

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "base/digest.h"
#include "base/gbk.h"
#include "base/hex.h"
#include "base/net_address.h"
#include "config/chat_cfg.h"
#include "config/keys_file.h"
#include "session/chat_cfg_login_store.h"
#include "session/hall_driver.h"
#include "session/own_user.h"
#include "session/room_list.h"

namespace {

void usage(FILE* out) {
  std::fputs(
      "usage:\n"
      "  roomcli [OPTIONS] login ID PASSWORD        log in and keep the session\n"
      "  roomcli [OPTIONS] enter ROOM ID PASSWORD   log in, enter and join a room, stay, leave\n"
      "ID 0 with an empty PASSWORD (\"\") logs in as a guest.\n"
      "options:\n"
      "  --home DIR            program folder whose Config.ini names the login servers\n"
      "  --server HOST         the login server (instead of Config.ini)\n"
      "  --seconds N           how long to stay after logging in or entering (default 5)\n"
      "  --room-password P     answer for a room that asks for its password\n"
      "  --help                this text\n",
      out);
}

// Prints every hall event and declines every question, so the run never waits for a person;
// loggedIn, failed, roomsEntered and entries are what main's wait loops poll.
class PrintingView : public session::HallView {
 public:
  explicit PrintingView(std::string roomPassword) : roomPassword_(std::move(roomPassword)) {}
  void showStatus(const std::string& text) override { say("status: " + text); }
  void hideStatus() override {}
  void showMessage(const std::string& title, const std::string& text, bool restartAfter) override {
    say("message [" + title + "]: " + text);
    // A message that wants a restart marks the run failed, which ends main's wait loops early.
    if (restartAfter) failed = true;
  }
  void askYesNo(const std::string&, const std::string& text, std::function<void(bool)> answer) override {
    say("question: " + text + " -> no");
    // Every yes/no question is answered no at once.
    answer(false);
  }
  void askRoomPassword(std::function<void(bool, const std::string&)> answer) override {
    say(roomPassword_.empty() ? "room password asked: none given" : "room password asked: answering");
    // The bool says whether an answer is given, so with no --room-password the request is declined
    // rather than answered with an empty text.
    answer(!roomPassword_.empty(), roomPassword_);
  }
  void setTitles(const std::string& caption, const std::string&) override { say("title: " + caption); }
  void showHallPage(const std::string& url) override {
    // The page address carries the password digest: it is not printed.
    std::string shown = url;
    // Masking example: for "p?a=1&password=abc&b=2", at points at "&password=", end at the '&'
    // before "b", and "&password=abc" becomes "&password=***" while "&b=2" is kept; with no later
    // '&' everything up to the end is replaced.
    if (auto at = shown.find("&password="); at != std::string::npos) {
      auto end = shown.find('&', at + 1);
      shown.replace(at, end == std::string::npos ? std::string::npos : end - at, "&password=***");
    }
    say("hall page: " + shown);
    // Being shown the hall page is taken as proof that login finished; main waits on this flag.
    loggedIn = true;
  }
  void loadCatalogues() override {}
  void openRoomWindow(const session::RoomEntry& e) override {
    say("room " + std::to_string(e.roomId) + " entered: " + e.room.name + " at " +
        base::ipToText(e.room.serverIP) + ":" + std::to_string(e.room.serverPort) + ", public mics " +
        std::to_string(e.room.publicMics) + ", own level " + std::to_string(e.self.level));
    roomsEntered++;
    // main takes entries.back() for the room endpoint and its own user once roomsEntered rises.
    entries.push_back(e);
  }
  void raiseRoomWindow(std::int32_t roomId) override { say("room " + std::to_string(roomId) + " is open"); }
  void closeRoomWindow(std::int32_t roomId) override { say("room " + std::to_string(roomId) + " closed"); }
  void kingQueenChanged(std::uint8_t kind, std::int32_t value, double) override {
    say("castle: kind " + std::to_string(kind) + " value " + std::to_string(value));
  }
  void profileSaved(std::int32_t result) override { say("profile saved: " + std::to_string(result)); }
  void startGameCentre() override { say("games centre asked"); }
  // Both a restart and a closed hall set failed so that the loops in main stop.
  void restartProgram() override { say("restart asked"); failed = true; }
  void closeHall() override { say("hall closed"); failed = true; }

  bool loggedIn = false;
  bool failed = false;
  int roomsEntered = 0;
  std::vector<session::RoomEntry> entries;

 private:
  static void say(const std::string& line) { std::printf("%s\n", line.c_str()); std::fflush(stdout); }
  std::string roomPassword_;
};

void say(const std::string& line) {
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

// What the room session tells its window, printed.
class PrintingRoomView : public session::RoomView {
 public:
  void showSystemLine(const session::SystemLine& line) override {
    say(std::string(line.screen == session::ChatScreen::Public ? "public" : "private") +
        " line: " + line.text);
  }
  void showHtmlLine(const std::string& html) override { say("chat: " + html); }
  void userEntered(const proto::RoomUser& user) override {
    say("user entered: " + user.nick + "(" + std::to_string(user.userId) + ")");
  }
  void userLeft(const proto::RoomUser& user, bool) override {
    say("user left: " + user.nick + "(" + std::to_string(user.userId) + ")");
  }
  void mediaServersChanged(const std::vector<std::string>& servers) override {
    say("media servers: " + std::to_string(servers.size()));
  }
  void exitRoom(std::uint32_t roomId, const std::string& message) override {
    say("room " + std::to_string(roomId) + " ended" + (message.empty() ? "" : ": " + message));
    exited = true;
  }
  bool exited = false;
};

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> words;
  std::string home, server, roomPassword;
  int seconds = 5;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    // Takes the next argument as the option's value by advancing i, so the loop skips it; a
    // missing value ends the program with status 2.
    auto value = [&](const char* name) -> std::string {
      if (i + 1 >= argc) {
        std::fprintf(stderr, "roomcli: %s needs a value\n", name);
        std::exit(2);
      }
      return argv[++i];
    };
    if (a == "--help" || a == "-h") {
      usage(stdout);
      return 0;
    } else if (a == "--home") {
      home = value("--home");
    } else if (a == "--server") {
      server = value("--server");
    } else if (a == "--seconds") {
      // atoi gives 0 for text that is not a number, which leaves no stay time at all.
      seconds = std::atoi(value("--seconds").c_str());
    } else if (a == "--room-password") {
      roomPassword = value("--room-password");
    } else {
      // Anything not an option is positional, so options may come before, between or after the
      // words.
      words.push_back(a);
    }
  }
  // "enter ROOM ID PASSWORD" is four words and "login ID PASSWORD" is three; one of --home or
  // --server must also be given.
  const bool enter = !words.empty() && words[0] == "enter";
  const std::size_t wanted = enter ? 4 : 3;
  if (words.size() != wanted || (words[0] != "login" && !enter) || (home.empty() && server.empty())) {
    usage(stderr);
    return 2;
  }
  try {
    // Without a program folder the saved logins go to a private temporary one.
    std::string appPath = home;
    if (appPath.empty()) {
      // mkdtemp replaces the XXXXXX in the array itself, so pattern then holds the new folder's
      // path.
      char pattern[] = "/tmp/roomcli-XXXXXX";
      if (!mkdtemp(pattern)) throw std::runtime_error("cannot make a temporary folder");
      appPath = pattern;
    }
    // appPath always ends in a slash before it is handed to the configuration.
    if (appPath.back() != '/') appPath += '/';
    config::ChatCfg cfg(appPath, config::loadKeys(appPath));
    std::vector<std::uint32_t> servers;
    if (!server.empty()) {
      servers.push_back(base::resolveHost(server));
      // A resolved address of 0 counts as failure to resolve.
      if (servers[0] == 0) throw std::runtime_error("cannot resolve " + server);
    } else {
      cfg.loadProgramSettings();
      servers = cfg.loginServers;
      if (servers.empty()) throw std::runtime_error("Config.ini of " + appPath + " names no login server");
    }
    // The ID is the third word for enter and the second for login; ID 0 means a guest.
    const std::int32_t userId = std::atoi(words[enter ? 2 : 1].c_str());
    const std::string password = words[enter ? 3 : 2];
    session::LoginSettings s;
    s.loginServers = servers;
    s.siteName = cfg.siteName;
    s.adapterAddress = base::adapterAddress();
    session::HallShared shared;
    shared.own.userId = userId;
    shared.own.password =
        userId == 0 ? "" : base::digestToHex(base::md5Text(base::utf8ToGbk(password)));
    net::PacketCipher cipher(cfg.keys().packetKey);
    PrintingView view(roomPassword);
    session::ChatCfgLoginStore store(cfg);
    session::HallDriver driver(cipher, base::SystemClock::instance(), s, shared, view, store);
    driver.start();

    // Polls done every 100 ms and steps the hall after each sleep, giving up early once the view
    // reports failure; the final done() call lets a condition met on the last step still count, so
    // 15000 ms means at most 150 steps.
    auto runFor = [&](int ms, auto done) {
      for (int waited = 0; waited < ms && !view.failed; waited += 100) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        driver.step();
      }
      return done();
    };
    // Login must finish within 15 seconds or the exit status is 1.
    if (!runFor(15000, [&] { return view.loggedIn; })) return 1;
    if (!enter) {
      // A condition that is never true just keeps the hall stepping for the whole stay.
      runFor(seconds * 1000, [] { return false; });
      std::printf("keep-alive answers: %d\n", driver.session().keepAliveAnswers());
      return view.failed ? 1 : 0;
    }
    // The hall refuses room requests within 2 s of opening.
    runFor(2100, [] { return false; });
    // A room is entered the way a click on a "lumroomid:ROOM,0" link in the hall page would enter
    // it.
    driver.session().onPageLink(base::SystemClock::instance().now(), "lumroomid:" + words[1] + ",0");
    // The hall has 10 seconds to open the room window.
    if (!runFor(10000, [&] { return view.roomsEntered > 0; })) return 1;

    // The room on its own endpoint, stepped every 30 ms like the room window's timer; the
    // hall keeps its own steps every 100 ms.
    const session::RoomEntry& entry = view.entries.back();
    PrintingRoomView roomView;
    session::RoomSessionOptions options;
    options.clientId = cfg.clientId;
    options.adapterAddress = s.adapterAddress;
    options.localNow = [] { return session::localOleNow(); };
    session::RoomList rooms;
    auto room = std::make_unique<session::RoomDriver>(cipher, base::SystemClock::instance(),
                                                      roomView, session::RoomHooks{}, options);
    // The reference is taken before the move; moving the unique_ptr into the list leaves the
    // driver object where it is, so joined stays usable while rooms owns it.
    session::RoomDriver& joined = *room;
    rooms.add(static_cast<std::uint32_t>(entry.roomId), std::move(room));
    // Enters with the own user and room details the hall delivered in the entry.
    joined.enter(entry.self, entry.room);
    const auto stayUntil = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    bool wasJoined = false;
    int sinceHall = 0;
    // Stops at the stay deadline, when the room ends itself, or when the hall fails.
    while (std::chrono::steady_clock::now() < stayUntil && !roomView.exited && !view.failed) {
      std::this_thread::sleep_for(std::chrono::milliseconds(30));
      if (!wasJoined && joined.session().state() == session::RoomState::Joined) {
        wasJoined = true;
        say("room joined");
      }
      // The count is taken before stepping so that a change caused by this step can be reported.
      const std::size_t users = wasJoined ? joined.session().users()->store().count() : 0;
      rooms.stepAll();
      // Once the room has ended nothing more is read from its session.
      if (roomView.exited) break;
      if (wasJoined && joined.session().users()->store().count() != users) {
        say("room users: " + std::to_string(joined.session().users()->store().count()));
      }
      // The loop runs every 30 ms and the hall steps once sinceHall reaches 100 (30, 60, 90, 120),
      // that is on every fourth pass, about every 120 ms.
      if ((sinceHall += 30) >= 100) {
        sinceHall = 0;
        driver.step();
      }
    }
    // A room that ended by itself needs no closing; otherwise every room is closed before the
    // program leaves.
    if (!roomView.exited) rooms.closeAll();
    std::printf("keep-alive answers: %d\n", driver.session().keepAliveAnswers());
    // Exit status 1 if the hall failed or the room never reached Joined.
    return view.failed || !wasJoined ? 1 : 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "roomcli: %s\n", e.what());
    return 1;
  }
}
