// The personal-details page end to end: the server loop with its page on loopback, a hall
// client logged in over UDP, and the page fetched and posted over HTTP as a browser would.

#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <filesystem>
#include <regex>
#include <thread>

#include "fixtures/free_port.h"
#include "config/keys.h"
#include "server/store_admin.h"
#include "server/server_loop.h"
#include "loopback_client.h"
#include "loopback_server.h"

namespace server {
namespace {

// The demo store is seeded with this password. Logins and page openings send clientDigest of it.
constexpr const char* kPassword = "details-pw";

// Returns the one-time token from a served form: the hidden field's value must be exactly 32
// lowercase hex characters. An empty result means the response carried no usable form, which the
// refusal cases check.
std::string tokenOf(const std::string& html) {
  std::smatch m;
  static const std::regex kToken(R"re(name="token" value="([0-9a-f]{32})")re");
  return std::regex_search(html, m, kToken) ? m[1].str() : std::string();
}

class ProfilePageE2E : public LoopbackServerTest {
 protected:
  // The order matters. Ports and folder come first, then the page's TCP port, then the tune hook.
  // The Store used for seeding is destroyed at the end of its block, before startLoop opens the
  // same database again.
  void SetUp() override {
    scratch("rc_profile_");
    config_.profilePort = test_ports::tcp();
    tune(config_);
    {
      Store store(config_.database.string());
      initDemo(store, 1000, std::string(kPassword), std::string("door"));
    }
    startLoop();
    // Built from the port the loop reports. This is the exact value an Origin header must carry
    // for a post to be accepted.
    origin_ = "http://127.0.0.1:" + std::to_string(loop_->profilePort());
  }
  // Lets a derived fixture change the config before the loop starts; ProfilePagePaced sets a
  // per-account limit here.
  virtual void tune(ServerConfig&) {}

  // Logs in the way the hall client does: a probe that must be acknowledged, then the login
  // carrying the password digest. If no ack arrives, the EXPECT records the failure and a default
  // ack is returned, so callers read empty fields.
  proto::HallLoginAck login(Client& c, std::int32_t userId, const std::string& password) {
    c.send(config_.hallPort, proto::build(proto::HallProbe{0, userId}));
    EXPECT_TRUE(c.expect(proto::cmdHallProbeAck));
    c.send(config_.hallPort, proto::build(proto::HallLogin{1, userId, clientDigest(password), "00AABBCCDDEE"}));
    auto ack = c.expect(proto::cmdHallLoginAck);
    EXPECT_TRUE(ack);
    return ack ? *proto::read<proto::HallLoginAck>(*ack) : proto::HallLoginAck{};
  }
  httplib::Client http() { return httplib::Client("127.0.0.1", loop_->profilePort()); }
  // The form page for a user, as the client opens it from the hall's menu.
  httplib::Result openPage(std::int32_t userId, const std::string& digest) {
    // The password parameter is the client digest, not the password text.
    return http().Get("/profile?UserID=" + std::to_string(userId) + "&password=" + digest);
  }
  httplib::Result post(const httplib::Params& form, const httplib::Headers& headers) {
    return http().Post("/profile", headers, form);
  }
  // Reads the result the hall session is told after a post: 0 after a save, 1 after the
  // stale-password refusal. It returns nullopt if nothing arrives within expect's wait.
  std::optional<std::int32_t> savedResult(Client& c) {
    auto m = c.expect(proto::cmdHallProfileSaved);
    if (!m) return std::nullopt;
    return proto::read<proto::HallProfileSaved>(*m)->result;
  }

  std::string origin_;
};

// The page must show the current nick and send a frame-ancestors 'none' policy. The post is
// accepted through its Origin header; the next test uses only a Referer, so both accepted headers
// are covered.
TEST_F(ProfilePageE2E, SavingChangesNickAndPasswordAndTellsTheHallSession) {
  Client hall(cipher_);
  const proto::OwnUser self = login(hall, 10002, kPassword).self;
  auto form = openPage(10002, clientDigest(kPassword));
  ASSERT_TRUE(form) << httplib::to_string(form.error());
  ASSERT_EQ(form->status, 200);
  EXPECT_NE(form->body.find("value=\"" + self.nick + "\""), std::string::npos);
  EXPECT_NE(form->get_header_value("Content-Security-Policy").find("frame-ancestors 'none'"), std::string::npos);
  const std::string token = tokenOf(form->body);
  ASSERT_FALSE(token.empty());

  // The spaces around the nickname are trimmed before saving, as the later login shows.
  auto saved = post({{"token", token}, {"nick", " 新的昵称 "}, {"password", "fresh-pw"}, {"password2", "fresh-pw"}},
                    {{"Origin", origin_}});
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->status, 200);
  EXPECT_EQ(savedResult(hall), 0);

