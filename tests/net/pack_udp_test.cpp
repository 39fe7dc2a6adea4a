// Two endpoints over real loopback sockets, and endpoints facing a hand-driven peer.
#include "net/pack_udp.h"

#include <gtest/gtest.h>

#include <thread>

#include "loopback.h"

namespace net {
namespace {

using namespace net::testing;

class PackUdpTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (auto* e : {&a, &b}) {
      e->setLocalPort(0);
    }
    a.setOnDataOnRecvThread(
        [this](auto ip, auto port, auto d, auto n) { gotA.add(ip, port, d, n); });
    b.setOnDataOnRecvThread(
        [this](auto ip, auto port, auto d, auto n) { gotB.add(ip, port, d, n); });
    a.setActive(true);
    b.setActive(true);
  }

  base::FakeClock clock{5000};
  PackUdp a{clock};
  PackUdp b{clock};
  Collector gotA, gotB;
};

TEST_F(PackUdpTest, ActivationBindsAPortAndReactivationStartsAfresh) {
  EXPECT_TRUE(a.active());
  EXPECT_NE(a.boundPort(), 0);
  RawPeer peer;
  a.sendData(kLoopback, peer.port(), pattern(5).data(), 5, true);
  auto first = peer.receive(2000);
  ASSERT_TRUE(first);
  EXPECT_EQ(get32(*first, 6), 1u);
  a.sendData(kLoopback, peer.port(), pattern(5).data(), 5, true);
  ASSERT_TRUE(peer.receive(2000));
  a.setActive(false);
  EXPECT_EQ(a.boundPort(), 0);
  EXPECT_EQ(a.engine().pendingCount(), 0);
  a.setActive(true);
  a.sendData(kLoopback, peer.port(), pattern(5).data(), 5, true);
  auto again = peer.receive(2000);
  ASSERT_TRUE(again);
  EXPECT_EQ(get32(*again, 6), 1u);  // fragment numbers restarted
  EXPECT_EQ(get16(*again, 10), 1u);
}

TEST_F(PackUdpTest, MessagesOfEverySizeArriveOnceAndIntact) {
  const std::vector<std::size_t> sizes{0, 1, 800, 801, 65535};
  for (auto n : sizes) {
    auto m = pattern(n, std::uint8_t(n));
    a.sendData(kLoopback, b.boundPort(), m.data(), m.size(), true);
  }
  // The owner's timer keeps running meanwhile, as in the program.
  for (int i = 0; i < 50 && gotB.snapshot().size() < 4; ++i) {
    gotB.waitFor(4, 100);
    clock.advance(500);
    a.tick(clock.now());
  }
  auto got = gotB.snapshot();
  ASSERT_EQ(got.size(), 4u);  // the empty message sends nothing
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(got[i].data, pattern(sizes[i + 1], std::uint8_t(sizes[i + 1])));
    EXPECT_EQ(got[i].ip, kLoopback);
    EXPECT_EQ(got[i].port, a.boundPort());
  }
  // Every fragment is acknowledged: nothing is left to resend.
  for (int i = 0; i < 100 && a.engine().pendingCount() > 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(a.engine().pendingCount(), 0);
  // A marker sent last is the next delivery: nothing came twice before it.
  const auto marker = pattern(3, 0xEE);
  a.sendData(kLoopback, b.boundPort(), marker.data(), marker.size(), true);
  const auto all = gotB.waitFor(5);
  ASSERT_EQ(all.size(), 5u);
  EXPECT_EQ(all[4].data, marker);
}

// Many messages in flight at once: their fragments and acknowledgements are read and sent
// in batches, and still every message arrives once, whole and in order, and every fragment
// is acknowledged once, on its first transmission: once the clock passes the resend time,
// nothing is left to send again.
TEST_F(PackUdpTest, ABurstArrivesWholeAndIsAcknowledgedWithoutResends) {
  constexpr int kMessages = 40;
  for (int i = 0; i < kMessages; ++i) {
    const auto m = pattern(8000, std::uint8_t(i));
    a.sendData(kLoopback, b.boundPort(), m.data(), m.size(), true);
  }
  const auto got = gotB.waitFor(kMessages, 10000);
  ASSERT_EQ(got.size(), std::size_t(kMessages));
  for (int i = 0; i < kMessages; ++i) EXPECT_EQ(got[std::size_t(i)].data, pattern(8000, std::uint8_t(i)));
  for (int i = 0; i < 500 && a.engine().pendingCount() > 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(a.engine().pendingCount(), 0);
  constexpr std::uint64_t kFragments = kMessages * 10;  // 8,000 bytes in 800-byte fragments
  EXPECT_EQ(a.engine().counters().fragmentsSent, kFragments);
  EXPECT_EQ(b.engine().counters().acksSent, kFragments);
  clock.advance(5000);
  a.tick(clock.now());
  EXPECT_EQ(a.engine().counters().resends, 0u);
  EXPECT_EQ(b.engine().counters().duplicates, 0u);
}

TEST_F(PackUdpTest, DuplicatesAndReorderedFragmentsFromAPeerDeliverOnce) {
  RawPeer peer;
  const auto m = pattern(1700);
  const std::vector<std::vector<std::uint8_t>> frags = {
      fragment(1, 1, 1700, 0, {m.begin(), m.begin() + 800}),
      fragment(2, 1, 1700, 800, {m.begin() + 800, m.begin() + 1600}),
      fragment(3, 1, 1700, 1600, {m.begin() + 1600, m.end()})};
  for (int i : {2, 0, 2, 1, 0}) peer.sendTo(b.boundPort(), frags[std::size_t(i)]);
  auto got = gotB.waitFor(1);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].data, m);
  std::vector<std::uint32_t> acked;
  while (auto d = peer.receive(300)) {
    ASSERT_EQ(d->size(), 10u);
    EXPECT_EQ(get16(*d, 4), 1001);
    acked.push_back(get32(*d, 6));
  }
  EXPECT_EQ(acked, (std::vector<std::uint32_t>{3, 1, 3, 2, 1}));  // duplicates acknowledged too
  // The next message is the next delivery: the duplicates delivered nothing more.
  const auto marker = pattern(3, 0xEE);
  peer.sendTo(b.boundPort(), fragment(4, 2, 3, 0, marker));
  const auto all = gotB.waitFor(2);
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[1].data, marker);
}

