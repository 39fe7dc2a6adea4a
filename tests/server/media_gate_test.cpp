// The media gate on loopback, asked the way the RTMP server asks it: a form with the client's
// address, the stream's name and the URL's query arguments after them. Publishing needs a
// name granted with a mic and not yet taken back, with its own publish key; a private mic
// plays only with a viewer's ticket from the address it was issued for; the updates sent
// while a stream runs are judged the same way.

#include "server/mic/media_gate.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include "server/mic/stream_grants.h"

namespace server {
namespace {

constexpr std::uint32_t kViewerIP = 0x0100007f;  // 127.0.0.1, network order

class MediaGateTest : public ::testing::Test {
 protected:
  void SetUp() override { port = gate.start(0); }
  // The status the gate answers `call` with; `form` is sent as nginx-rtmp writes it (its own
  // fields first, the URL's arguments last).
  int ask(const std::string& call, const std::string& form) {
    httplib::Client client("127.0.0.1", port);
    auto res = client.Post(("/" + call).c_str(), form, "application/x-www-form-urlencoded");
    return res ? res->status : -1;
  }
  static std::string session(const std::string& addr = "127.0.0.1") {
    return "app=live&flashver=LNX%209%2C0%2C124%2C2&swfurl=&tcurl=rtmp%3A%2F%2F127.0.0.1%3A6665%"
           "2Flive&pageurl=&addr=" +
           addr + "&clientid=7";
  }
  static std::string publish(const std::string& name, const std::string& args = "") {
    return session() + "&call=publish&name=" + name + "&type=live" +
           (args.empty() ? "" : "&" + args);
  }
  static std::string play(const std::string& name, const std::string& args = "",
                          const std::string& addr = "127.0.0.1") {
    return session(addr) + "&call=play&name=" + name + "&start=4294966296&duration=0&reset=0" +
           (args.empty() ? "" : "&" + args);
  }
  static std::string update(const char* what, const std::string& name, const std::string& args,
                            const std::string& addr = "127.0.0.1") {
    return session(addr) + "&call=update_" + what + "&time=3&timestamp=3000&name=" + name +
           (args.empty() ? "" : "&" + args);
  }
  StreamGrants grants;
  ServerLog log{LogLevel::Error};
  MediaGate gate{grants, log};
  std::uint16_t port = 0;
};

TEST_F(MediaGateTest, PublishOnlyForANameHeldOnAMicWithItsOwnKey) {
  const IssuedStream mine = grants.grant({1001, 10007, false});
  const IssuedStream other = grants.grant({1001, 10008, false});
  ASSERT_EQ(mine.publishPath(), mine.name + "?key=" + mine.publishKey);
  EXPECT_EQ(ask("on_publish", publish(mine.name, "key=" + mine.publishKey)), 200);
  struct Case {
    const char* what;
    std::string form;
  };
  const Case refused[] = {
      {"the name alone, as every member hears it", publish(mine.name)},
      {"a made-up key", publish(mine.name, "key=0123456789abcdef0123456789abcdef")},
      {"another mic's key", publish(mine.name, "key=" + other.publishKey)},
      {"an empty key", publish(mine.name, "key=")},
      {"the right key given twice with another",
       publish(mine.name, "key=" + mine.publishKey + "&key=x")},
      {"a name nobody was granted", publish("guessed", "key=" + mine.publishKey)},
      {"no name", session() + "&call=publish&key=" + mine.publishKey},
      {"a second name smuggled into the arguments",
       publish("guessed", "name=" + mine.name + "&key=" + mine.publishKey)},
  };
  for (const Case& c : refused) EXPECT_EQ(ask("on_publish", c.form), 403) << c.what;
  grants.revoke(mine.name);
  EXPECT_EQ(ask("on_publish", publish(mine.name, "key=" + mine.publishKey)), 403) << "revoked";
}

TEST_F(MediaGateTest, PublicMicsPlayForAnyonePrivateOnesWithATicketFromItsAddress) {
  const std::string open = grants.grant({1001, 10007, false}).name;
  const IssuedStream closed = grants.grant({1001, 10008, true});
  EXPECT_EQ(ask("on_play", play(open)), 200);
  EXPECT_EQ(ask("on_play", play(open, "", "127.0.0.9")), 200);
  EXPECT_EQ(ask("on_play", play(closed.name)), 403);
  const auto ticket = grants.addViewer(closed.name, 10009, kViewerIP);
  ASSERT_TRUE(ticket);
  EXPECT_EQ(grants.addViewer(closed.name, 10009, kViewerIP), ticket)
      << "asked again, the same ticket";
  EXPECT_EQ(ask("on_play", play(closed.name, "ticket=" + *ticket)), 200);
  // nginx on a dual-stack socket writes an IPv4 client as a mapped IPv6 address.
  EXPECT_EQ(ask("on_play", play(closed.name, "ticket=" + *ticket, "%3A%3Affff%3A127.0.0.1")), 200);
  struct Case {
    const char* what;
    std::string form;
  };
  const Case refused[] = {
      {"a made-up ticket", play(closed.name, "ticket=made-up")},
      {"the ticket from another host", play(closed.name, "ticket=" + *ticket, "127.0.0.2")},
      {"another host passing for the viewer's",
       play(closed.name, "ticket=" + *ticket + "&addr=127.0.0.1", "127.0.0.2")},
      {"an address that is none", play(closed.name, "ticket=" + *ticket, "localhost")},
      {"the owner's publish key for a ticket", play(closed.name, "ticket=" + closed.publishKey)},
      {"a name nobody was granted", play("nobody")},
  };
  for (const Case& c : refused) EXPECT_EQ(ask("on_play", c.form), 403) << c.what;

  // The viewer asks again from another address: a fresh ticket, and the old one is dead.
  const auto moved = grants.addViewer(closed.name, 10009, 0x0300007f);
  ASSERT_TRUE(moved);
  EXPECT_NE(moved, ticket);
  EXPECT_EQ(ask("on_play", play(closed.name, "ticket=" + *ticket)), 403);
  EXPECT_EQ(ask("on_play", play(closed.name, "ticket=" + *moved, "127.0.0.3")), 200);
  // A viewer who is forbidden later loses his ticket.
  grants.removeViewer(closed.name, 10009);
  EXPECT_EQ(ask("on_play", play(closed.name, "ticket=" + *moved, "127.0.0.3")), 403);
}

TEST_F(MediaGateTest, UpdatesEndAPublishOrPlayWhoseGrantIsGone) {
  const IssuedStream held = grants.grant({1001, 10007, true});
  const auto ticket = grants.addViewer(held.name, 10009, kViewerIP);
  ASSERT_TRUE(ticket);
  const std::string key = "key=" + held.publishKey;
  EXPECT_EQ(ask("on_update", update("publish", held.name, key)), 200);
  EXPECT_EQ(ask("on_update", update("play", held.name, "ticket=" + *ticket)), 200);
  EXPECT_EQ(ask("on_update", update("publish", held.name, "")), 403) << "a publish without the key";
  EXPECT_EQ(ask("on_update", update("play", held.name, "ticket=" + *ticket, "127.0.0.2")), 403);
  EXPECT_EQ(ask("on_update", session() + "&call=update&name=" + held.name + "&" + key), 403)
      << "neither";

  // The viewer is forbidden: his running play gets a refusal, the owner's publish goes on.
  grants.removeViewer(held.name, 10009);
  EXPECT_EQ(ask("on_update", update("play", held.name, "ticket=" + *ticket)), 403);
  EXPECT_EQ(ask("on_update", update("publish", held.name, key)), 200);
  // The owner leaves the mic: his publish ends too.
  grants.revoke(held.name);
  EXPECT_EQ(ask("on_update", update("publish", held.name, key)), 403);
}

TEST(StreamGrants, NamesKeysAndTicketsAreFreshAndUnrelated) {
  StreamGrants grants;
  const IssuedStream a = grants.grant({1, 2, false});
  const IssuedStream b = grants.grant({1, 2, true});
  EXPECT_NE(a.name, b.name);
  EXPECT_NE(a.publishKey, b.publishKey);
  EXPECT_EQ(a.name.size(), 33u);  // "m" and 128 random bits in hex
  EXPECT_EQ(a.publishKey.size(), 32u);
  EXPECT_EQ(a.name.find(a.publishKey), std::string::npos);
  EXPECT_EQ(grants.size(), 2u);
  EXPECT_FALSE(grants.addViewer("nothing", 5, kViewerIP));
  const auto ticket = grants.addViewer(b.name, 5, kViewerIP);
  ASSERT_TRUE(ticket);
  EXPECT_NE(*ticket, b.publishKey);
  EXPECT_FALSE(grants.mayPublish(b.name, *ticket));
  ASSERT_TRUE(grants.find(a.name));
  EXPECT_EQ(grants.find(a.name)->userId, 2u);
}

}  // namespace
}  // namespace server
