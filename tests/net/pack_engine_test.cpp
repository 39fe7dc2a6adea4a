// The fragment engine driven in one process: two engines joined by datagram queues that the
// test pumps, so loss, duplication, reordering and time are exact.
#include "net/pack_engine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <map>
#include <numeric>
#include <string>
#include <vector>

namespace net {
namespace {

constexpr std::uint32_t kIpA = 0x0100007F;  // 127.0.0.1, network order
constexpr std::uint32_t kIpB = 0x0200007F;
constexpr std::uint16_t kPortA = 4000;
constexpr std::uint16_t kPortB = 5000;

struct Datagram {
  std::uint32_t ip;
  std::uint16_t port;
  std::vector<std::uint8_t> bytes;
};

struct Endpoint {
  std::uint32_t ip;
  std::uint16_t port;
  PackEngine engine;
  std::deque<Datagram> out;  // what the engine sent, addressed to `ip`/`port` of the peer
  std::vector<std::vector<std::uint8_t>> delivered;

  Endpoint(std::uint32_t ip_, std::uint16_t port_, PackEngineLimits limits = {})
      : ip(ip_), port(port_), engine(limits) {
    engine.setOutput(
        [this](std::uint32_t to, std::uint16_t toPort, const std::uint8_t* d, std::size_t n) {
          out.push_back({to, toPort, {d, d + n}});
        });
    engine.setOnData([this](std::uint32_t, std::uint16_t, const std::uint8_t* d, std::size_t n) {
      delivered.emplace_back(d, d + n);
    });
  }
};

std::vector<std::uint8_t> pattern(std::size_t n, std::uint8_t seed = 7) {
  std::vector<std::uint8_t> v(n);
  for (std::size_t i = 0; i < n; ++i) v[i] = std::uint8_t(seed + i * 31 + (i >> 8));
  return v;
}

std::uint16_t get16(const std::vector<std::uint8_t>& b, std::size_t o) {
  return std::uint16_t(b[o] | b[o + 1] << 8);
}
std::uint32_t get32(const std::vector<std::uint8_t>& b, std::size_t o) {
  return std::uint32_t(b[o]) | std::uint32_t(b[o + 1]) << 8 | std::uint32_t(b[o + 2]) << 16 |
         std::uint32_t(b[o + 3]) << 24;
}

std::vector<std::uint8_t> fragment(std::uint32_t fragId, std::uint16_t msgNo, std::uint16_t msgLen,
                                   std::uint16_t offset, std::vector<std::uint8_t> data) {
  std::vector<std::uint8_t> f(18 + data.size());
  std::copy(data.begin(), data.end(), f.begin() + 18);
  auto put16 = [&](std::size_t o, std::uint16_t v) {
    f[o] = std::uint8_t(v);
    f[o + 1] = std::uint8_t(v >> 8);
  };
  auto put32 = [&](std::size_t o, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) f[o + i] = std::uint8_t(v >> (8 * i));
  };
  put32(0, kMarker);
  put16(4, kKindFragment);
  put32(6, fragId);
  put16(10, msgNo);
  put16(12, msgLen);
  put16(14, offset);
  put16(16, std::uint16_t(data.size()));
  return f;
}

// Moves every queued datagram of `from` into `to`.
void pump(Endpoint& from, Endpoint& to, base::TickMs now) {
  while (!from.out.empty()) {
    Datagram d = std::move(from.out.front());
    from.out.pop_front();
    to.engine.input(from.ip, from.port, d.bytes.data(), d.bytes.size(), now);
  }
}

class PackEngineTest : public ::testing::Test {
 protected:
  Endpoint a{kIpA, kPortA};
  Endpoint b{kIpB, kPortB};
  base::TickMs now = 1000;

