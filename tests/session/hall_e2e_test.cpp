// The hall session against the reference server on loopback: probe, login, keep-alive, find
// and enter a room, with the real message channel and cipher.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "base/digest.h"
#include "base/hex.h"
#include "config/chat_cfg.h"
#include "config/saved_logins.h"
#include "hall_harness.h"
#include "server_process.h"
#include "server_test_env.h"
#include "session/hall/chat_cfg_login_store.h"
#include "session/hall/hall_driver.h"

namespace session::test {
namespace {

struct E2e : ::testing::Test {
  void SetUp() override {
    dir = scratchDir("rc-hall-e2e");
    server = std::make_unique<ServerProcess>(dir / "server", "demo123", "door");
    std::filesystem::create_directories(dir / "home");
    cfg = std::make_unique<config::ChatCfg>((dir / "home").string() + "/", config::Keys{},
                                            dir / "keys");
    store = std::make_unique<ChatCfgLoginStore>(*cfg);
    cipher = std::make_unique<net::PacketCipher>(config::Keys{}.packetKey);
  }
  void TearDown() override {
    driver.reset();
    server.reset();
    std::filesystem::remove_all(dir);
  }
  void startAs(std::int32_t userId, const std::string& password) {
    LoginSettings s;
    s.loginServers = {server->ip()};
    s.siteName = "星光聊天";
    s.rememberPassword = true;
    s.typedPassword = password;
    shared.own.userId = userId;
    shared.own.password = password.empty() ? "" : base::digestToHex(base::md5Text(password));
    // The rooms the hall enters are real ones, owned by its session.
    view.roomCipher = cipher.get();
    view.roomClock = &clock;
    driver = std::make_unique<HallDriver>(*cipher, clock, s, shared, view, *store);
    driver->start();
  }
  // Steps the hall every 10 ms of real time until `done` or 10 s have passed.
  template <class Done>
  bool runUntil(Done done) {
    return stepUntil(clock, [&] { driver->step(); }, done);
  }

