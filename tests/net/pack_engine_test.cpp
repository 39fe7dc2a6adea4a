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

// A second host sending new single-fragment messages as fast as it can fills the key
// memory to its cap within a second; the keys it pushes out must be its own, or a peer's
// message resent within its resend time would be delivered twice.
TEST_F(PackEngineTest, AFloodOfNewKeysFromAnotherHostNeverForgetsAPeersKeys) {
  for (std::uint32_t id = 1; id <= 100; ++id) {
    auto f = fragment(id, std::uint16_t(id), 1, 0, {std::uint8_t(id)});
    b.engine.input(a.ip, a.port, f.data(), f.size(), now);
  }
  const std::uint32_t flooder = kIpA + 0x01000000;  // the next address up
  for (std::uint32_t id = 1; id <= 3 * kRecentKeyCap; ++id) {
    auto f = fragment(id, 1, 1, 0, {9});
    b.engine.input(flooder, 6000, f.data(), f.size(), now + id / 200);  // within 1 s
  }
  EXPECT_EQ(b.engine.recentKeyCount(), int(kRecentKeyCap));
  EXPECT_EQ(b.delivered.size(), 100 + 3 * kRecentKeyCap);
  a.out.clear();
  b.out.clear();
  // Every message of the peer comes again, as after lost acknowledgements: each is
  // acknowledged again and none is delivered twice.
  for (std::uint32_t id = 1; id <= 100; ++id) {
    auto f = fragment(id, std::uint16_t(id), 1, 0, {std::uint8_t(id)});
    b.engine.input(a.ip, a.port, f.data(), f.size(), now + 2000);
  }
  EXPECT_EQ(b.delivered.size(), 100 + 3 * kRecentKeyCap);
  EXPECT_EQ(b.out.size(), 100u);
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
  // One host: its quota of messages is kept and acknowledged; the rest is refused without
  // an acknowledgement, so a genuine sender would send it again.
  EXPECT_EQ(acks, kMaxPartialPerHost);
  EXPECT_LE(maxBytes, kMaxPartialBytes);
  EXPECT_LE(maxPerPeer, kMaxPartialPerHost);
  EXPECT_LE(engine.partialBytes(), kMaxPartialBytes);
  EXPECT_LE(engine.partialCount(), int(kMaxPartialBytes / 65535));
  EXPECT_EQ(engine.counters().partialsRefused, 100000u - kMaxPartialPerHost);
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

// A host at its quota of 64 messages is refused further ones, unacknowledged, while its
// messages may still be finished; room made by finishing one lets a resend in, and a
// message nothing was added to for five seconds gives way.
TEST(PackEngineBounds, OneHostHoldsAtMost64PartialsAndRefusesMoreWhileTheyLive) {
  PackEngine engine;
  std::vector<std::uint16_t> deliveredNos;
  std::vector<std::uint32_t> acked;
  engine.setOutput([&](std::uint32_t, std::uint16_t, const std::uint8_t* d, std::size_t n) {
    if (n == kAckBytes) acked.push_back(get32({d, d + n}, 6));
  });
  engine.setOnData([&](std::uint32_t, std::uint16_t, const std::uint8_t* d, std::size_t) {
    deliveredNos.push_back(d[0]);
  });
  auto firstPart = [](std::uint16_t no) { return fragment(no + 1u, no, 2, 0, {std::uint8_t(no)}); };
  auto secondPart = [](std::uint16_t no) { return fragment(1000u + no, no, 2, 1, {0}); };
  auto input = [&](const std::vector<std::uint8_t>& f, base::TickMs at, std::uint16_t port = 77) {
    engine.input(kIpA, port, f.data(), f.size(), at);
  };
  for (std::uint16_t no = 0; no < 100; ++no) input(firstPart(no), 1000);
  EXPECT_EQ(engine.partialCountOf(kIpA, 77), kMaxPartialPerHost);
  EXPECT_EQ(acked.size(), kMaxPartialPerHost);
  EXPECT_EQ(engine.counters().partialsRefused, 100u - kMaxPartialPerHost);
  // Another port of the same host shares the quota.
  input(firstPart(200), 1000, 78);
  EXPECT_EQ(engine.partialCountOf(kIpA, 78), 0u);

  input(secondPart(36), 1100);  // finishes 36, which makes room
  input(firstPart(99), 1200);   // 99's resend now gets in
  input(secondPart(99), 1200);
  EXPECT_EQ(deliveredNos, (std::vector<std::uint16_t>{36, 99}));
  EXPECT_EQ(acked.back(), 1099u);

  input(firstPart(100), 1300);  // the host is full again
  input(firstPart(101), 1000 + kPartialStaleMs - 1);
  EXPECT_EQ(engine.partialCountOf(kIpA, 77), kMaxPartialPerHost);
  EXPECT_EQ(engine.counters().partialsEvicted, 0u);
  // Five seconds after message 0 was last added to, its sender has given up: it goes.
  input(firstPart(101), 1000 + kPartialStaleMs);
  EXPECT_EQ(engine.counters().partialsEvicted, 1u);
  input(secondPart(101), 1000 + kPartialStaleMs);
  input(secondPart(0), 1000 + kPartialStaleMs);
  EXPECT_EQ(deliveredNos, (std::vector<std::uint16_t>{36, 99, 101}));
}

// Reassembly takes memory as parts arrive: a first part costs one 800-byte piece whatever
// length it declares, and the total bound is reached only by parts actually received.
TEST(PackEngineBounds, MemoryIsTakenAsPartsArriveNotForTheDeclaredLength) {
  PackEngine engine;
  auto first = fragment(1, 1, 65535, 0, pattern(800));
  engine.input(kIpA, 77, first.data(), first.size(), 1000);
  EXPECT_EQ(engine.partialBytes(), 800u);
  auto tiny = fragment(2, 2, 65535, 64000, pattern(10));
  engine.input(kIpA, 77, tiny.data(), tiny.size(), 1000);
  EXPECT_EQ(engine.partialBytes(), 1600u);
  auto second = fragment(3, 1, 65535, 800, pattern(800));
  engine.input(kIpA, 77, second.data(), second.size(), 1000);
  EXPECT_EQ(engine.partialBytes(), 2400u);
  EXPECT_EQ(engine.partialCount(), 2);
}

// A host's ports share one byte quota: one host cycling through ports is refused once its
// quota is full, and another host is not touched.
TEST(PackEngineBounds, QuotasArePerHostAndAHostPaysForItself) {
  PackEngine engine(PackEngineLimits{64, 4 * 800, 3 * 800});
  auto other = fragment(99, 1, 1000, 0, pattern(10));
  engine.input(kIpB, 1, other.data(), other.size(), 1000);
  for (std::uint16_t port = 1; port <= 4; ++port) {
    auto f = fragment(port, 1, 1000, 0, pattern(10));
    engine.input(kIpA, port, f.data(), f.size(), 1000);
  }
  EXPECT_EQ(engine.partialBytes(), 3200u);
  EXPECT_EQ(engine.partialCountOf(kIpA, 1), 1u);
  EXPECT_EQ(engine.partialCountOf(kIpA, 4), 0u);
  EXPECT_EQ(engine.partialCountOfHost(kIpA), 3u);
  EXPECT_EQ(engine.partialCountOfHost(kIpB), 1u);
  EXPECT_EQ(engine.counters().partialsRefused, 1u);
  EXPECT_EQ(engine.counters().partialsEvicted, 0u);
}

// Many hosts together reach the total: the heaviest host gives way, not the oldest message.
TEST(PackEngineBounds, AtTheTotalTheHeaviestHostGivesWay) {
  constexpr std::uint32_t kIpC = 0x0300007F;
  PackEngine engine(PackEngineLimits{64, 8 * 800, 6 * 800});
  auto early = fragment(1, 1, 3000, 0, pattern(800));  // host B's message, opened first
  engine.input(kIpB, 9, early.data(), early.size(), 1000);
  for (std::uint16_t no = 1; no <= 6; ++no) {
    auto f = fragment(100u + no, no, 3000, 0, pattern(800));
    engine.input(kIpC, 9, f.data(), f.size(), 1000);
  }
  EXPECT_EQ(engine.partialBytes(), 7u * 800);
  auto more = fragment(2, 2, 3000, 0, pattern(800));
  engine.input(kIpB, 9, more.data(), more.size(), 1000);
  auto evenMore = fragment(3, 3, 3000, 0, pattern(800));
  engine.input(kIpB, 9, evenMore.data(), evenMore.size(), 1000);
  EXPECT_EQ(engine.partialBytes(), 8u * 800);
  EXPECT_EQ(engine.partialCountOfHost(kIpB), 3u);  // its oldest is still there
  EXPECT_EQ(engine.partialCountOfHost(kIpC), 5u);
}

// Chosen fragment numbers and message numbers from one host, from every port, at any
// rate, leave a large message of another host whole.
TEST(PackEngineBounds, AFloodFromOneHostNeverEvictsAnotherHostsMessage) {
  constexpr std::uint32_t kFlooder = 0x0200007F;  // 127.0.0.2
  constexpr std::uint32_t kPeer = 0x0300007F;     // 127.0.0.3
  PackEngine engine;
  std::vector<std::vector<std::uint8_t>> got;
  std::vector<std::pair<std::uint32_t, std::uint16_t>> from;
  engine.setOnData([&](std::uint32_t ip, std::uint16_t port, const std::uint8_t* d, std::size_t n) {
    got.emplace_back(d, d + n);
    from.emplace_back(ip, port);
  });
  const auto message = pattern(60000, 5);
  auto part = [&](std::size_t i) {
    const std::size_t at = i * 800, n = std::min<std::size_t>(800, message.size() - at);
    return fragment(
        std::uint32_t(7000 + i), 42, std::uint16_t(message.size()), std::uint16_t(at),
        {message.begin() + std::ptrdiff_t(at), message.begin() + std::ptrdiff_t(at + n)});
  };
  const std::size_t parts = (message.size() + 799) / 800;
  for (std::size_t i = 0; i + 1 < parts; ++i) {
    auto f = part(i);
    engine.input(kPeer, 5555, f.data(), f.size(), 1000);
  }
  const auto data = pattern(800);
  for (std::uint32_t i = 0; i < 200000; ++i) {
    // Empty and first parts, the victim's own message number among them.
    auto f = i % 3 == 0 ? fragment(7000 + i % parts, 42, 60000, 0, {})
                        : fragment(i, std::uint16_t(i), 65535, 0, data);
    engine.input(kFlooder, std::uint16_t(1 + i % 60000), f.data(), f.size(), 1000 + i / 100);
  }
  EXPECT_LE(engine.partialCountOfHost(kFlooder), kMaxPartialPerHost);
  EXPECT_LE(engine.partialBytes(), kMaxPartialBytes);
  EXPECT_EQ(engine.partialCountOfHost(kPeer), 1u);
  auto last = part(parts - 1);
  engine.input(kPeer, 5555, last.data(), last.size(), 3000);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0], message);
  EXPECT_EQ(from[0], std::make_pair(kPeer, std::uint16_t(5555)));
}

