// The transport attacked from other loopback addresses, as a stranger on the same network
// would: acknowledgements forged from elsewhere, a flood of chosen fragments, parts of
// another sender's message. Real sockets; the attackers are bound to 127.0.0.2 and up.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <thread>

#include "loopback.h"
#include "net/pack_udp.h"

namespace net {
namespace {

using namespace net::testing;

// Waits until `done` holds, up to five seconds; the state, not the time, ends the wait.
bool waitUntil(const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

// Sends a fragment and waits for its acknowledgement: once it is back, the endpoint has
// taken the fragment in.
void sendAndAwaitAck(RawPeer& from, std::uint16_t port, const std::vector<std::uint8_t>& f) {
  from.sendTo(port, f);
  const std::uint32_t id = get32(f, 6);
  for (;;) {
    auto reply = from.receive(5000);
    ASSERT_TRUE(reply) << "no acknowledgement for fragment " << id;
    if (*reply == ack(id)) return;
  }
}

TEST(TransportAttack, ForgedAcknowledgementsAreIgnoredAndTheFragmentIsResent) {
  base::FakeClock clock;
  PackUdp sender{clock};
  sender.setActive(true);
  RawPeer peer(loopbackHost(3));
  RawPeer forgerElsewhere(loopbackHost(2));
  RawPeer forgerSameHost(loopbackHost(3));  // the peer's address, another port

  const auto message = pattern(300);
  sender.sendData(loopbackHost(3), peer.port(), message.data(), message.size(), true);
  auto first = peer.receive(5000);
  ASSERT_TRUE(first);
  const std::uint32_t id = get32(*first, 6);
  forgerElsewhere.sendTo(sender.boundPort(), ack(id));
  forgerSameHost.sendTo(sender.boundPort(), ack(id));
  ASSERT_TRUE(waitUntil([&] { return sender.engine().counters().forgedAcks == 2; }));
  EXPECT_EQ(sender.engine().pendingCount(), 1);

  clock.advance(1000);
  sender.tick(clock.now());
  auto again = peer.receive(5000);
  ASSERT_TRUE(again) << "the fragment was not resent to its peer";
  EXPECT_EQ(*again, *first);
  peer.sendTo(sender.boundPort(), ack(id));
  EXPECT_TRUE(waitUntil([&] { return sender.engine().pendingCount() == 0; }));
}

// 127.0.0.3 sends a 60 KB message all but its last part; 127.0.0.2 then floods the
// endpoint from sixteen ports with empty and first parts whose fragment and message numbers
// are chosen to meet the peer's; the peer's last part still completes its message, intact.
TEST(TransportAttack, AFloodFromOneHostLeavesAnotherHostsMessageWhole) {
  base::FakeClock clock;
  PackUdp victim{clock};
  Collector got;
  victim.setOnDataOnRecvThread(
      [&](auto ip, auto port, auto d, auto n) { got.add(ip, port, d, n); });
  victim.setActive(true);
  RawPeer peer(loopbackHost(3));
  std::vector<std::unique_ptr<RawPeer>> flooders;
  for (int i = 0; i < 16; ++i) flooders.push_back(std::make_unique<RawPeer>(loopbackHost(2)));

  const auto message = pattern(60000, 9);
  constexpr std::uint16_t kMsgNo = 17;
  const std::size_t parts = (message.size() + 799) / 800;
  auto part = [&](std::size_t i) {
    const std::size_t at = i * 800, n = std::min<std::size_t>(800, message.size() - at);
    return fragment(
        std::uint32_t(100 + i), kMsgNo, std::uint16_t(message.size()), std::uint16_t(at),
        {message.begin() + std::ptrdiff_t(at), message.begin() + std::ptrdiff_t(at + n)});
  };
  for (std::size_t i = 0; i + 1 < parts; ++i) sendAndAwaitAck(peer, victim.boundPort(), part(i));
  EXPECT_EQ(victim.engine().partialCountOfHost(loopbackHost(3)), 1u);

  // In rounds of 32, each round closed by a whole one-fragment message whose
  // acknowledgement is awaited (always on the first port, which reads its acknowledgements;
  // forged parts find no room and are not acknowledged), so that nothing is lost to a full
  // socket buffer: every forged part reaches the engine.
  const auto filler = pattern(800, 1);
  constexpr std::uint32_t kFlood = 20000;
  for (std::uint32_t i = 0; i < kFlood; ++i) {
    std::vector<std::uint8_t> f;
    switch (i % 4) {
      case 0:  // the peer's own fragment numbers and message number, empty
        f = fragment(std::uint32_t(100 + i % parts), kMsgNo, 60000, 0, {});
        break;
      case 1:  // the peer's message number, a part that does not fit it
        f = fragment(kFlood + i, kMsgNo, 65535, std::uint16_t(800 * (i % 81)), filler);
        break;
      default:  // first parts of large messages
        f = fragment(kFlood + i, std::uint16_t(i), 65535, 0, filler);
    }
    flooders[1 + i % 15]->sendTo(victim.boundPort(), f);
    if (i % 32 == 31)
      sendAndAwaitAck(*flooders[0], victim.boundPort(), fragment(i, 0, 1, 0, {'p'}));
  }
  // Acknowledged before it is handed over: the last closing message may still be on its way.
  const std::size_t closing = kFlood / 32;
  ASSERT_EQ(got.waitFor(closing).size(), closing);
  EXPECT_LE(victim.engine().partialCountOfHost(loopbackHost(2)), kMaxPartialPerHost);
  // Of the ten thousand first parts at most a quota's worth was kept (a busy machine may
  // drop a few datagrams in its socket buffer before the engine sees them).
  EXPECT_GE(victim.engine().counters().partialsRefused, (kFlood / 2 - kMaxPartialPerHost) * 9 / 10);
  for (const auto& d : got.snapshot()) {
    EXPECT_EQ(d.ip, loopbackHost(2));  // only the rounds' closing messages arrived
    EXPECT_EQ(d.data, std::vector<std::uint8_t>{'p'});
  }

  sendAndAwaitAck(peer, victim.boundPort(), part(parts - 1));
  const auto items = got.waitFor(closing + 1);
  ASSERT_EQ(items.size(), closing + 1);
  EXPECT_EQ(items.back().data, message);
  EXPECT_EQ(items.back().ip, loopbackHost(3));
  EXPECT_EQ(items.back().port, peer.port());
}

// A second sender's parts carrying the same message number never join the first sender's
// message, whether it shares the address or the port or neither.
TEST(TransportAttack, PartsFromASecondSenderNeverJoinAMessage) {
  base::FakeClock clock;
  PackUdp victim{clock};
  Collector got;
  victim.setOnDataOnRecvThread(
      [&](auto ip, auto port, auto d, auto n) { got.add(ip, port, d, n); });
  victim.setActive(true);
  RawPeer peer(loopbackHost(3));
  RawPeer sameHost(loopbackHost(3));
  RawPeer otherHost(loopbackHost(2));

  const auto real = pattern(1500, 4), forged = pattern(1500, 5);
  auto half = [](const std::vector<std::uint8_t>& m, std::uint32_t id, bool second) {
    return second ? fragment(id, 9, 1500, 800, {m.begin() + 800, m.end()})
                  : fragment(id, 9, 1500, 0, {m.begin(), m.begin() + 800});
  };
  sendAndAwaitAck(peer, victim.boundPort(), half(real, 1, false));
  sendAndAwaitAck(sameHost, victim.boundPort(), half(forged, 2, true));
  sendAndAwaitAck(otherHost, victim.boundPort(), half(forged, 2, true));
  EXPECT_TRUE(got.snapshot().empty());
  sendAndAwaitAck(peer, victim.boundPort(), half(real, 2, true));
  const auto items = got.waitFor(1);
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].data, real);
  EXPECT_EQ(items[0].ip, loopbackHost(3));
  EXPECT_EQ(items[0].port, peer.port());
  // The strangers' halves opened messages of their own, which wait for their first halves.
  EXPECT_EQ(victim.engine().partialCountOf(loopbackHost(3), sameHost.port()), 1u);
  EXPECT_EQ(victim.engine().partialCountOfHost(loopbackHost(2)), 1u);
}

}  // namespace
}  // namespace net
