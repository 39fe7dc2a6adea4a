// Attacks on the hall from another host on the same network: with the packet key (it ships
// with every client), a forger on 127.0.0.2 answers the probe, kicks the user and answers a
// room request nobody made. The hall, logged in to the real RoomServer, believes none of it
// and counts each drop.

#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "base/digest.h"
#include "base/hex.h"
#include "config/keys.h"
#include "hall_harness.h"
#include "net/message_channel.h"
#include "proto/record.h"
#include "server_process.h"
#include "server_test_env.h"
#include "session/hall/hall_driver.h"

namespace session::test {
namespace {

const std::uint32_t kForgerHost = inet_addr("127.0.0.2");

// A raw sender on the forger's host, on the port a real server would answer from.
struct Forger {
  Forger(const net::PacketCipher& cipher, std::uint16_t port) : channel(cipher, proto::isMessage) {
    channel.udp().setBindAddress(kForgerHost);
    channel.udp().setLocalPort(port);
    channel.setActive(true);
  }
  net::MessageChannel channel;
};

struct Attack : ::testing::Test {
  void SetUp() override {
    dir = scratchDir("rc-hall-attack");
    server = std::make_unique<ServerProcess>(dir / "server", "demo123", "door");
    cipher = std::make_unique<net::PacketCipher>(config::Keys{}.packetKey);
    LoginSettings s;
    s.loginServers = {server->ip()};
    s.siteName = "星光聊天";
    shared.own.userId = 10001;
    shared.own.password = base::digestToHex(base::md5Text("demo123"));
    driver = std::make_unique<HallDriver>(*cipher, clock, s, shared, view, store);
  }
  void TearDown() override {
    driver.reset();
    server.reset();
    std::filesystem::remove_all(dir);
  }
  // Sends a forged record from the forger's host to the hall's endpoint.
  void forge(Forger& forger, const proto::Bytes& record) {
    forger.channel.send(inet_addr("127.0.0.1"), driver->channel().boundPort(), record);
  }
  template <class Done>
  bool runUntil(Done done) {
    return stepUntil(clock, [&] { driver->step(); }, done);
  }

  std::filesystem::path dir;
  std::unique_ptr<ServerProcess> server;
  std::unique_ptr<net::PacketCipher> cipher;
  WallFakeClock clock{70000};
  HallShared shared;
  RecordingView view;
  RecordingStore store;
  std::unique_ptr<HallDriver> driver;
};

TEST_F(Attack, ForgedProbeAnswerKickAndEnterAnswerFromAnotherHostAreIgnored) {
  Forger hallPort(*cipher, kHallPort);
  Forger roomPort(*cipher, 20011);

  // The forged probe answer is waiting before the hall even probes: were it believed, the
  // login (id and password digest) would go to the forger.
  driver->channel().setActive(true);
  proto::HallProbeAck lure;
  lure.serverIP = kForgerHost;
  lure.serverPort = kHallPort;
  forge(hallPort, proto::build(lure));
  for (int i = 0; i < 500 && driver->channel().queued() == 0; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_EQ(driver->channel().queued(), 1u);
  driver->start();
  ASSERT_TRUE(runUntil([&] { return !view.page.empty() || !view.messages.empty(); }));
  ASSERT_TRUE(view.messages.empty()) << view.messages[0];
  EXPECT_EQ(driver->session().serverIp(), server->ip());
  EXPECT_EQ(driver->droppedFromStrangers(), 1u);

  // A kick for this very user, from the right port of the wrong host.
  forge(hallPort, proto::build(proto::HallKicked{10001}));
  ASSERT_TRUE(runUntil([&] { return driver->droppedFromStrangers() >= 2; }));
  EXPECT_TRUE(view.questions.empty());
  EXPECT_FALSE(driver->session().ended());

  // An enter answer nobody asked for, from a room port of the wrong host.
  proto::HallEnterRoomAck room;
  room.roomId = 1001;
  room.room.roomId = 1001;
  room.room.name = "假房间";
  room.serverIP = kForgerHost;
  room.serverPort = 20011;
  forge(roomPort, proto::build(room));
  ASSERT_TRUE(runUntil([&] { return driver->droppedFromStrangers() >= 3; }));
  EXPECT_TRUE(view.opened.empty());
  EXPECT_EQ(view.passwordPrompts, 0);

  // The session is whole: keep-alives are answered and a real room opens at the real server.
  clock.clock.advance(30000);
  ASSERT_TRUE(runUntil([&] { return driver->session().keepAliveAnswers() > 0; }));
  clock.clock.advance(2000);
  driver->session().onPageLink(clock.now(), "lumroomid:1001,0");
  ASSERT_TRUE(runUntil([&] { return !view.opened.empty() || !view.messages.empty(); }));
  ASSERT_EQ(view.opened.size(), 1u) << view.messages[0];
  EXPECT_EQ(view.opened[0].room.serverIP, server->ip());
  EXPECT_EQ(driver->droppedFromStrangers(), 3u);
}

}  // namespace
}  // namespace session::test
