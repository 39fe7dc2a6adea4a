// Which senders the hall believes, before anything is dispatched; login-server entries of
// address 0; the registration answer only from a server asked.

#include <gtest/gtest.h>

#include "hall_harness.h"
#include "session/hall/hall_driver.h"
#include "session/hall/register_exchange.h"

namespace session::test {
namespace {

// An address outside the configured login servers; no case expects a record from it to be
// believed.
const std::uint32_t kStranger = ip("10.0.0.66");

// Only the room id is filled in, so these cases depend on the sender and the room named, not on
// the rest of the answer.
proto::Bytes enterAnswer(proto::RoomId roomId) {
  proto::HallEnterRoomAck m;
  m.roomId = roomId;
  return proto::build(m);
}

// One incoming record, the address and port it came from, and whether hallBelieves must accept it;
// what labels a failing case.
struct Case {
  const char* what;
  proto::Bytes record;
  std::uint32_t ip;
  std::uint16_t port;
  bool believed;
};

// Each case runs against the same session without dispatching, so earlier cases leave no trace on
// later ones.
void check(const Hall& hall, const std::vector<Case>& cases) {
  for (const auto& c : cases) {
    EXPECT_EQ(hallBelieves(*hall.session, c.ip, c.port, c.record), c.believed) << c.what;
  }
}

// Only a probe answer from a configured login server at kHallPort is believed here. The same
// server on port 23457, login replies and kicks sent before any answer, and a two-byte record that
// holds no command are all refused.
TEST(HallPeers, BeforeAnyAnswerOnlyConfiguredLoginServersMayAnswerTheProbe) {
  Hall hall;
  check(hall, {{"probe answer from server A", proto::build(proto::HallProbeAck{}), kServerA,
                kHallPort, true},
               {"probe answer from server B", proto::build(proto::HallProbeAck{}), kServerB,
                kHallPort, true},
               {"probe answer from A's other port", proto::build(proto::HallProbeAck{}), kServerA,
                23457, false},
               {"probe answer from a stranger", proto::build(proto::HallProbeAck{}), kStranger,
                kHallPort, false},
               {"login reply before any probe answer", proto::build(proto::HallLoginAck{}),
                kServerA, kHallPort, false},
               {"kick before any probe answer", proto::build(proto::HallKicked{1234}), kServerA,
                kHallPort, false},
               {"a record without a command", proto::Bytes{1, 2}, kServerA, kHallPort, false}});
}

// After logIn server B is the hall server, and only B at kHallPort is believed. Server A is still
// a login server but is refused. The enter answer from B:20011 is refused because no enter request
// went there.
TEST(HallPeers, AfterTheAnswerOnlyTheHallServerIsBelieved) {
  Hall hall;
  hall.logIn();  // server B answered
  check(hall, {{"kick from the hall server", proto::build(proto::HallKicked{1234}), kServerB,
                kHallPort, true},
               {"kick from the other login server", proto::build(proto::HallKicked{1234}), kServerA,
                kHallPort, false},
               {"kick from a stranger", proto::build(proto::HallKicked{1234}), kStranger, kHallPort,
                false},
               {"kick from the hall server's room port", proto::build(proto::HallKicked{1234}),
                kServerB, 20011, false},
               {"keep-alive answer from a stranger", proto::build(proto::HallKeepAliveAck{}),
                kStranger, kHallPort, false},
               {"enter answer nobody asked for", enterAnswer(1001), kServerB, 20011, false}});
}

// Selector 2 in the find answer sends the enter request to B:20022, so only an answer for room
// 1001 from that exact address and port is believed. A record cut short of a whole answer is
// refused even from there.
TEST(HallPeers, EnterAnswerOnlyFromWhereItsRequestWent) {
  Hall hall;
  hall.logIn();
  hall.advance(2000);
  hall.session->onPageLink(hall.clock.now(), "lumroomid:1001,0");
  hall.receive(proto::build(proto::HallFindRoomAck{1001, 0, 2}));  // enter request to B:20022
  check(hall, {{"the room asked, from B:20022", enterAnswer(1001), kServerB, 20022, true},
               {"another room, from B:20022", enterAnswer(1002), kServerB, 20022, false},
               {"the room asked, from B:20011", enterAnswer(1001), kServerB, 20011, false},
               {"the room asked, from a stranger", enterAnswer(1001), kStranger, 20022, false},
               {"a cut-off answer", proto::Bytes{0x5C, 0x93, 0x0C, 0x00, 0x43, 0x4E, 0, 0},
                kServerB, 20022, false}});
}

// The 0 entry stays in the list but is skipped when probing, so exactly one probe goes out, to A.
TEST(HallPeers, LoginServerOfAddressZeroStaysButIsNeverSentToNorBelieved) {
  LoginSettings s;
  s.loginServers = {0, kServerA};
  HallShared shared;
  RecordingView view;
  RecordingStore store;
  Outbox out;
  LoginExchange login(s, shared, view, store, out.sender());
  login.start(1000);
  const auto probes = out.take(proto::cmdHallProbe);
  ASSERT_EQ(probes.size(), 1u);
  EXPECT_EQ(probes[0].ip, kServerA);
  EXPECT_FALSE(login.isLoginServer(0, kHallPort));
  EXPECT_TRUE(login.isLoginServer(kServerA, kHallPort));
  // Before any answer the hall server is the first entry, 0: nothing is sent to it.
  EXPECT_EQ(login.serverIp(), 0u);
}

// Keeps the text of every outcome in order, so the test can check that exactly one failure was
// reported.
class NoRegisterView : public RegisterView {
 public:
  void registrationFailed(const std::string& text) override { events.push_back(text); }
  void registered(std::int32_t, const std::string& text) override { events.push_back(text); }
  // Tests IpLocation against small databases in the MaxMind DB format, built with the ipdb writer
  // into a fresh temporary folder for each test. Each database is built in both IPv4 and IPv6 tree
  // shapes and looked up with addresses inside, at the edges of and outside its networks. Missing
  // or broken files must leave the lookup closed and give empty text. The data-file setting is
  // resolved against the program folder, and the last test reads that setting from Config.ini
  // through ChatCfg.
  std::vector<std::string> events;
};

// wasAsked matches both address and port, and nothing counts as asked before start.
TEST(RegisterPeers, OnlyTheServersAskedAndNeverAddressZero) {
  Outbox out;
  NoRegisterView view;
  RegisterExchange exchange({0, kServerA, kServerB}, "0A1B2C3D4E5F", view, out.sender());
  EXPECT_FALSE(exchange.wasAsked(kServerA, kHallPort));
  exchange.start(0, proto::Registration{});
  exchange.tick(RegisterExchange::kRetryMs);
  auto first = out.take(proto::cmdRegister);
  // By the first retry step exactly one request is out, to A, the first nonzero entry.
  ASSERT_EQ(first.size(), 1u);
  EXPECT_EQ(first[0].ip, kServerA);
  EXPECT_TRUE(exchange.wasAsked(kServerA, kHallPort));
  EXPECT_FALSE(exchange.wasAsked(kServerA, 20011));
  EXPECT_FALSE(exchange.wasAsked(kServerB, kHallPort));
  EXPECT_FALSE(exchange.wasAsked(0, kHallPort));
  // The next step asks B. requestsSent is 2, so the 0 entry was never counted as a request.
  exchange.tick(2 * RegisterExchange::kRetryMs);
  EXPECT_EQ(out.take(proto::cmdRegister).size(), 1u);
  EXPECT_TRUE(exchange.wasAsked(kServerB, kHallPort));
  EXPECT_EQ(exchange.requestsSent(), 2);
  // Every server that exists was tried: the next step fails.
  exchange.tick(3 * RegisterExchange::kRetryMs);
  EXPECT_EQ(view.events, (std::vector<std::string>{"注册失败！"}));
}

}  // namespace
}  // namespace session::test
