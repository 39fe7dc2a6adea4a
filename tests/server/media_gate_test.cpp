// The media gate on loopback, asked the way the RTMP server asks it: a form with the stream's
// name (and the play URL's arguments). Publishing needs a name granted with a mic and not yet
// taken back; a private mic plays only with a viewer's ticket.

#include <gtest/gtest.h>
#include <httplib.h>

#include "server/media_gate.h"
#include "server/stream_grants.h"

namespace server {
namespace {

class MediaGateTest : public ::testing::Test {
 protected:
  void SetUp() override { port = gate.start(0); }
  int ask(const std::string& call, const httplib::Params& form) {
    httplib::Client client("127.0.0.1", port);
    auto res = client.Post(("/" + call).c_str(), form);
    return res ? res->status : -1;
  }
  StreamGrants grants;
  ServerLog log{LogLevel::Error};
  MediaGate gate{grants, log};
  std::uint16_t port = 0;
};

TEST_F(MediaGateTest, PublishOnlyForANameHeldOnAMic) {
  const std::string name = grants.grant({1001, 10007, false});
  EXPECT_EQ(ask("on_publish", {{"call", "publish"}, {"app", "live"}, {"name", name}}), 200);
  EXPECT_EQ(ask("on_publish", {{"call", "publish"}, {"app", "live"}, {"name", "guessed"}}), 403);
  EXPECT_EQ(ask("on_publish", {{"call", "publish"}, {"app", "live"}}), 403);
  grants.revoke(name);
  EXPECT_EQ(ask("on_publish", {{"call", "publish"}, {"app", "live"}, {"name", name}}), 403);
}

TEST_F(MediaGateTest, PublicMicsPlayForAnyonePrivateOnesWithATicket) {
  const std::string open = grants.grant({1001, 10007, false});
  const std::string closed = grants.grant({1001, 10008, true});
  EXPECT_EQ(ask("on_play", {{"call", "play"}, {"name", open}}), 200);
  EXPECT_EQ(ask("on_play", {{"call", "play"}, {"name", closed}}), 403);
  const auto ticket = grants.addViewer(closed, 10009);
  ASSERT_TRUE(ticket);
  EXPECT_EQ(ask("on_play", {{"call", "play"}, {"name", closed}, {"ticket", *ticket}}), 200);
  EXPECT_EQ(ask("on_play", {{"call", "play"}, {"name", closed}, {"ticket", "made-up"}}), 403);
  // A viewer who is forbidden later loses his ticket.
  grants.removeViewer(closed, 10009);
  EXPECT_EQ(ask("on_play", {{"call", "play"}, {"name", closed}, {"ticket", *ticket}}), 403);
  EXPECT_EQ(ask("on_play", {{"call", "play"}, {"name", "nobody"}}), 403);
}

TEST(StreamGrants, NamesAreFreshAndUnrelated) {
  StreamGrants grants;
  const std::string a = grants.grant({1, 2, false});
  const std::string b = grants.grant({1, 2, false});
  EXPECT_NE(a, b);
  EXPECT_EQ(a.size(), 33u);  // "m" and 128 random bits in hex
  EXPECT_EQ(grants.size(), 2u);
  EXPECT_FALSE(grants.addViewer("nothing", 5));
  ASSERT_TRUE(grants.find(a));
  EXPECT_EQ(grants.find(a)->userId, 2u);
}

}  // namespace
}  // namespace server