  void send(const std::vector<std::uint8_t>& m) {
    ASSERT_TRUE(a.engine.send(b.ip, b.port, m.data(), m.size(), true, now));
  }
};

struct SizeCase {
  std::size_t len;
  std::size_t fragments;
};

class PackEngineSizes : public PackEngineTest, public ::testing::WithParamInterface<SizeCase> {};

TEST_P(PackEngineSizes, FragmentsAndReassemblesExactly) {
  const auto [len, fragments] = GetParam();
  const auto message = pattern(len);
  send(message);
  ASSERT_EQ(a.out.size(), fragments);
  std::size_t offset = 0;
  for (const auto& d : a.out) {
    EXPECT_EQ(d.ip, kIpB);
    EXPECT_EQ(d.port, kPortB);
    EXPECT_EQ(get32(d.bytes, 0), kMarker);
    EXPECT_EQ(get16(d.bytes, 4), kKindFragment);
    EXPECT_EQ(get16(d.bytes, 10), 1);  // first message number
    EXPECT_EQ(get16(d.bytes, 12), len);
    EXPECT_EQ(get16(d.bytes, 14), offset);
    EXPECT_EQ(d.bytes.size(), 18u + get16(d.bytes, 16));
    EXPECT_LE(get16(d.bytes, 16), 800);
    offset += get16(d.bytes, 16);
  }
  EXPECT_EQ(offset, len);
  EXPECT_EQ(a.engine.pendingCount(), int(fragments));
  pump(a, b, now);
  if (len == 0) {
    EXPECT_TRUE(b.delivered.empty());
  } else {
    ASSERT_EQ(b.delivered.size(), 1u);
    EXPECT_EQ(b.delivered[0], message);
  }
  EXPECT_EQ(b.out.size(), fragments);  // one acknowledgement per fragment
  pump(b, a, now);
  EXPECT_EQ(a.engine.pendingCount(), 0);
  EXPECT_EQ(b.engine.partialCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(Sizes, PackEngineSizes,
                         ::testing::Values(SizeCase{0, 0}, SizeCase{1, 1}, SizeCase{800, 1},
                                           SizeCase{801, 2}, SizeCase{8000, 10},
                                           SizeCase{65535, 82}));

TEST_F(PackEngineTest, MessageTooLongForItsLengthFieldIsRefused) {
  auto m = pattern(65536);
  EXPECT_FALSE(a.engine.send(b.ip, b.port, m.data(), m.size(), true, now));
  EXPECT_TRUE(a.out.empty());
}

TEST_F(PackEngineTest, DuplicateFragmentIsAcknowledgedTwiceAndDeliveredOnce) {
  send(pattern(100));
  Datagram d = a.out.front();
  a.out.push_back(d);
  pump(a, b, now);
  EXPECT_EQ(b.delivered.size(), 1u);
  EXPECT_EQ(b.out.size(), 2u);
  EXPECT_EQ(b.engine.counters().duplicates, 1u);
}

TEST_F(PackEngineTest, FragmentsInAnyOrderCompleteOnce) {
  const auto m = pattern(2500);  // four fragments
  send(m);
  std::reverse(a.out.begin(), a.out.end());
  std::swap(a.out[1], a.out[2]);
  pump(a, b, now);
  ASSERT_EQ(b.delivered.size(), 1u);
  EXPECT_EQ(b.delivered[0], m);
}

TEST_F(PackEngineTest, InterleavedMessagesOfOnePeerAreToldApartByNumber) {
  const auto m1 = pattern(1700, 1), m2 = pattern(1600, 2);
  send(m1);
  send(m2);
  // m1 has 3 fragments (0..2), m2 has 2 (3..4): deliver them interleaved.
  std::vector<std::size_t> order{3, 0, 4, 1, 2};
  std::deque<Datagram> shuffled;
  for (auto i : order) shuffled.push_back(a.out[i]);
  a.out = shuffled;
  pump(a, b, now);
  ASSERT_EQ(b.delivered.size(), 2u);
  EXPECT_EQ(b.delivered[0], m2);
  EXPECT_EQ(b.delivered[1], m1);
}

TEST_F(PackEngineTest, LostAcknowledgementsLeadToResendsThatAreDeliveredOnce) {
  send(pattern(1000));
  pump(a, b, now);
  b.out.clear();  // every acknowledgement lost
  ASSERT_EQ(b.delivered.size(), 1u);
  now += 701;
  a.engine.tick(now);
  ASSERT_EQ(a.out.size(), 2u);
  pump(a, b, now);
  EXPECT_EQ(b.delivered.size(), 1u);
  EXPECT_EQ(b.out.size(), 2u);  // acknowledged again
  pump(b, a, now);
  EXPECT_EQ(a.engine.pendingCount(), 0);
  now += 5000;
  a.engine.tick(now);
  EXPECT_TRUE(a.out.empty());
}

TEST_F(PackEngineTest, WithoutAcknowledgementsFourTransmissionsThenSilence) {
  send(pattern(10));
  ASSERT_EQ(a.out.size(), 1u);
  a.out.clear();
  // Ticks every 500 ms: resends follow after more than 700, 900 and 1100 ms.
  std::vector<base::TickMs> sendTimes;
  for (int i = 1; i <= 20; ++i) {
    a.engine.tick(now + 500 * i);
    if (!a.out.empty()) {
      sendTimes.push_back(500 * i);
      a.out.clear();
    }
  }
  EXPECT_EQ(sendTimes, (std::vector<base::TickMs>{1000, 2000, 3500}));
  EXPECT_EQ(a.engine.pendingCount(), 0);
  EXPECT_EQ(a.engine.counters().resends, 3u);
}

TEST_F(PackEngineTest, AcknowledgementForUnknownFragmentChangesNothing) {
  send(pattern(10));
  std::vector<std::uint8_t> ack{0xFF, 0xFF, 0xFF, 0xFF, 0xE9, 0x03, 99, 0, 0, 0};
  a.engine.input(b.ip, b.port, ack.data(), ack.size(), now);
  EXPECT_EQ(a.engine.pendingCount(), 1);
  ack[6] = 1;        // the real fragment number
  ack.push_back(0);  // but eleven bytes: not an acknowledgement
  a.engine.input(b.ip, b.port, ack.data(), ack.size(), now);
  EXPECT_EQ(a.engine.pendingCount(), 1);
  ack.pop_back();
  a.engine.input(b.ip, b.port, ack.data(), ack.size(), now);
  EXPECT_EQ(a.engine.pendingCount(), 0);
}

TEST_F(PackEngineTest, RawDatagramsPassUnchangedAndUnknownKindsAreDropped) {
  struct Case {
    std::vector<std::uint8_t> bytes;
    bool delivered;
  };
  const std::vector<Case> cases = {
      {{0xFF, 0xFF, 0xFF, 0xFF, 0x01}, true},         // five bytes with the marker: raw
      {{0xFF, 0xFF, 0xFF, 0xFF, 0x01, 0x02}, false},  // marker and unknown kind
      {{'h', 'e', 'l', 'l', 'o', '!', '!'}, true},
      {{}, true},
      {{0xFF, 0xFF, 0xFF, 0xFE, 0xE8, 0x03, 0, 0}, true},  // not quite the marker
  };
  for (const auto& c : cases) {
    b.delivered.clear();
    b.engine.input(a.ip, a.port, c.bytes.data(), c.bytes.size(), now);
    ASSERT_EQ(b.delivered.size(), c.delivered ? 1u : 0u);
    if (c.delivered) {
      EXPECT_EQ(b.delivered[0], c.bytes);
    }
    EXPECT_TRUE(b.out.empty());
  }
  // Unreliable sends are exactly that datagram.
  const auto m = pattern(30);
  a.engine.send(b.ip, b.port, m.data(), m.size(), false, now);
  ASSERT_EQ(a.out.size(), 1u);
  EXPECT_EQ(a.out[0].bytes, m);
  EXPECT_EQ(a.engine.pendingCount(), 0);
}

TEST_F(PackEngineTest, CountersWrapAtTheirLimits) {
  a.engine.setCounters(65529, 2147483645);
  for (int i = 0; i < 3; ++i) send(pattern(900));  // two fragments each
  ASSERT_EQ(a.out.size(), 6u);
  const std::vector<std::uint16_t> msgNos{get16(a.out[0].bytes, 10), get16(a.out[2].bytes, 10),
                                          get16(a.out[4].bytes, 10)};
  EXPECT_EQ(msgNos, (std::vector<std::uint16_t>{65530, 0, 1}));
  std::vector<std::uint32_t> ids;
  for (const auto& d : a.out) ids.push_back(get32(d.bytes, 6));
  EXPECT_EQ(ids, (std::vector<std::uint32_t>{2147483646, 0, 1, 2, 3, 4}));
  pump(a, b, now);
  EXPECT_EQ(b.delivered.size(), 3u);
  pump(b, a, now);
  EXPECT_EQ(a.engine.pendingCount(), 0);
}

TEST_F(PackEngineTest, ResetRestartsCountersAndForgets) {
  send(pattern(2000));
  a.out.pop_back();
  pump(a, b, now);
  EXPECT_EQ(b.engine.partialCount(), 1);
  EXPECT_GT(b.engine.recentKeyCount(), 0);
  a.engine.reset();
  b.engine.reset();
  EXPECT_EQ(a.engine.pendingCount(), 0);
  EXPECT_EQ(b.engine.partialCount(), 0);
  EXPECT_EQ(b.engine.recentKeyCount(), 0);
  b.out.clear();
  send(pattern(5));
  EXPECT_EQ(get32(a.out[0].bytes, 6), 1u);
  EXPECT_EQ(get16(a.out[0].bytes, 10), 1u);
}

TEST_F(PackEngineTest, RemembersAtMost5001KeysOnceTheirSendersAreDone) {
  for (std::uint32_t id = 1; id <= 5001; ++id) {
    auto f = fragment(id, 1, 1, 0, {1});
    b.engine.input(a.ip, a.port, f.data(), f.size(), now);
  }
  EXPECT_EQ(b.engine.recentKeyCount(), 5001);
  auto repeat = fragment(1, 1, 1, 0, {1});
  b.engine.input(a.ip, a.port, repeat.data(), repeat.size(), now);
  EXPECT_EQ(b.delivered.size(), 5001u);  // still remembered
  // Five seconds on, no sender resends any of them: the next key pushes key 1 out.
  now += kRecentKeyHoldMs;
  auto next = fragment(5002, 1, 1, 0, {1});
  b.engine.input(a.ip, a.port, next.data(), next.size(), now);
  b.engine.input(a.ip, a.port, repeat.data(), repeat.size(), now);
  EXPECT_EQ(b.delivered.size(), 5003u);
  EXPECT_EQ(b.engine.recentKeyCount(), 5001);
}

// A busy receiver sees far more than 5001 fragments while a sender still resends: a resent
// fragment must not be taken for a new one.
TEST_F(PackEngineTest, KeysOfABurstAreKeptWhileTheirSendersMayResend) {
  for (std::uint32_t id = 1; id <= 20000; ++id) {
    auto f = fragment(id, 1, 1, 0, {1});
    b.engine.input(a.ip, a.port, f.data(), f.size(), now + id / 10);  // within two seconds
  }
  EXPECT_EQ(b.engine.recentKeyCount(), 20000);
  auto resent = fragment(1, 1, 1, 0, {1});
  b.engine.input(a.ip, a.port, resent.data(), resent.size(), now + 4200);
  EXPECT_EQ(b.delivered.size(), 20000u);
  // Once the burst is old, the memory shrinks back to 5001 keys.
  auto late = fragment(30000, 1, 1, 0, {1});
  b.engine.input(a.ip, a.port, late.data(), late.size(), now + 20000 / 10 + kRecentKeyHoldMs);
  EXPECT_EQ(b.engine.recentKeyCount(), 5001);
}

TEST_F(PackEngineTest, AResentPartWhoseKeyIsForgottenDoesNotCountTwice) {
  const auto m = pattern(1700);
  send(m);
  ASSERT_EQ(a.out.size(), 3u);
  auto first = a.out[0].bytes;
  first[6] = 99;  // same part under a new fragment number, as if its key were forgotten
  b.engine.input(a.ip, a.port, a.out[0].bytes.data(), a.out[0].bytes.size(), now);
  b.engine.input(a.ip, a.port, first.data(), first.size(), now);
  b.engine.input(a.ip, a.port, a.out[2].bytes.data(), a.out[2].bytes.size(), now);
  EXPECT_TRUE(b.delivered.empty());  // 800 + 800 + 100 bytes arrived, but not the middle
  b.engine.input(a.ip, a.port, a.out[1].bytes.data(), a.out[1].bytes.size(), now);
  ASSERT_EQ(b.delivered.size(), 1u);
  EXPECT_EQ(b.delivered[0], m);
}

TEST_F(PackEngineTest, SameFragmentNumberFromAnotherPeerIsNotADuplicate) {
  auto f = fragment(7, 1, 3, 0, {1, 2, 3});
  b.engine.input(kIpA, 1111, f.data(), f.size(), now);
  b.engine.input(kIpA, 2222, f.data(), f.size(), now);
  b.engine.input(kIpA, 1111, f.data(), f.size(), now);
  EXPECT_EQ(b.delivered.size(), 2u);
}

// Fragments that do not fit their message are dropped without acknowledgement; a fragment
// whose message length disagrees with the message it would join is dropped too.
TEST_F(PackEngineTest, FragmentsOutsideTheirMessageAreDropped) {
  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
    bool acknowledged;
  };
  std::vector<Case> cases = {
      {"offset+length past the message", fragment(1, 5, 1000, 900, pattern(200)), false},
      {"offset past the message", fragment(2, 5, 1000, 60000, pattern(10)), false},
      {"length beyond the message", fragment(3, 6, 10, 0, pattern(11)), false},
  };
  auto shortByOne = fragment(4, 7, 100, 0, pattern(50));
  shortByOne.pop_back();
  cases.push_back({"datagram shorter than its fragment length", shortByOne, false});
  auto header = fragment(5, 7, 100, 0, {});
  header.resize(17);
  cases.push_back({"truncated header", header, false});
  for (const auto& c : cases) {
    b.out.clear();
    b.engine.input(a.ip, a.port, c.bytes.data(), c.bytes.size(), now);
    EXPECT_EQ(b.out.size(), c.acknowledged ? 1u : 0u) << c.what;
    EXPECT_EQ(b.engine.partialCount(), 0) << c.what;
  }
  EXPECT_TRUE(b.delivered.empty());

  // First part of a 1000-byte message #9, then a "part" claiming message #9 has 1500 bytes.
  auto first = fragment(10, 9, 1000, 0, pattern(800));
  auto alien = fragment(11, 9, 1500, 800, pattern(700));
  auto rest = fragment(12, 9, 1000, 800, pattern(200));
  b.engine.input(a.ip, a.port, first.data(), first.size(), now);
  b.engine.input(a.ip, a.port, alien.data(), alien.size(), now);
  EXPECT_TRUE(b.delivered.empty());
  EXPECT_EQ(b.engine.partialCount(), 1);
  b.engine.input(a.ip, a.port, rest.data(), rest.size(), now);
  ASSERT_EQ(b.delivered.size(), 1u);
  EXPECT_EQ(b.delivered[0].size(), 1000u);
}

TEST_F(PackEngineTest, PartialMessagesExpireAfterTenMinutes) {
  send(pattern(1600));
  a.out.pop_back();
  pump(a, b, now);
  EXPECT_EQ(b.engine.partialCount(), 1);
  // 59 ticks do no clean-up; the 60th, past ten minutes, does.
  for (int i = 0; i < 59; ++i) b.engine.tick(now + 600001);
  EXPECT_EQ(b.engine.partialCount(), 1);
  b.engine.tick(now + 600000);  // exactly ten minutes is not older
  EXPECT_EQ(b.engine.partialCount(), 1);
  for (int i = 0; i < 60; ++i) b.engine.tick(now + 600001);
  EXPECT_EQ(b.engine.partialCount(), 0);
  EXPECT_EQ(b.engine.partialBytes(), 0u);
}

TEST(PackEngineBounds, ForgedFirstFragmentsFromManyPortsStayWithinBounds) {
  PackEngine engine;
  std::size_t acks = 0;
  engine.setOutput([&](std::uint32_t, std::uint16_t, const std::uint8_t*, std::size_t) { ++acks; });
  const auto data = pattern(800);
  std::size_t maxBytes = 0, maxPerPeer = 0;
  for (std::uint32_t i = 0; i < 100000; ++i) {
    const auto port = static_cast<std::uint16_t>(1000 + i % 1500);
    auto f = fragment(i + 1, std::uint16_t(i / 1500), 65535, 0, data);
    engine.input(kIpA, port, f.data(), f.size(), 1000);
    if (i % 997 == 0) {
      maxBytes = std::max(maxBytes, engine.partialBytes());
      maxPerPeer = std::max(maxPerPeer, engine.partialCountOf(kIpA, port));
    }
  }
  EXPECT_EQ(acks, 100000u);
  EXPECT_LE(maxBytes, kMaxPartialBytes);
  EXPECT_LE(engine.partialBytes(), kMaxPartialBytes);
  EXPECT_LE(engine.partialCount(), int(kMaxPartialBytes / 65535));
  EXPECT_GT(engine.counters().partialsEvicted, 99000u);
  // A genuine message still gets through after the flood.
  std::vector<std::vector<std::uint8_t>> got;
  engine.setOnData([&](std::uint32_t, std::uint16_t, const std::uint8_t* d, std::size_t n) {
    got.emplace_back(d, d + n);
  });
  const auto m = pattern(1200);
  auto f1 = fragment(900001, 3, 1200, 0, {m.begin(), m.begin() + 800});
  auto f2 = fragment(900002, 3, 1200, 800, {m.begin() + 800, m.end()});
  engine.input(kIpB, 9, f1.data(), f1.size(), 1000);
  engine.input(kIpB, 9, f2.data(), f2.size(), 1000);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0], m);
}

