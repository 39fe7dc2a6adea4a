// The personal-details round trip through the reference server: the hall session logs in,
// the page its menu opens is fetched and posted as the window's browser would, the server
// answers the hall with 19022, and the own record takes what was typed; the next login
// uses it.

#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <filesystem>
#include <regex>

#include "fixtures/free_port.h"
#include "base/digest.h"
#include "base/hex.h"
#include "config/chat_cfg.h"
#include "hall_harness.h"
#include "server_process.h"
#include "server_test_env.h"
#include "session/hall/chat_cfg_login_store.h"
#include "session/hall/profile_edit.h"
#include "session/hall/hall_driver.h"

namespace session::test {
namespace {

// Runs the reference server on a free port with a scratch home and key folder; `startAs` builds a
// fresh hall session each time it is called, so one test can log in twice.
struct ProfileE2e : ::testing::Test {
  void SetUp() override {
    dir = scratchDir("rc-profile-e2e");
    port = test_ports::tcp();
    // Reused as the `Origin` header of the post and cut off the page URL to leave the path that
    // `httplib` requests.
    origin = "http://127.0.0.1:" + std::to_string(port);
    // The server's page plays the whole site here: the hall page's origin is the page's.
    server = std::make_unique<ServerProcess>(dir / "server", "demo123", "door", origin + "/hall/index.html",
                                             "ProfilePort=" + std::to_string(port) + "\n");
    std::filesystem::create_directories(dir / "home");
    cfg = std::make_unique<config::ChatCfg>((dir / "home").string() + "/", config::Keys{}, dir / "keys");
    store = std::make_unique<ChatCfgLoginStore>(*cfg);
    cipher = std::make_unique<net::PacketCipher>(config::Keys{}.packetKey);
  }
  void TearDown() override {
    // The session goes before the server, and the scratch folder only once both are gone.
    driver.reset();
    server.reset();
    std::filesystem::remove_all(dir);
  }
  void startAs(std::int32_t userId, const std::string& password) {
    // The old driver was built over the previous view and `shared` record, so it is dropped before
    // they are replaced.
    driver.reset();
    view = std::make_unique<RecordingView>();
    LoginSettings s;
    s.loginServers = {server->ip()};
    s.siteName = "星光聊天";
    s.typedPassword = password;
    shared = HallShared{};
    shared.own.userId = userId;
    // The own record keeps the password as the hex MD5 digest; the checks after saving compare
    // against the same form.
    shared.own.password = base::digestToHex(base::md5Text(password));
    driver = std::make_unique<HallDriver>(*cipher, clock, s, shared, *view, *store);
    driver->start();
  }
  template <class Done>
  bool runUntil(Done done) {
    // Steps the driver on the fake clock until `done` holds and reports whether it ever did.
    return stepUntil(clock, [&] { driver->step(); }, done);
  }

  std::filesystem::path dir;
  int port = 0;
  std::string origin;
  std::unique_ptr<ServerProcess> server;
  std::unique_ptr<config::ChatCfg> cfg;
  std::unique_ptr<ChatCfgLoginStore> store;
  std::unique_ptr<net::PacketCipher> cipher;
  WallFakeClock clock{50000};
  HallShared shared;
  std::unique_ptr<RecordingView> view;
  std::unique_ptr<HallDriver> driver;
};

TEST_F(ProfileE2e, SavedDetailsReachTheHallAndTheNextLogin) {
  startAs(10002, "demo123");
  // Either a page or a message ends the wait; only a message means the login failed, and its first
  // one is printed.
  ASSERT_TRUE(runUntil([&] { return !view->page.empty() || !view->messages.empty(); }));
  ASSERT_TRUE(view->messages.empty()) << view->messages[0];

  const auto url = profilePageUrl(shared.hallUrl, shared.own);
  ASSERT_TRUE(url);
  ASSERT_EQ(url->rfind(origin + "/profile?", 0), 0u);
  httplib::Client http("127.0.0.1", port);
  // `substr` keeps just the path and query, since the client already knows host and port.
  auto form = http.Get(url->substr(origin.size()));
  ASSERT_TRUE(form);
  ASSERT_EQ(form->status, 200) << form->body;
  std::smatch m;
  // The form's hidden hex token has to go back with the post.
  ASSERT_TRUE(std::regex_search(form->body, m, std::regex(R"re(name="token" value="([0-9a-f]+)")re")));

  const ProfileTyped typed{"改过的名字", "brand-new"};
  const httplib::Headers headers{{"Origin", origin}};
  const httplib::Params fields{{"token", m[1].str()}, {"nick", typed.nick}, {"password", typed.password},
                               {"password2", typed.password}};
  auto posted = http.Post("/profile", headers, fields);
  ASSERT_TRUE(posted);
  ASSERT_EQ(posted->status, 200) << posted->body;
  ASSERT_TRUE(runUntil([&] { return !view->profileResults.empty(); }));
  // A single result of 0 is what `applyProfileSaved` then reports as success.
  EXPECT_EQ(view->profileResults, (std::vector<std::int32_t>{0}));

  const ProfileOutcome outcome = applyProfileSaved(view->profileResults[0], typed, shared.own);
  EXPECT_EQ(outcome.message, "修改个人信息成功!");
  EXPECT_EQ(shared.own.nick, "改过的名字");
  // The record now holds the digest of the new password, which the second `startAs` also derives
  // from "brand-new".
  EXPECT_EQ(shared.own.password, base::digestToHex(base::md5Text("brand-new")));

  // The digest the record now holds is what the next login sends.
  startAs(10002, "brand-new");
  ASSERT_TRUE(runUntil([&] { return !view->page.empty() || !view->messages.empty(); }));
  ASSERT_TRUE(view->messages.empty()) << view->messages[0];
  // The caption joins the site name to the nick the server returns, so the new nick proves the
  // server kept the edit.
  EXPECT_EQ(view->caption, "星光聊天 改过的名字(10002)");
}

}  // namespace
}  // namespace session::test