  // The account changed: the new password logs in and carries the new nickname; the old
  // one no longer does.
  Client again(cipher_);
  EXPECT_EQ(login(again, 10002, "fresh-pw").self.nick, "新的昵称");
  Client old(cipher_);
  // A nonempty errorText is how a refused login shows here.
  EXPECT_FALSE(login(old, 10002, kPassword).errorText.empty());
}

// Empty password fields keep the stored password. The Referer carries the form page's path and
// query, as a browser sends it.
TEST_F(ProfilePageE2E, NickOnlyKeepsThePassword) {
  Client hall(cipher_);
  login(hall, 10003, kPassword);
  const std::string token = tokenOf(openPage(10003, clientDigest(kPassword))->body);
  auto saved = post({{"token", token}, {"nick", "小明"}, {"password", ""}, {"password2", ""}},
                    {{"Referer", origin_ + "/profile?UserID=10003"}});
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->status, 200);
  EXPECT_EQ(savedResult(hall), 0);
  Client again(cipher_);
  EXPECT_EQ(login(again, 10003, kPassword).self.nick, "小明");
}

TEST_F(ProfilePageE2E, PageRefusesWhoIsNotLoggedInAsTheHallPageWouldBe) {
  struct Case {
    const char* query;
    int status;
  };
  const std::string good = clientDigest(kPassword);
  // Every case must get 403 and a body without a token. {good} and {GOOD} are replaced below with
  // the right digest and its uppercase form, so only lowercase is accepted.
  const Case cases[] = {
      {"/profile?UserID=10002&password=", 403},
      {"/profile?UserID=0&password=0", 403},  // a guest
      {"/profile?UserID=10002", 403},
      {"/profile?UserID=99999&password={good}", 403},
      {"/profile?UserID=10002&password={GOOD}", 403},  // the digest is lower case
      {"/profile?UserID=10002&password=0123456789abcdef0123456789abcdef", 403},
  };
  for (const Case& c : cases) {
    std::string q = c.query;
    std::string upper = good;
    for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    if (auto at = q.find("{good}"); at != std::string::npos) q.replace(at, 6, good);
    if (auto at = q.find("{GOOD}"); at != std::string::npos) q.replace(at, 6, upper);
    auto r = http().Get(q);
    ASSERT_TRUE(r) << q;
    EXPECT_EQ(r->status, c.status) << q;
    EXPECT_TRUE(tokenOf(r->body).empty()) << q;
  }
  // Two values for the id are no answer either.
  auto twice = http().Get("/profile?UserID=10002&UserID=10003&password=" + good);
  // A repeated UserID is refused even when the digest is right for one of them.
  ASSERT_TRUE(twice);
  EXPECT_EQ(twice->status, 403);
}

// One accepted save first spends a token, so its reuse can be tested. Each other case then opens a
// fresh page, so only the headers differ. At the end the hall hears nothing more and the nick is
// unchanged.
TEST_F(ProfilePageE2E, CrossSitePostsAndSpentTokensChangeNothing) {
  Client hall(cipher_);
  const std::string before = login(hall, 10002, kPassword).self.nick;
  const std::string digest = clientDigest(kPassword);
  struct Case {
    const char* what;
    httplib::Headers headers;
    bool freshToken;
    int status;
  };
  const std::string spent = tokenOf(openPage(10002, digest)->body);
  ASSERT_EQ(post({{"token", spent}, {"nick", before}}, {{"Origin", origin_}})->status, 200);
  ASSERT_EQ(savedResult(hall), 0);
  const Case cases[] = {
      {"no origin, no referer", {}, true, 403},
      {"another site's origin", {{"Origin", "http://evil.example"}}, true, 403},
      {"an origin with another port", {{"Origin", "http://127.0.0.1:1"}}, true, 403},
      {"a referer of another site", {{"Referer", "http://evil.example/profile"}}, true, 403},
      {"a token used before", {{"Origin", origin_}}, false, 403},
  };
  for (const Case& c : cases) {
    const std::string token = c.freshToken ? tokenOf(openPage(10002, digest)->body) : spent;
    auto r = post({{"token", token}, {"nick", "被改了"}, {"password", "x1"}, {"password2", "x1"}}, c.headers);
    ASSERT_TRUE(r) << c.what;
    EXPECT_EQ(r->status, c.status) << c.what;
  }
  // Right length and alphabet, but never issued: still 403.
  auto forged = post({{"token", "0123456789abcdef0123456789abcdef"}, {"nick", "被改了"}}, {{"Origin", origin_}});
  EXPECT_EQ(forged->status, 403);
  EXPECT_TRUE(hall.silentFor(proto::cmdHallProfileSaved));
  Client again(cipher_);
  EXPECT_EQ(login(again, 10002, kPassword).self.nick, before);
}

