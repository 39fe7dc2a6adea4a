// Room sessions against the reference server on loopback: two users log in to the hall,
// enter room 1001 with their own room endpoints, see each other arrive, keep the room alive
// and leave; a second room can be open at the same time.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "base/digest.h"
#include "config/chat_cfg.h"
#include "hall_harness.h"
#include "room_fixture.h"
#include "server_process.h"
#include "session/chat_cfg_login_store.h"
#include "session/hall_driver.h"
#include "session/room_list.h"

namespace session::test {
namespace {

// Follows real time: the transport's resends need it.
class WallFakeClock : public base::Clock {
 public:
  base::TickMs now() const override { return clock.now(); }
  base::FakeClock clock{50000};
};

// One user: a hall session and the rooms it opened.
struct Client {
  Client(const net::PacketCipher& cipher, const base::Clock& clock, std::uint32_t serverIp,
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

  std::unique_ptr<config::ChatCfg> cfg;
  std::unique_ptr<ChatCfgLoginStore> store;
  HallShared shared;
  RecordingView hallView;
  std::unique_ptr<HallDriver> hall;
  std::map<std::uint32_t, session_test::RecordingView> roomViews;
  RoomList rooms;
};

struct RoomE2e : ::testing::Test {
  void SetUp() override {
    dir = std::filesystem::temp_directory_path() /
          ("rc-room-e2e-" + std::to_string(::getpid()) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir);
    server = std::make_unique<ServerProcess>(dir / "server", "demo123", "door");
    cipher = std::make_unique<net::PacketCipher>(config::Keys{}.packetKey);
  }
  void TearDown() override {
    clients.clear();
    server.reset();
    std::filesystem::remove_all(dir);
  }
  Client& login(std::int32_t userId) {
    clients.push_back(std::make_unique<Client>(*cipher, clock, server->ip(),
                                               dir / ("home" + std::to_string(userId)), userId));
    Client& c = *clients.back();
    EXPECT_TRUE(runUntil([&] { return !c.hallView.page.empty() || !c.hallView.messages.empty(); }));
    EXPECT_TRUE(c.hallView.messages.empty());
    return c;
  }
  // Finds the room in the hall, then opens its room session like the hall's room list does.
  RoomDriver* enter(Client& c, std::uint32_t roomId) {
    clock.clock.advance(2100);
    const std::size_t opened = c.hallView.opened.size();
    EXPECT_TRUE(c.hall->session().onPageLink(clock.now(), "lumroomid:" + std::to_string(roomId) + ",0"));
    if (!runUntil([&] { return c.hallView.opened.size() > opened; })) return nullptr;
    const RoomEntry& entry = c.hallView.opened.back();
    auto driver = std::make_unique<RoomDriver>(*cipher, clock, c.roomViews[roomId]);
    RoomDriver* room = driver.get();
    EXPECT_TRUE(c.rooms.add(roomId, std::move(driver)));
    room->enter(entry.self, entry.room);
    return room;
  }
  // Steps every hall and room every 10 ms of real time until `done` or 10 s have passed.
  template <class Done>
  bool runUntil(Done done) {
    for (int i = 0; i < 1000; ++i) {
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      clock.clock.advance(10);
      stepAll();
    }
    return done();
  }
  void stepAll() {
    for (auto& c : clients) {
      c->hall->step();
      c->rooms.stepAll();
    }
  }

  std::filesystem::path dir;
  std::unique_ptr<ServerProcess> server;
  std::unique_ptr<net::PacketCipher> cipher;
  WallFakeClock clock;
  std::vector<std::unique_ptr<Client>> clients;
};

TEST_F(RoomE2e, JoinSeeOthersKeepAliveAndLeave) {
  Client& a = login(10001);
  RoomDriver* roomA = enter(a, 1001);
  ASSERT_NE(roomA, nullptr);
  ASSERT_TRUE(runUntil([&] { return roomA->session().state() == RoomState::Joined; }));
  EXPECT_EQ(roomA->session().serverPort(), 20011);
  ASSERT_TRUE(runUntil([&] { return roomA->session().users()->store().listedUser(10001); }));
  EXPECT_FALSE(roomA->session().mediaServers().empty());

  Client& b = login(10002);
  RoomDriver* roomB = enter(b, 1001);
  ASSERT_NE(roomB, nullptr);
  ASSERT_TRUE(runUntil([&] { return roomB->session().users()->store().count() == 2; }));
  EXPECT_NE(roomB->session().users()->store().listedUser(10001), nullptr);
  ASSERT_TRUE(runUntil([&] { return roomA->session().users()->store().listedUser(10002); }));

  // The keep-alive goes out after 1001 ticks and is answered.
  for (int i = 0; i < 1001; ++i) {
    clock.clock.advance(30);
    stepAll();
  }
  ASSERT_TRUE(runUntil([&] { return roomA->session().keepAliveAnswers() > 0; }));
  EXPECT_TRUE(a.roomViews[1001].exits.empty());

  // B leaves: A sees him go; B's room is gone from his list.
  b.rooms.close(1001);
  EXPECT_EQ(b.rooms.size(), 0u);
  EXPECT_EQ(b.roomViews[1001].exits, std::vector<std::string>{""});
  ASSERT_TRUE(runUntil([&] { return !a.roomViews[1001].left.empty(); }));
  EXPECT_EQ(a.roomViews[1001].left, std::vector<std::uint32_t>{10002});
  EXPECT_EQ(roomA->session().users()->store().listedUser(10002), nullptr);
}

TEST_F(RoomE2e, TwoRoomsOpenAtOnce) {
  Client& a = login(10001);
  RoomDriver* first = enter(a, 1001);
  RoomDriver* second = enter(a, 1002);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  ASSERT_TRUE(runUntil([&] {
    return first->session().state() == RoomState::Joined &&
           second->session().state() == RoomState::Joined;
  }));
  EXPECT_EQ(a.rooms.ids(), (std::vector<std::uint32_t>{1001, 1002}));
  EXPECT_NE(first->channel().boundPort(), second->channel().boundPort());
  a.rooms.close(1001);
  EXPECT_EQ(a.rooms.ids(), std::vector<std::uint32_t>{1002});
  ASSERT_TRUE(runUntil([&] { return second->session().users()->store().count() == 1; }));
}

}  // namespace
}  // namespace session::test