// A partial message belongs to the exact address, port and number that opened it.
TEST(PackEngineSplicing, PartsOfAnotherSenderWithTheSameNumberNeverJoin) {
  PackEngine engine;
  std::vector<std::vector<std::uint8_t>> got;
  std::vector<std::pair<std::uint32_t, std::uint16_t>> from;
  engine.setOnData([&](std::uint32_t ip, std::uint16_t port, const std::uint8_t* d, std::size_t n) {
    got.emplace_back(d, d + n);
    from.emplace_back(ip, port);
  });
  const auto real = pattern(1200, 1), forged = pattern(1200, 2);
  auto head = fragment(1, 9, 1200, 0, {real.begin(), real.begin() + 800});
  engine.input(kIpA, 4000, head.data(), head.size(), 1000);
  struct Sender {
    std::uint32_t ip;
    std::uint16_t port;
  };
  // A key mixing address and port into 32 bits lets a chosen address and port meet the
  // victim's: such a sender must not join either.
  auto mixed = [](std::uint32_t ip, std::uint16_t port) {
    return ip ^ ((std::uint32_t(port) << 16) | (~std::uint32_t(port) & 0xFFFFu));
  };
  const std::uint32_t sameMix = mixed(kIpA, 4000) ^ mixed(0, 4001);
  ASSERT_EQ(mixed(sameMix, 4001), mixed(kIpA, 4000));
  for (Sender s : {Sender{kIpA, 4001}, Sender{kIpB, 4000}, Sender{kIpA ^ 0x01000000u, 4000},
                   Sender{sameMix, 4001}}) {
    auto tail = fragment(2, 9, 1200, 800, {forged.begin() + 800, forged.end()});
    engine.input(s.ip, s.port, tail.data(), tail.size(), 1000);
  }
  EXPECT_TRUE(got.empty());
  EXPECT_EQ(engine.partialCountOf(kIpA, 4000), 1u);
  auto tail = fragment(2, 9, 1200, 800, {real.begin() + 800, real.end()});
  engine.input(kIpA, 4000, tail.data(), tail.size(), 1000);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0], real);
  EXPECT_EQ(from[0], std::make_pair(kIpA, std::uint16_t(4000)));
}