TEST_F(PackUdpTest, WithoutAcknowledgementsExactlyFourTransmissionsThenSilence) {
  RawPeer peer;
  a.sendData(kLoopback, peer.port(), pattern(100).data(), 100, true);
  int transmissions = peer.receive(2000) ? 1 : 0;
  for (int t = 0; t < 12; ++t) {
    clock.advance(500);
    a.tick(clock.now());
    while (peer.receive(50)) ++transmissions;
  }
  EXPECT_EQ(transmissions, 4);
  EXPECT_EQ(a.engine().pendingCount(), 0);
}

TEST_F(PackUdpTest, AnAcknowledgementAfterLostOnesStopsTheResends) {
  RawPeer peer;
  a.sendData(kLoopback, peer.port(), pattern(100).data(), 100, true);
  auto f = peer.receive(2000);
  ASSERT_TRUE(f);
  clock.advance(1000);
  a.tick(clock.now());
  ASSERT_TRUE(peer.receive(2000));  // second transmission: this one is acknowledged
  peer.sendTo(a.boundPort(), ack(get32(*f, 6)));
  for (int i = 0; i < 100 && a.engine().pendingCount() > 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(a.engine().pendingCount(), 0);
  clock.advance(5000);
  a.tick(clock.now());
  // A marker sent after the tick is the first thing the peer reads: the tick resent nothing.
  const auto marker = pattern(3, 0xEE);
  a.sendData(kLoopback, peer.port(), marker.data(), marker.size(), false);
  auto next = peer.receive(2000);
  ASSERT_TRUE(next);
  EXPECT_EQ(*next, marker);
}

TEST_F(PackUdpTest, RawDatagramsPassThroughAndUnknownKindsAreDropped) {
  RawPeer peer;
  const std::vector<std::uint8_t> raw5{0xFF, 0xFF, 0xFF, 0xFF, 0x07};
  const std::vector<std::uint8_t> unknownKind{0xFF, 0xFF, 0xFF, 0xFF, 0x01, 0x02};
  const std::vector<std::uint8_t> text{'p', 'i', 'n', 'g'};
  peer.sendTo(b.boundPort(), raw5);
  peer.sendTo(b.boundPort(), unknownKind);
  peer.sendTo(b.boundPort(), text);
  a.sendData(kLoopback, b.boundPort(), text.data(), text.size(), false);
  auto got = gotB.waitFor(3);
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[0].data, raw5);
  EXPECT_EQ(got[1].data, text);
  EXPECT_EQ(got[1].port, peer.port());
  EXPECT_EQ(got[2].data, text);
  EXPECT_EQ(got[2].port, a.boundPort());
  // Raw datagrams are not acknowledged: what the peer reads first is a marker sent after them.
  const auto marker = pattern(3, 0xEE);
  b.sendData(kLoopback, peer.port(), marker.data(), marker.size(), false);
  auto next = peer.receive(2000);
  ASSERT_TRUE(next);
  EXPECT_EQ(*next, marker);
}

TEST_F(PackUdpTest, CountersWrapOnTheWire) {
  RawPeer peer;
  a.engine().setCounters(65529, 2147483645);
  for (int i = 0; i < 3; ++i) a.sendData(kLoopback, peer.port(), pattern(900).data(), 900, true);
  std::vector<std::uint32_t> ids;
  std::vector<std::uint16_t> msgNos;
  while (auto d = peer.receive(300)) {
    ids.push_back(get32(*d, 6));
    msgNos.push_back(get16(*d, 10));
  }
  EXPECT_EQ(ids, (std::vector<std::uint32_t>{2147483646, 0, 1, 2, 3, 4}));
  EXPECT_EQ(msgNos, (std::vector<std::uint16_t>{65530, 65530, 0, 0, 1, 1}));
}

TEST_F(PackUdpTest, OversizedDatagramsAndUnreachablePeersDoNotStopTheReceiveThread) {
  RawPeer peer;
  peer.sendTo(b.boundPort(), std::vector<std::uint8_t>(3000, 1));  // longer than 2048: lost
  std::uint16_t deadPort = 0;
  {
    RawPeer gone;
    deadPort = gone.port();
  }
  // Sends to a closed port draw ICMP port-unreachable, reported on the socket.
  for (int i = 0; i < 3; ++i) b.sendData(kLoopback, deadPort, pattern(10).data(), 10, false);
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  peer.sendTo(b.boundPort(), {'o', 'k'});
  auto got = gotB.waitFor(1);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].data, (std::vector<std::uint8_t>{'o', 'k'}));
}

}  // namespace
}  // namespace net
