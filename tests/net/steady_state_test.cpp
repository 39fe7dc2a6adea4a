// Once two endpoints have warmed up (the receiver remembers its working set of fragment
// keys, the pools and tables hold what the traffic needs), further messages touch the heap
// no more: every heap allocation of this program is counted while the engines run.
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "counting_new.h"
#include "net/pack_engine.h"

namespace net {
namespace {

constexpr std::uint32_t kIpA = 0x0100007F;
constexpr std::uint32_t kIpB = 0x0200007F;
constexpr std::uint16_t kPortA = 4000;
constexpr std::uint16_t kPortB = 5000;

// Datagrams waiting to be handed to the other engine, in storage made up front so that
// moving them costs no allocation of the test's own.
class Link {
 public:
  static constexpr std::size_t kSlots = 1024;

  void push(const std::uint8_t* d, std::size_t n) {
    ASSERT_LT(count_, kSlots) << "link overflow";
    ASSERT_LE(n, kFragmentHeaderBytes + kFragmentDataBytes);
    Slot& s = slots_[count_++];
    s.len = n;
    std::memcpy(s.bytes.data(), d, n);
  }

  // Hands every queued datagram to `to`, newest first when `reversed`.
  void pump(PackEngine& to, std::uint32_t ip, std::uint16_t port, base::TickMs now, bool reversed) {
    for (std::size_t k = 0; k < count_; ++k) {
      const Slot& slot = slots_[reversed ? count_ - 1 - k : k];
      to.input(ip, port, slot.bytes.data(), slot.len, now);
    }
    count_ = 0;
  }

  std::size_t count() const { return count_; }

 private:
  struct Slot {
    std::size_t len = 0;
    std::array<std::uint8_t, kFragmentHeaderBytes + kFragmentDataBytes> bytes{};
  };
  std::unique_ptr<Slot[]> slots_ = std::make_unique<Slot[]>(kSlots);
  std::size_t count_ = 0;
};

struct SteadyCase {
  const char* name;
  std::vector<std::size_t> sizes;  // sent in turn
  std::size_t messagesPerTick;
  bool reversed;
};

class SteadyState : public ::testing::TestWithParam<SteadyCase> {};

TEST_P(SteadyState, WarmEndpointsAllocateNothing) {
  const SteadyCase& c = GetParam();
  PackEngine a, b;
  Link toB, toA;
  a.setOutput(
      [&](std::uint32_t, std::uint16_t, const std::uint8_t* d, std::size_t n) { toB.push(d, n); });
  b.setOutput(
      [&](std::uint32_t, std::uint16_t, const std::uint8_t* d, std::size_t n) { toA.push(d, n); });
  std::vector<std::vector<std::uint8_t>> messages;
  for (std::size_t size : c.sizes) {
    std::vector<std::uint8_t> m(size);
    for (std::size_t i = 0; i < size; ++i) m[i] = std::uint8_t(i * 7 + size);
    messages.push_back(std::move(m));
  }
  std::size_t delivered = 0, intact = 0;
  b.setOnData([&](std::uint32_t, std::uint16_t, const std::uint8_t* d, std::size_t n) {
    ++delivered;
    for (const auto& m : messages)
      if (m.size() == n && std::memcmp(m.data(), d, n) == 0) {
        ++intact;
        break;
      }
  });

  base::TickMs now = 1000;
  std::size_t next = 0;
  // One step of the owner: a tick's worth of messages, the datagrams exchanged, the timer.
  auto step = [&](std::size_t count) {
    for (std::size_t i = 0; i < count; ++i, ++next) {
      const auto& m = messages[next % messages.size()];
      a.send(kIpB, kPortB, m.data(), m.size(), true, now);
    }
    while (toB.count() || toA.count()) {
      toB.pump(b, kIpA, kPortA, now, c.reversed);
      toA.pump(a, kIpB, kPortB, now, c.reversed);
    }
    now += kTimerIntervalMs;
    a.tick(now);
    b.tick(now);
  };

  // Keys stay remembered for five seconds: forty seconds of traffic fill the memory to
  // its working size, and quiet steps after it let every lost part have its resends.
  auto drain = [&] {
    for (int i = 0; i < 8; ++i) step(0);
  };
  for (int i = 0; i < 80; ++i) step(c.messagesPerTick);
  const int keysWarm = b.recentKeyCount();
  ASSERT_GT(keysWarm, int(kRecentKeyLimit));
  drain();
  const std::size_t deliveredWarm = delivered;

  const std::uint64_t allocationsBefore = testing::heapAllocations();
  for (int i = 0; i < 120; ++i) step(c.messagesPerTick);
  const int keysAfter = b.recentKeyCount();
  drain();
  const std::uint64_t allocations = testing::heapAllocations() - allocationsBefore;

  EXPECT_EQ(allocations, 0u);
  // Every message arrived, so no partial message was left holding a buffer of its own.
  EXPECT_EQ(delivered - deliveredWarm, 120 * c.messagesPerTick);
  EXPECT_EQ(b.partialCount(), 0);
  EXPECT_EQ(intact, delivered);
  // The memory stayed at its working size rather than being trimmed to dodge the heap.
  EXPECT_GE(keysAfter, keysWarm * 9 / 10);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SteadyState,
    ::testing::Values(SteadyCase{"SingleFragment", {100, 800, 3}, 700, false},
                      SteadyCase{"TwoFragments", {801}, 300, false},
                      SteadyCase{"LargeMessages", {65535, 8000}, 16, false},
                      SteadyCase{"MixedSizesNewestFirst", {100, 801, 8000, 65535, 1600}, 30, true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace net