  std::filesystem::path dir;
  std::unique_ptr<ServerProcess> server;
  std::unique_ptr<config::ChatCfg> cfg;
  std::unique_ptr<ChatCfgLoginStore> store;
  std::unique_ptr<net::PacketCipher> cipher;
  WallFakeClock clock{50000};
  HallShared shared;
  RecordingView view;
  std::unique_ptr<HallDriver> driver;
};

TEST_F(E2e, LoginKeepAliveAndEnterRoom1001) {
  startAs(10001, "demo123");
  ASSERT_TRUE(runUntil([&] { return !view.page.empty() || !view.messages.empty(); }));
  ASSERT_TRUE(view.messages.empty()) << view.messages[0];
  EXPECT_EQ(driver->session().serverIp(), server->ip());
  EXPECT_EQ(view.caption, "星光聊天 演示1(10001)");
  EXPECT_EQ(view.page.rfind("http://127.0.0.1:1/hall/index.html?UserID=10001&password=", 0), 0u);
  EXPECT_NE(shared.own.sessionKey, 0);
  // The id and the remembered password were saved for the next login.
  cfg->loadUserPassword(10001);
  EXPECT_EQ(cfg->savedPassword, "demo123");

  // The 30 s keep-alive, and the server's answer.
  clock.clock.advance(30000);
  ASSERT_TRUE(runUntil([&] { return driver->session().keepAliveAnswers() > 0; }));

  clock.clock.advance(2000);
  ASSERT_TRUE(driver->session().onPageLink(clock.now(), "lumroomid:1001,0"));
  ASSERT_TRUE(runUntil([&] { return !view.opened.empty() || !view.messages.empty(); }));
  ASSERT_TRUE(view.messages.empty()) << view.messages[0];
  const RoomEntry& room = view.opened[0];
  EXPECT_EQ(room.roomId, 1001);
  EXPECT_EQ(room.room.roomId, 1001u);
  EXPECT_FALSE(room.room.name.empty());
  EXPECT_EQ(room.room.serverIP, server->ip());
  EXPECT_EQ(room.room.serverPort, 20011);
  EXPECT_EQ(room.self.userId, 10001u);
  EXPECT_EQ(driver->session().rooms(), (std::vector<std::int32_t>{1001}));
}

TEST_F(E2e, RoomPasswordAndMissingRoom) {
  startAs(10002, "demo123");
  ASSERT_TRUE(runUntil([&] { return !view.page.empty(); }));
  clock.clock.advance(2000);
  driver->session().onPageLink(clock.now(), "lumroomid:1003,0");
  ASSERT_TRUE(runUntil([&] { return view.passwordPrompts > 0 || !view.messages.empty(); }));
  ASSERT_EQ(view.passwordPrompts, 1) << (view.messages.empty() ? "" : view.messages[0]);
  view.pendingPassword(true, "door");
  ASSERT_TRUE(runUntil([&] { return !view.opened.empty() || !view.messages.empty(); }));
  ASSERT_EQ(view.opened.size(), 1u) << view.messages[0];
  EXPECT_EQ(view.opened[0].roomId, 1003);

  clock.clock.advance(2000);
  driver->session().onPageLink(clock.now(), "lumroomid:4242,0");
  ASSERT_TRUE(runUntil([&] { return !view.messages.empty(); }));
  EXPECT_EQ(view.messages[0], "进入房间|房间不存在！");
}

TEST_F(E2e, WrongPasswordIsRefusedWithTheServerText) {
  startAs(10003, "not-the-password");
  ASSERT_TRUE(runUntil([&] { return !view.messages.empty(); }));
  EXPECT_NE(view.messages[0].find("|restart"), std::string::npos);
  EXPECT_TRUE(view.page.empty());
  EXPECT_TRUE(config::readSavedLogins(cfg->appPath).empty());
}

TEST_F(E2e, GuestLogsIn) {
  startAs(0, "");
  ASSERT_TRUE(runUntil([&] { return !view.page.empty() || !view.messages.empty(); }));
  ASSERT_TRUE(view.messages.empty()) << view.messages[0];
  EXPECT_EQ(view.caption, "星光聊天 游客");
  EXPECT_NE(view.page.find("?UserID=0&password=0&"), std::string::npos);
}

// A game's result goes from the hall (the callback the games window calls) to the server,
// which stores it; the operator lists it with RoomServer's control command, newest first.
TEST_F(E2e, AGameResultIsRecordedAndTheOperatorListsIt) {
  startAs(10001, "demo123");
  ASSERT_TRUE(runUntil([&] { return !view.page.empty() || !view.messages.empty(); }));
  ASSERT_TRUE(view.messages.empty()) << view.messages[0];
  driver->session().sendWebGame("翻牌配对", 18, 6);
  driver->session().sendWebGame("猜数字", 7, 42);

  const std::string program = std::string(RC_BINARY_DIR) + "/src/server/RoomServer";
  const auto socket = (dir / "server" / "roomserver.control").string();
  const auto out = dir / "web-games.txt";
  auto listing = [&] {
    int status = 0;
    waitpid(runProgram({program, "--control", socket, "web-games", "5"}, out.string()), &status, 0);
    std::ifstream in(out);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  };
  std::string text;
  ASSERT_TRUE(runUntil([&] {
    text = listing();
    return text.rfind("ok: 2 game results", 0) == 0;
  })) << text;
  const auto second = text.find("\t10001\t演示1\t猜数字\t7\t42\n");
  const auto first = text.find("\t10001\t演示1\t翻牌配对\t18\t6\n");
  ASSERT_NE(second, std::string::npos) << text;
  ASSERT_NE(first, std::string::npos) << text;
  EXPECT_LT(second, first);
}

}  // namespace
}  // namespace session::test
