/*
 * Wraps the hall session for a terminal. A hall view prints what the hall shows and answers its
 * questions without a person. Hall builds the configuration, cipher, view and login store, then
 * drives a HallDriver by stepping it every 100 ms. Login, room entry and waiting all run on the
 * calling thread, and the view's loggedIn, failed and entry fields are how a wait learns it is
 * done.
 */
#include "hall_login.h"

#include <unistd.h>

#include <chrono>
#include <stdexcept>
#include <thread>
#include <vector>

#include "base/clock.h"
#include "base/digest.h"
#include "base/gbk.h"
#include "base/hex.h"
#include "base/net_address.h"
#include "config/keys_file.h"
#include "session/room/room.h"
#include "output.h"

namespace roomcli {

class PrintingHallView : public session::HallView {
 public:
  explicit PrintingHallView(std::string roomPassword) : roomPassword_(std::move(roomPassword)) {}
  void showStatus(const std::string& text) override { say("status: " + text); }
  void hideStatus() override {}
  void showMessage(const std::string& title, const std::string& text, bool restartAfter) override {
    say("message [" + title + "]: " + text);
    // A message that would restart the program counts as failure, which ends any stepUntil wait
    // early.
    if (restartAfter) failed = true;
  }
  void askYesNo(const std::string&, const std::string& text, std::function<void(bool)> answer) override {
    say("question: " + text + " -> no");
    answer(false);
  }
  void askRoomPassword(std::function<void(bool, const std::string&)> answer) override {
    say(roomPassword_.empty() ? "room password asked: none given" : "room password asked: answering");
    // With no password given it declines and passes the empty string.
    answer(!roomPassword_.empty(), roomPassword_);
  }
  void setTitles(const std::string& caption, const std::string&) override { say("title: " + caption); }
  void showHallPage(const std::string& url) override {
    // The page address carries the password digest: it is not printed.
    std::string shown = url;
    if (auto at = shown.find("&password="); at != std::string::npos) {
      auto end = shown.find('&', at + 1);
      // Replaces from "&password=" up to the next '&' or the end: "a?u=1&password=ab12&x=2"
      // becomes "a?u=1&password=***&x=2".
      shown.replace(at, end == std::string::npos ? std::string::npos : end - at, "&password=***");
    }
    say("hall page: " + shown);
    // The hall page is the sign that login worked, and login waits for this flag.
    loggedIn = true;
  }
  void loadCatalogues() override {}
  // roomcli's client makes its own room from the entry: the hall keeps none.
  std::unique_ptr<session::Room> openRoomWindow(const session::RoomEntry& e) override {
    say("room " + std::to_string(e.roomId) + " entered: " + e.room.name + " at " +
        base::ipToText(e.room.serverIP) + ":" + std::to_string(e.room.serverPort) + ", public mics " +
        std::to_string(e.room.publicMics) + ", own level " + std::to_string(e.self.level));
    entry = e;
    // Returning no window leaves the stored entry for enterRoom to take.
    return nullptr;
  }
  void raiseRoomWindow(proto::RoomId roomId) override { say("room " + std::to_string(roomId) + " is open"); }
  void closeRoomWindow(proto::RoomId roomId, const std::string&) override {
    say("room " + std::to_string(roomId) + " closed");
  }
  void kingQueenChanged(std::uint8_t kind, std::int32_t value, double) override {
    say("castle: kind " + std::to_string(kind) + " value " + std::to_string(value));
  }
  void profileSaved(std::int32_t result) override { say("profile saved: " + std::to_string(result)); }
  void startGameCentre() override { say("games centre asked"); }
  void restartProgram() override {
    say("restart asked");
    failed = true;
  }
  void closeHall() override {
    say("hall closed");
    failed = true;
  }

  bool loggedIn = false;
  bool failed = false;
  std::optional<session::RoomEntry> entry;

 private:
  std::string roomPassword_;
};

Hall::Hall(const std::string& home, const std::string& server, const std::string& roomPassword) {
  // Without a program folder the saved logins go to a private temporary one.
  std::string appPath = home;
  if (appPath.empty()) {
    char pattern[] = "/tmp/roomcli-XXXXXX";
    // mkdtemp fills in the X's and makes a folder only its owner can read.
    if (!mkdtemp(pattern)) throw std::runtime_error("cannot make a temporary folder");
    appPath = pattern;
  }
  if (appPath.back() != '/') appPath += '/';
  cfg_ = std::make_unique<config::ChatCfg>(appPath, config::loadKeys(appPath));
  std::vector<std::uint32_t> servers;
  if (!server.empty()) {
    servers.push_back(base::resolveHost(server));
    // resolveHost returning 0 is taken as a failed lookup.
    if (servers[0] == 0) throw std::runtime_error("cannot resolve " + server);
  } else {
    // Config.ini's servers are read only when no server is given.
    cfg_->loadProgramSettings();
    servers = cfg_->loginServers;
    if (servers.empty()) throw std::runtime_error("Config.ini of " + appPath + " names no login server");
  }
  settings_.loginServers = servers;
  settings_.siteName = cfg_->siteName;
  settings_.adapterAddress = base::adapterAddress();
  cipher_ = std::make_unique<net::PacketCipher>(cfg_->keys().packetKey);
  view_ = std::make_unique<PrintingHallView>(roomPassword);
  store_ = std::make_unique<session::ChatCfgLoginStore>(*cfg_);
}

// driver_ is declared last, so it is destroyed before the cipher, view, store and settings it was
// given.
Hall::~Hall() = default;

bool Hall::failed() const { return view_->failed; }

// Returns 0 before the first login, when there is no driver yet.
int Hall::keepAliveAnswers() const { return driver_ ? driver_->session().keepAliveAnswers() : 0; }

void Hall::step() {
  if (driver_) driver_->step();
}

template <typename Done>
bool Hall::stepUntil(int ms, Done done) {
  // Counts 100 ms per step instead of reading a clock, and stops early once the view reports
  // failure. done is checked once more at the end, so 15000 gives at most 150 steps. driver_ must
  // already exist.
  for (int waited = 0; waited < ms && !view_->failed; waited += 100) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    driver_->step();
  }
  return done();
}

bool Hall::login(std::int32_t userId, const std::string& password) {
  shared_.own.userId = userId;
  // User 0 logs in with an empty password; any other user sends the hex MD5 of the GBK-encoded
  // password.
  shared_.own.password = userId == 0 ? "" : base::digestToHex(base::md5Text(base::utf8ToGbk(password)));
  driver_ = std::make_unique<session::HallDriver>(*cipher_, base::SystemClock::instance(), settings_, shared_,
                                                  *view_, *store_);
  driver_->start();
  return stepUntil(15000, [&] { return view_->loggedIn; });
}

std::optional<session::RoomEntry> Hall::enterRoom(proto::RoomId roomId) {
  // The hall refuses room requests within 2 s of opening.
  stepUntil(2100, [] { return false; });
  // Clearing it first keeps an entry from an earlier room from ending the wait.
  view_->entry.reset();
  // Feeds the hall the room link "lumroomid:ID,0" as a page link, as if the hall page had followed
  // it.
  driver_->session().onPageLink(base::SystemClock::instance().now(), "lumroomid:" + std::to_string(roomId) + ",0");
  if (!stepUntil(10000, [&] { return view_->entry.has_value(); })) return std::nullopt;
  return view_->entry;
}

}  // namespace roomcli
