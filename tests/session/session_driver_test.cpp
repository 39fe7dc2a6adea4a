// The shared driver: a bounded batch or a time budget per step, senders checked before
// dispatch, strangers counted, nothing sent to address 0.

#include "session/session_driver.h"

#include <gtest/gtest.h>

#include <deque>

#include "config/keys.h"
#include "hall_harness.h"

namespace session::test {
namespace {

// Bundles a fake clock, a cipher on the default packet key and a SessionDriver whose delivery
// callback copies every record it hands on into `delivered`. Tests then read `delivered` to see
// what passed the peer check and in which order.
struct Driven {
  // By default only kServerA on kHallPort is believed. Passing an empty PeerCheck gives the case
  // with no check at all.
  explicit Driven(PeerCheck check = onlyFrom(kServerA, kHallPort))
      : cipher(config::Keys{}.packetKey),
        driver(cipher, clock, std::move(check),
               [this](base::TickMs, std::uint32_t ip, std::uint16_t port,
                      std::span<const std::uint8_t> record) {
                 delivered.push_back({ip, port, proto::Bytes(record.begin(), record.end())});
               }) {}
  // A datagram as the receive thread hands it over: enciphered, from ip:port.
  void arrive(const proto::Bytes& record, std::uint32_t ip = kServerA,
              std::uint16_t port = kHallPort) {
    // The record is enciphered with the same cipher the driver holds, as a datagram would carry
    // it. A false return from acceptOnRecvThread stops the test at once instead of letting later
    // counts mislead.
    const auto wire = cipher.encrypt(record);
    ASSERT_TRUE(driver.channel().acceptOnRecvThread(ip, port, wire.data(), wire.size()));
  }
  base::FakeClock clock;
  net::PacketCipher cipher;
  std::vector<Sent> delivered;
  // Declared last so that it is built after clock, cipher and delivered, which its constructor
  // arguments and callback use; members are initialised in declaration order, so moving this field
  // up would hand the driver unbuilt objects.
  SessionDriver driver;
};

TEST(SessionDriver, TakesABoundedBatchPerStepInArrivalOrder) {
  Driven d;
  // Thirty-six beyond the bound, so the first step must stop exactly at the bound and the second
  // must take the 36 left over.
  const std::size_t total = SessionDriver::kMaxMessagesPerStep + 36;
  for (std::size_t i = 0; i < total; ++i) {
    d.arrive(proto::build(proto::HallKicked{static_cast<std::int32_t>(i)}));
  }
  EXPECT_EQ(d.driver.step(d.clock.now()), SessionDriver::kMaxMessagesPerStep);
  EXPECT_EQ(d.delivered.size(), SessionDriver::kMaxMessagesPerStep);
  EXPECT_EQ(d.driver.step(d.clock.now()), 36u);
  ASSERT_EQ(d.delivered.size(), total);
  // Each message carries its arrival index as the user id, so reading them back in index order
  // checks that the two batches kept arrival order.
  for (std::size_t i = 0; i < total; ++i) {
    EXPECT_EQ(proto::read<proto::HallKicked>(d.delivered[i].record)->userId,
              static_cast<std::int32_t>(i));
  }
  EXPECT_EQ(d.driver.step(d.clock.now()), 0u);
}

// The owner is woken by the arrival signal, not by its timer: a queued message raises it,
// taking the messages lowers it, and what the batch bound leaves raises it again.
TEST(SessionDriver, TheArrivalSignalWakesTheOwnerUntilTheQueueIsEmpty) {
  Driven d;
  // The wake descriptor is checked only after start.
  d.driver.start(d.clock.now());
  ASSERT_GE(d.driver.wakeFd(), 0);
  const net::WakeSignal& arrivals = d.driver.channel().arrivals();
  EXPECT_FALSE(arrivals.raised());
  d.arrive(proto::build(proto::HallKicked{1}));
  EXPECT_TRUE(arrivals.raised());
  // A tick a second later runs only the timer side: the queued message stays queued and the signal
  // stays raised.
  d.driver.tick(d.clock.now() + 1000);
  EXPECT_TRUE(arrivals.raised()) << "the timer takes no messages";
  EXPECT_TRUE(d.delivered.empty());
  EXPECT_EQ(d.driver.handleMessages(d.clock.now()), 1u);
  EXPECT_FALSE(arrivals.raised());

  const std::size_t total = SessionDriver::kMaxMessagesPerStep + 5;
  for (std::size_t i = 0; i < total; ++i) d.arrive(proto::build(proto::HallKicked{static_cast<std::int32_t>(i)}));
  // One more than the bound is still queued after this call, so the signal must be raised again
  // for the owner to come back.
  EXPECT_EQ(d.driver.handleMessages(d.clock.now()), SessionDriver::kMaxMessagesPerStep);
  EXPECT_TRUE(arrivals.raised()) << "five are still queued";
  EXPECT_EQ(d.driver.handleMessages(d.clock.now()), 5u);
  EXPECT_FALSE(arrivals.raised());
  // A stopped channel wakes nobody.
  d.arrive(proto::build(proto::HallKicked{9}));
  d.driver.stop();
  EXPECT_FALSE(arrivals.raised());
}

TEST(SessionDriver, OnlyTheRightAddressAndPortAreBelieved) {
  struct Case {
    const char* what;
    std::uint32_t ip;
    std::uint16_t port;
    bool believed;
  };
  const Case cases[] = {{"the server", kServerA, kHallPort, true},
                        {"the server's address, another port", kServerA, 20011, false},
                        {"another host, the right port", kServerB, kHallPort, false},
                        {"address 0", 0, kHallPort, false}};
  Driven d;
  // The same driver serves every case, so the stranger counter is cumulative and the expected
  // value grows by one for each refused case.
  std::uint64_t dropped = 0;
  for (const auto& c : cases) {
    d.delivered.clear();
    d.arrive(proto::build(proto::HallKicked{1}), c.ip, c.port);
    d.driver.step(d.clock.now());
    EXPECT_EQ(d.delivered.size(), c.believed ? 1u : 0u) << c.what;
    if (!c.believed) ++dropped;
    EXPECT_EQ(d.driver.droppedFromStrangers(), dropped) << c.what;
  }
}

TEST(SessionDriver, NoCheckBelievesNobodyAndAddressZeroIsNeverSentTo) {
  // An empty PeerCheck believes no sender, even the hall server itself.
  Driven d(PeerCheck{});
  d.arrive(proto::build(proto::HallKicked{1}));
  d.driver.step(d.clock.now());
  EXPECT_TRUE(d.delivered.empty());
  EXPECT_EQ(d.driver.droppedFromStrangers(), 1u);

  d.driver.start(d.clock.now());
  // Address 0 leaves the engine with no pending send. A real loopback address right after adds
  // exactly one, which shows that the send path itself works.
  d.driver.send(0, kHallPort, proto::build(proto::HallKicked{1}));
  EXPECT_EQ(d.driver.channel().udp().engine().pendingCount(), 0);
  d.driver.send(ip("127.0.0.1"), 9, proto::build(proto::HallKicked{1}));
  EXPECT_EQ(d.driver.channel().udp().engine().pendingCount(), 1);
}

TEST(SessionDriver, TransportStepsEvery500msHoweverOftenItIsStepped) {
  // A window's timer steps it every 100 ms (the registration dialog's rate); resends and the
  // sweep of stale partial messages still run on the transport's own 500 ms step.
  Driven d;
  d.driver.start(d.clock.now());
  d.driver.send(ip("127.0.0.1"), 9, proto::build(proto::HallKicked{1}));  // nobody answers there
  const auto resends = [&] { return d.driver.channel().udp().engine().counters().resends; };
  // Nine 100 ms steps reach 900 ms, which passes only one 500 ms transport step. The tenth step
  // reaches 1000 ms, the second transport step, where the unanswered send is resent once.
  for (int i = 0; i < 9; ++i) {
    d.clock.advance(100);
    d.driver.step(d.clock.now());
  }
  EXPECT_EQ(resends(), 0u) << "resent before the second 500 ms step";
  d.clock.advance(100);
  d.driver.step(d.clock.now());
  EXPECT_EQ(resends(), 1u);
}

// A clock that moves one millisecond every `readsPerMs` reads, so draining costs time.
class ReadCostClock final : public base::Clock {
 public:
  explicit ReadCostClock(std::uint64_t readsPerMs) : readsPerMs_(readsPerMs) {}
  // Each read bumps the counter before dividing. With readsPerMs 1, successive reads return 1, 2,
  // 3 and so on. With one million, the first million reads all return 0. The counter is mutable so
  // a const now() can count.
  base::TickMs now() const override { return static_cast<base::TickMs>(++reads_ / readsPerMs_); }

