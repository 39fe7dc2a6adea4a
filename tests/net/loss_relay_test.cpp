// 2,000 messages of mixed sizes through a relay that loses 10% and duplicates 5% of the
// datagrams in both directions and reorders some: no message may arrive twice or changed.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <random>
#include <thread>

#include "loopback.h"
#include "lossy_relay.h"
#include "net/pack_udp.h"

namespace net {
namespace {

using namespace net::testing;

// A message carries its number and a checksum of its body, so corruption shows.
std::vector<std::uint8_t> makeMessage(std::uint32_t seq, std::size_t size) {
  std::vector<std::uint8_t> m(std::max<std::size_t>(size, 8));
  std::uint32_t sum = 2166136261u;
  for (std::size_t i = 8; i < m.size(); ++i) {
    m[i] = std::uint8_t(seq * 131 + i * 7);
    sum = (sum ^ m[i]) * 16777619u;
  }
  for (int i = 0; i < 4; ++i) {
    m[std::size_t(i)] = std::uint8_t(seq >> (8 * i));
    m[std::size_t(4 + i)] = std::uint8_t(sum >> (8 * i));
  }
  return m;
}

TEST(LossRelay, NoMessageIsDeliveredTwiceOrCorrupted) {
  constexpr std::uint32_t kMessages = 2000;
  base::FakeClock clock;
  PackUdp a{clock}, b{clock};
  Collector got;
  b.setOnDataOnRecvThread([&](auto ip, auto port, auto d, auto n) { got.add(ip, port, d, n); });
  a.setActive(true);
  b.setActive(true);
  LossyRelay relay(b.boundPort(), RelayOdds{}, 20240611, 4);

  std::mt19937 rng(7);
  const std::vector<std::size_t> sizes{8, 100, 799, 800, 801, 1600, 3000, 8000, 20000};
  std::map<std::uint32_t, std::vector<std::uint8_t>> sent;
  for (std::uint32_t seq = 0; seq < kMessages; ++seq) {
    std::size_t size = sizes[rng() % sizes.size()];
    if (size == 8) size = 8 + rng() % 200;
    sent[seq] = makeMessage(seq, size);
    a.sendData(kLoopback, relay.portForA(), sent[seq].data(), sent[seq].size(), true);
    if (seq % 10 == 9) {
      // The owner's 500 ms timer, run faster than real time once the link is quiet.
      relay.waitQuiet();
      clock.advance(500);
      a.tick(clock.now());
      b.tick(clock.now());
    }
  }
  for (int i = 0; i < 12; ++i) {  // long enough for every fourth transmission
    relay.waitQuiet();
    clock.advance(500);
    a.tick(clock.now());
    b.tick(clock.now());
  }
  relay.waitQuiet();

  std::map<std::uint32_t, int> seen;
  int corrupted = 0, duplicates = 0;
  for (const auto& d : got.snapshot()) {
    ASSERT_GE(d.data.size(), 8u);
    std::uint32_t seq = get32(d.data, 0);
    auto it = sent.find(seq);
    if (it == sent.end() || it->second != d.data) {
      ++corrupted;
      continue;
    }
    if (++seen[seq] > 1) ++duplicates;
  }
  std::printf(
      "loss relay: delivered %zu of %u (%.1f%%), duplicates %d, corrupted %d; relay "
      "dropped %llu, duplicated %llu, reordered %llu datagrams\n",
      seen.size(), kMessages, 100.0 * double(seen.size()) / kMessages, duplicates, corrupted,
      (unsigned long long)relay.dropped(), (unsigned long long)relay.duplicated(),
      (unsigned long long)relay.held());
  EXPECT_EQ(duplicates, 0);
  EXPECT_EQ(corrupted, 0);
  EXPECT_GT(relay.dropped(), 0u);
  EXPECT_GT(relay.duplicated(), 0u);
  // Four transmissions make a lost message rare; far fewer would mean resending is broken.
  EXPECT_GE(seen.size(), kMessages * 9 / 10);
}

}  // namespace
}  // namespace net