// Only the address and port a fragment was sent to can acknowledge it.
TEST_F(PackEngineTest, AcknowledgementFromAnotherAddressIsIgnoredAndTheFragmentResent) {
  send(pattern(10));
  a.out.clear();
  std::vector<std::uint8_t> ack{0xFF, 0xFF, 0xFF, 0xFF, 0xE9, 0x03, 1, 0, 0, 0};
  a.engine.input(b.ip, std::uint16_t(b.port + 1), ack.data(), ack.size(), now);
  a.engine.input(b.ip ^ 0x01000000u, b.port, ack.data(), ack.size(), now);
  EXPECT_EQ(a.engine.pendingCount(), 1);
  EXPECT_EQ(a.engine.counters().forgedAcks, 2u);
  a.engine.tick(now + 1000);
  ASSERT_EQ(a.out.size(), 1u);
  EXPECT_EQ(a.out[0].ip, b.ip);
  EXPECT_EQ(a.out[0].port, b.port);
  a.engine.input(b.ip, b.port, ack.data(), ack.size(), now + 1000);
  EXPECT_EQ(a.engine.pendingCount(), 0);
}

// A batch read mixes acknowledgements, a peer's fragments and raw datagrams: taken in
// together, each does what it would alone, forged acknowledgements included, and a data
// handler that answers at once may send in the middle of the batch.
TEST_F(PackEngineTest, ADatagramBatchIsTakenInAsEachDatagramAlone) {
  send(pattern(2000));  // three fragments
  send(pattern(10));
  std::vector<std::vector<std::uint8_t>> acks;
  for (std::uint32_t id = 1; id <= 4; ++id)
    acks.push_back({0xFF, 0xFF, 0xFF, 0xFF, 0xE9, 0x03, std::uint8_t(id), 0, 0, 0});
  const auto reply = pattern(1500, 3);
  const auto firstPart = fragment(1, 1, 1500, 0, {reply.begin(), reply.begin() + 800});
  const auto lastPart = fragment(2, 1, 1500, 800, {reply.begin() + 800, reply.end()});
  const std::vector<std::uint8_t> raw{1, 2, 3};
  a.engine.setOnData([&](std::uint32_t, std::uint16_t, const std::uint8_t* d, std::size_t n) {
    a.delivered.emplace_back(d, d + n);
    if (n == reply.size()) send(pattern(5));
  });
  struct Item {
    std::uint32_t ip;
    const std::vector<std::uint8_t>& bytes;
  };
  const Item batch[] = {{b.ip, acks[0]},          {b.ip, acks[1]},   {b.ip, firstPart},
                        {b.ip ^ 0x01000000u, acks[2]}, {b.ip, acks[2]}, {b.ip, lastPart},
                        {b.ip, acks[3]},          {b.ip, raw}};
  std::vector<InboundDatagram> items;
  for (const Item& i : batch) items.push_back({i.ip, b.port, i.bytes.data(), i.bytes.size()});
  a.out.clear();
  a.engine.input(items.data(), items.size(), now);

  ASSERT_EQ(a.delivered.size(), 2u);
  EXPECT_EQ(a.delivered[0], reply);
  EXPECT_EQ(a.delivered[1], raw);
  EXPECT_EQ(a.engine.counters().forgedAcks, 1u);
  // Every fragment of ours acknowledged; only the answer sent in the batch is pending.
  EXPECT_EQ(a.engine.pendingCount(), 1);
  // Two acknowledgements for the peer's parts, then the answer.
  ASSERT_EQ(a.out.size(), 3u);
  EXPECT_EQ(get16(a.out[0].bytes, 4), kKindAck);
  EXPECT_EQ(get16(a.out[1].bytes, 4), kKindAck);
  EXPECT_EQ(get16(a.out[2].bytes, 4), kKindFragment);
}

// The owner reads its clock, then a receive thread stamps a fragment a moment later: the
// stamp is a few milliseconds "after" now, which an unsigned difference would take for
// 49 days ago.
TEST_F(PackEngineTest, StampsJustAfterTheOwnersClockReadingAreYoungNotAncient) {
  const base::TickMs ownerNow = 5000;
  auto first = fragment(1, 1, 1600, 0, pattern(800));
  b.engine.input(a.ip, a.port, first.data(), first.size(), ownerNow + 3);
  for (int i = 0; i < 2 * kExpiryEveryTicks; ++i) b.engine.tick(ownerNow);
  EXPECT_EQ(b.engine.partialCount(), 1);
  EXPECT_EQ(b.engine.counters().partialsExpired, 0u);

  // The same for a fragment sent from another thread just after the timer read the clock.
  ASSERT_TRUE(a.engine.send(b.ip, b.port, pattern(10).data(), 10, true, ownerNow + 3));
  a.out.clear();
  a.engine.tick(ownerNow);
  EXPECT_TRUE(a.out.empty());
  EXPECT_EQ(a.engine.counters().resends, 0u);
}

}  // namespace
}  // namespace net