 private:
  std::uint64_t readsPerMs_;
  mutable std::uint64_t reads_ = 0;
};

TEST(DrainMessages, ATimeBudgetStopsTheDrainButTakesAtLeastOne) {
  struct Case {
    const char* what;
    std::uint64_t readsPerMs;
    DispatchLimit limit;
    std::size_t queued;
    std::size_t taken;
  };
  // With one read per millisecond, a 3 ms budget admits three of ten, and a 1 ms budget still
  // admits one. When the clock stands still, a count of 0 sets no bound and all 500 go through.
  // Given both limits, the count of 16 ends the drain first.
  const Case cases[] = {
      {"every read costs 1 ms, budget 3", 1, {0, 3}, 10, 3},
      {"the budget is used by the first", 1, {0, 1}, 10, 1},
      {"the clock stands still", 1'000'000, {0, 3}, 500, 500},
      {"a count bound and a budget", 1'000'000, {16, 3}, 500, 16},
      {"nothing queued", 1, {0, 3}, 0, 0},
  };
  for (const Case& c : cases) {
    ReadCostClock clock(c.readsPerMs);
    std::deque<net::InboundMessage> queue(c.queued);
    // Each message's port is its queue index, so handled[i] == i checks that the drain kept queue
    // order.
    for (std::size_t i = 0; i < c.queued; ++i) queue[i].port = static_cast<std::uint16_t>(i);
    std::vector<std::uint16_t> handled;
    const std::size_t taken = drainMessages(
        clock, c.limit,
        [&]() -> std::optional<net::InboundMessage> {
          if (queue.empty()) return std::nullopt;
          net::InboundMessage m = queue.front();
          queue.pop_front();
          return m;
        },
        [&](net::InboundMessage& m) { handled.push_back(m.port); });
    EXPECT_EQ(taken, c.taken) << c.what;
    ASSERT_EQ(handled.size(), c.taken) << c.what;
    for (std::size_t i = 0; i < handled.size(); ++i) EXPECT_EQ(handled[i], i) << c.what;
  }
}

TEST(SessionDriver, ATimeBudgetTakesMoreThanTheCountBoundWhenTimeAllows) {
  net::PacketCipher cipher(config::Keys{}.packetKey);
  base::FakeClock clock;  // stands still: the budget is never used up
  std::vector<std::int32_t> delivered;
  SessionDriver driver(
      cipher, clock, onlyFrom(kServerA, kHallPort),
      [&](base::TickMs, std::uint32_t, std::uint16_t, std::span<const std::uint8_t> record) {
        delivered.push_back(proto::read<proto::HallKicked>(record)->userId);
      },
      DispatchLimit{0, 10});
  const std::size_t total = SessionDriver::kMaxMessagesPerStep * 3;
  for (std::size_t i = 0; i < total; ++i) {
    const auto wire = cipher.encrypt(proto::build(proto::HallKicked{static_cast<std::int32_t>(i)}));
    ASSERT_TRUE(driver.channel().acceptOnRecvThread(kServerA, kHallPort, wire.data(), wire.size()));
  }
  EXPECT_EQ(driver.step(clock.now()), total);
  ASSERT_EQ(delivered.size(), total);
  for (std::size_t i = 0; i < total; ++i) EXPECT_EQ(delivered[i], static_cast<std::int32_t>(i));
}

}  // namespace
}  // namespace session::test