TEST(PackEngineBounds, OnePeerKeepsAtMost64PartialsDroppingItsOldest) {
  PackEngine engine;
  std::vector<std::uint16_t> deliveredNos;
  engine.setOnData([&](std::uint32_t, std::uint16_t, const std::uint8_t* d, std::size_t) {
    deliveredNos.push_back(d[0]);
  });
  for (std::uint16_t no = 0; no < 100; ++no) {
    auto f = fragment(no + 1u, no, 2, 0, {std::uint8_t(no)});
    engine.input(kIpA, 77, f.data(), f.size(), 1000);
  }
  EXPECT_EQ(engine.partialCountOf(kIpA, 77), kMaxPartialPerPeer);
  // 36 (the oldest kept) and 99 complete; 35 (among those dropped) cannot.
  for (std::uint16_t no : {36, 99, 35}) {
    auto f = fragment(1000u + no, no, 2, 1, {0});
    engine.input(kIpA, 77, f.data(), f.size(), 1000);
  }
  EXPECT_EQ(deliveredNos, (std::vector<std::uint16_t>{36, 99}));
}

TEST(PackEngineBounds, TotalBoundDropsTheOldestPartialOfAnyPeer) {
  PackEngine engine(PackEngineLimits{64, 3000});
  for (std::uint16_t peer = 1; peer <= 4; ++peer) {
    auto f = fragment(peer, 1, 1000, 0, pattern(10));
    engine.input(kIpA, peer, f.data(), f.size(), 1000);
  }
  EXPECT_EQ(engine.partialBytes(), 3000u);
  EXPECT_EQ(engine.partialCountOf(kIpA, 1), 0u);
  EXPECT_EQ(engine.partialCountOf(kIpA, 4), 1u);
}

TEST(PackEngineBounds, PeerKeyMixesAddressAndPort) {
  EXPECT_EQ(PackEngine::peerKey(0, 0), 0x0000FFFFu);
  EXPECT_EQ(PackEngine::peerKey(0x0100007F, 0x1234), 0x0100007Fu ^ 0x1234EDCBu);
}

}  // namespace
}  // namespace net