// Each refused post must answer 400 with a problem element and a new token. The loop posts the
// next case with the token the previous refusal handed out.
TEST_F(ProfilePageE2E, BadFieldsShowTheFormAgainWithAFreshToken) {
  Client hall(cipher_);
  login(hall, 10004, kPassword);
  const std::string digest = clientDigest(kPassword);
  struct Case {
    const char* nick;
    const char* password;
    const char* password2;
  };
  // Cases in order: an empty nick, spaces only (empty after trimming), markup, sixteen characters
  // (32 GBK bytes), passwords that differ, and a 33-character password.
  const Case cases[] = {
      {"", "", ""},
      {"   ", "", ""},
      {"<b>粗</b>", "", ""},
      {"一二三四五六七八九十一二三四五六", "", ""},  // 32 GBK bytes
      {"好名字", "one", "two"},
      {"好名字", "123456789012345678901234567890123", "123456789012345678901234567890123"},
  };
  // One page: each refused post answers the form again with the next token to use.
  std::string token = tokenOf(openPage(10004, digest)->body);
  for (const Case& c : cases) {
    auto r = post({{"token", token}, {"nick", c.nick}, {"password", c.password}, {"password2", c.password2}},
                  {{"Origin", origin_}});
    ASSERT_TRUE(r) << c.nick;
    EXPECT_EQ(r->status, 400) << c.nick;
    EXPECT_NE(r->body.find("id=\"problem\""), std::string::npos) << c.nick;
    const std::string next = tokenOf(r->body);
    EXPECT_FALSE(next.empty()) << c.nick;
    EXPECT_NE(next, token) << c.nick;
    token = next;
  }
  EXPECT_TRUE(hall.silentFor(proto::cmdHallProfileSaved));
  // The fifteen characters that fit are taken.
  auto r = post({{"token", token}, {"nick", "一二三四五六七八九十一二三四五"}}, {{"Origin", origin_}});
  // Fifteen characters, 30 GBK bytes, fit, and the save goes through on the last handed-out token.
  EXPECT_EQ(r->status, 200);
  EXPECT_EQ(savedResult(hall), 0);
}

// Both pages are opened before any change. After the first save changes the password, the second
// page's save is answered 409 and the hall is told 1. The first save's password and nick remain.
TEST_F(ProfilePageE2E, APasswordChangedSinceThePageOpenedRefusesTheSave) {
  Client hall(cipher_);
  login(hall, 10005, kPassword);
  const std::string digest = clientDigest(kPassword);
  const std::string first = tokenOf(openPage(10005, digest)->body);
  const std::string second = tokenOf(openPage(10005, digest)->body);
  ASSERT_EQ(post({{"token", first}, {"nick", "甲"}, {"password", "newer"}, {"password2", "newer"}},
                 {{"Origin", origin_}})->status, 200);
  EXPECT_EQ(savedResult(hall), 0);
  // The second page was opened with the old password: its save would undo the change.
  auto stale = post({{"token", second}, {"nick", "乙"}, {"password", "older"}, {"password2", "older"}},
                    {{"Origin", origin_}});
  EXPECT_EQ(stale->status, 409);
  EXPECT_EQ(savedResult(hall), 1);
  Client again(cipher_);
  EXPECT_EQ(login(again, 10005, "newer").self.nick, "甲");
}

// Each opening checks the password: one account's openings are paced as its logins are.
struct ProfilePagePaced : ProfilePageE2E {
  // The first value, 2, lets two openings of one account through before pacing begins.
  void tune(ServerConfig& c) override { c.limits.profilePerUser = {2, 600000}; }
};

// The wrong-digest opening still counts toward the limit, so the third opening, with the right
// digest, gets 429 and no token. Account 10003 has its own count and opens normally.
TEST_F(ProfilePagePaced, OpeningsOfOneAccountArePaced) {
  const std::string digest = clientDigest(kPassword);
  EXPECT_EQ(openPage(10002, digest)->status, 200);
  EXPECT_EQ(openPage(10002, "0123456789abcdef0123456789abcdef")->status, 403);  // a guess counts
  auto paced = openPage(10002, digest);
  ASSERT_TRUE(paced);
  EXPECT_EQ(paced->status, 429);
  EXPECT_TRUE(tokenOf(paced->body).empty());
  EXPECT_EQ(openPage(10003, digest)->status, 200);  // another account is not
}

}  // namespace
}  // namespace server
