#pragma once
// Headless users against the reference server, for the end-to-end room tests: each logs in
// to the hall and opens room drivers from the hall's entries; the fixture starts the
// server in a scratch folder and steps everybody along with real time.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/digest.h"
#include "config/chat_cfg.h"
#include "hall_harness.h"
#include "room_fixture.h"
#include "server_process.h"
#include "server_test_env.h"
#include "session/hall/chat_cfg_login_store.h"
#include "session/hall/hall_driver.h"
#include "session/room/room_driver.h"

namespace session::test {

// The room drivers a headless user opened from the hall's entries, with the hooks its test
// gives them (the program's rooms are the hall session's; these tests watch one topic's
// records at a time). A room that ended is destroyed after the step that ended it.
class OpenDrivers {
 public:
  bool add(std::uint32_t roomId, std::unique_ptr<RoomDriver> room) {
    removeEnded();
    if (!room || rooms_.contains(roomId)) return false;
    rooms_.emplace(roomId, std::move(room));
    return true;
  }
  RoomDriver* find(std::uint32_t roomId) {
    auto it = rooms_.find(roomId);
    return it == rooms_.end() ? nullptr : it->second.get();
  }
  std::size_t size() const { return rooms_.size(); }
  std::vector<std::uint32_t> ids() const {
    std::vector<std::uint32_t> out;
    for (const auto& entry : rooms_) out.push_back(entry.first);
    return out;
  }
  void stepAll() {
    for (auto& entry : rooms_) entry.second->step();
    removeEnded();
  }
  void close(std::uint32_t roomId) {
    if (RoomDriver* room = find(roomId)) room->close();
    removeEnded();
  }
  void closeAll() {
    for (auto& entry : rooms_) entry.second->close();
    removeEnded();
  }

 private:
  void removeEnded() {
    std::erase_if(rooms_, [](const auto& entry) { return entry.second->ended(); });
  }
  std::map<std::uint32_t, std::unique_ptr<RoomDriver>> rooms_;
};

// One user: a hall session and the rooms it opened. Every demo user's password is "demo123".
struct HeadlessUser {
  HeadlessUser(const net::PacketCipher& cipher, const base::Clock& clock, std::uint32_t serverIp,
               const std::filesystem::path& home, std::int32_t userId) {
    std::filesystem::create_directories(home);
    cfg = std::make_unique<config::ChatCfg>(home.string() + "/", config::Keys{}, home / "keys");
    store = std::make_unique<ChatCfgLoginStore>(*cfg);
    LoginSettings s;
    s.loginServers = {serverIp};
    s.siteName = "星光聊天";
    s.typedPassword = "demo123";
    shared.own.userId = userId;
    shared.own.password = base::digestToHex(base::md5Text("demo123"));
    hall = std::make_unique<HallDriver>(cipher, clock, s, shared, hallView, *store);
    hall->start();
  }
  virtual ~HeadlessUser() = default;

  std::unique_ptr<config::ChatCfg> cfg;
  std::unique_ptr<ChatCfgLoginStore> store;
  HallShared shared;
  RecordingView hallView;
  std::unique_ptr<HallDriver> hall;
  std::map<std::uint32_t, session_test::RecordingView> roomViews;
  OpenDrivers rooms;
};

class RoomClients : public ::testing::Test {
 protected:
  // `initArgs` go to the demo set-up (more users, another starting balance).
  void startServer(const std::string& extraServerLines = "", const std::vector<std::string>& initArgs = {}) {
    dir = scratchDir("rc-room-e2e");
    server = std::make_unique<ServerProcess>(dir / "server", "demo123", "door",
                                             "http://127.0.0.1:1/hall/index.html", extraServerLines, "", initArgs);
    cipher = std::make_unique<net::PacketCipher>(config::Keys{}.packetKey);
  }
  void TearDown() override {
    users.clear();
    server.reset();
    std::filesystem::remove_all(dir);
  }
  // Logs the user in (a `User` made like HeadlessUser) and waits for the hall's answer.
  template <class User = HeadlessUser>
  User& login(std::int32_t userId) {
    auto user = std::make_unique<User>(*cipher, clock, server->ip(), dir / ("home" + std::to_string(userId)), userId);
    User& c = *user;
    users.push_back(std::move(user));
    EXPECT_TRUE(runUntil([&] { return !c.hallView.page.empty() || !c.hallView.messages.empty(); }));
    return c;
  }
  // Finds the room in the hall, then opens its room session with `hooks`; null when the hall did not answer or said why not (a refused entry).
  RoomDriver* openRoom(HeadlessUser& c, std::uint32_t roomId, RoomHooks hooks = {}) {
    clock.clock.advance(2100);
    const std::size_t opened = c.hallView.opened.size();
    const std::size_t messages = c.hallView.messages.size();
    EXPECT_TRUE(c.hall->session().onPageLink(clock.now(), "lumroomid:" + std::to_string(roomId) + ",0"));
    if (!runUntil([&] { return c.hallView.opened.size() > opened || c.hallView.messages.size() > messages; })) {
      return nullptr;
    }
    if (c.hallView.opened.size() == opened) return nullptr;
    const RoomEntry& entry = c.hallView.opened.back();
    auto driver = std::make_unique<RoomDriver>(*cipher, clock, c.roomViews[roomId], hooks);
    RoomDriver* room = driver.get();
    EXPECT_TRUE(c.rooms.add(roomId, std::move(driver)));
    room->enter(entry.self, entry.room);
    return room;
  }
  void stepAll() {
    for (auto& c : users) {
      c->hall->step();
      c->rooms.stepAll();
    }
  }
  // Steps every hall and room every 10 ms of real time until `done` or 10 s have passed.
  template <class Done>
  bool runUntil(Done done) {
    return stepUntil(clock, [&] { stepAll(); }, done);
  }

  std::filesystem::path dir;
  std::unique_ptr<ServerProcess> server;
  std::unique_ptr<net::PacketCipher> cipher;
  WallFakeClock clock{50000};
  std::vector<std::unique_ptr<HeadlessUser>> users;
};

}  // namespace session::test
