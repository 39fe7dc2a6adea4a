#pragma once
// Headless users with a mic desk in each room they open, against the reference server: what
// the end-to-end mic tests share. A client logs in to the hall, enters rooms the way the
// hall's room list does, and records what its mic desk tells the window.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <thread>

#include "base/digest.h"
#include "config/chat_cfg.h"
#include "hall_harness.h"
#include "room_fixture.h"
#include "server_process.h"
#include "session/chat_cfg_login_store.h"
#include "session/hall_driver.h"
#include "session/mic_desk.h"
#include "session/room_list.h"

namespace session::test {

// What a mic desk told its window.
struct RecordingMicView : MicView {
  std::vector<SystemLine> lines;
  std::map<std::size_t, std::pair<std::uint32_t, std::string>> panels;  // index -> user, stream
  std::vector<std::uint32_t> queue;
  std::vector<std::uint8_t> ownKinds;
  void showLine(const SystemLine& line) override { lines.push_back(line); }
  void assignPublicPanel(std::size_t index, std::uint32_t userId, bool, const std::string& stream) override {
    panels[index] = {userId, stream};
  }
  void clearPublicPanel(std::size_t index) override { panels.erase(index); }
  void queueChanged(const std::vector<std::uint32_t>& rows) override { queue = rows; }
  void ownKindChanged(std::uint8_t kind) override { ownKinds.push_back(kind); }
  std::uint32_t panelUser(std::size_t index) const {
    auto it = panels.find(index);
    return it == panels.end() ? 0 : it->second.first;
  }
  bool saw(const std::string& text) const {
    for (const SystemLine& l : lines) {
      if (l.text == text) return true;
    }
    return false;
  }
};

// Follows real time: the transport's resends need it.
class WallClock : public base::Clock {
 public:
  base::TickMs now() const override { return clock.now(); }
  base::FakeClock clock{50000};
};

struct MicClient {
  MicClient(const net::PacketCipher& cipher, const base::Clock& clock, std::uint32_t serverIp,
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
  // The room list destroys rooms before their desks: desks are declared first.
  std::map<std::uint32_t, std::unique_ptr<RecordingMicView>> micViews;
  std::map<std::uint32_t, std::unique_ptr<MicDesk>> desks;
  std::unique_ptr<config::ChatCfg> cfg;
  std::unique_ptr<ChatCfgLoginStore> store;
  HallShared shared;
  RecordingView hallView;
  std::unique_ptr<HallDriver> hall;
  std::map<std::uint32_t, session_test::RecordingView> roomViews;
  RoomList rooms;
};

class MicClients : public ::testing::Test {
 protected:
  void startServer(const std::string& extraServerLines = "") {
    dir = std::filesystem::temp_directory_path() /
          ("rc-mic-e2e-" + std::to_string(::getpid()) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir);
    server = std::make_unique<ServerProcess>(dir / "server", "demo123", "door",
                                             "http://127.0.0.1:1/hall/index.html", extraServerLines);
    cipher = std::make_unique<net::PacketCipher>(config::Keys{}.packetKey);
  }
  void TearDown() override {
    clients.clear();
    server.reset();
    std::filesystem::remove_all(dir);
  }
  MicClient& login(std::int32_t userId) {
    clients.push_back(std::make_unique<MicClient>(*cipher, clock, server->ip(),
                                                  dir / ("home" + std::to_string(userId)), userId));
    MicClient& c = *clients.back();
    EXPECT_TRUE(runUntil([&] { return !c.hallView.page.empty() || !c.hallView.messages.empty(); }));
    return c;
  }
  // Opens the room with a mic desk as its mic hook, and waits for the join.
  MicDesk* enter(MicClient& c, std::uint32_t roomId, MicPublisher* publisher = nullptr) {
    clock.clock.advance(2100);
    const std::size_t opened = c.hallView.opened.size();
    EXPECT_TRUE(c.hall->session().onPageLink(clock.now(), "lumroomid:" + std::to_string(roomId) + ",0"));
    if (!runUntil([&] { return c.hallView.opened.size() > opened; })) return nullptr;
    const RoomEntry& entry = c.hallView.opened.back();
    c.micViews[roomId] = std::make_unique<RecordingMicView>();
    c.desks[roomId] = std::make_unique<MicDesk>(*c.micViews[roomId], publisher);
    MicDesk* desk = c.desks[roomId].get();
    RoomHooks hooks;
    hooks.mics = desk;
    auto driver = std::make_unique<RoomDriver>(*cipher, clock, c.roomViews[roomId], hooks);
    RoomDriver* room = driver.get();
    desk->attach(room->session());
    EXPECT_TRUE(c.rooms.add(roomId, std::move(driver)));
    room->enter(entry.self, entry.room);
    if (!runUntil([&] { return room->session().state() == RoomState::Joined; })) return nullptr;
    return desk;
  }
  // Steps every hall and room every 10 ms of real time until `done` or 10 s have passed.
  template <class Done>
  bool runUntil(Done done) {
    for (int i = 0; i < 1000; ++i) {
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      clock.clock.advance(10);
      for (auto& c : clients) {
        c->hall->step();
        c->rooms.stepAll();
      }
    }
    return done();
  }

  std::filesystem::path dir;
  std::unique_ptr<ServerProcess> server;
  std::unique_ptr<net::PacketCipher> cipher;
  WallClock clock;
  std::vector<std::unique_ptr<MicClient>> clients;
};

}  // namespace session::test
