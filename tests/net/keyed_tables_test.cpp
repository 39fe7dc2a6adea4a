// The keyed hash and the fragment-key memory placed by it.
#include <gtest/gtest.h>

#include <deque>
#include <random>
#include <set>
#include <tuple>

#include "net/keyed_hash.h"
#include "net/recent_fragment_keys.h"
#include "net/wire.h"

namespace net {
namespace {

// The published SipHash-2-4 vectors: key 00 01 .. 0f, message 00 01 .. (n-1).
TEST(KeyedHash, SipHash24MatchesThePublishedVectors) {
  const SipKey key{0x0706050403020100ull, 0x0f0e0d0c0b0a0908ull};
  std::uint8_t message[16];
  for (int i = 0; i < 16; ++i) message[i] = std::uint8_t(i);
  struct Case {
    std::size_t len;
    std::uint64_t expect;
  };
  for (const Case& c : {Case{0, 0x726fdb47dd0e0e31ull}, Case{1, 0x74f839c593dc67fdull},
                        Case{8, 0x93f5f5799a932462ull}, Case{15, 0xa129ca6149be45e5ull}})
    EXPECT_EQ(sipHash(key, message, c.len, 2, 4), c.expect) << c.len;
}

TEST(KeyedHash, TheProcessKeyIsDrawnAndChangesThePlacement) {
  const SipKey& key = processHashKey();
  EXPECT_TRUE(key.k0 != 0 || key.k1 != 0);
  EXPECT_EQ(&key, &processHashKey());  // one key for the process
  const std::uint32_t value = 0x0200007F;
  EXPECT_EQ(keyedHash(&value, 4), sipHash13(key, &value, 4));
  EXPECT_NE(sipHash13(SipKey{1, 2}, &value, 4), sipHash13(SipKey{1, 3}, &value, 4));
}

// Against a plain model, through a long run of keys remembered and forgotten (forgetting
// moves entries inside the table, which is where an open-addressed table goes wrong).
TEST(RecentFragmentKeys, AgreesWithAModelThroughManyRemembersAndForgets) {
  RecentFragmentKeys keys;
  using Key = std::tuple<std::uint32_t, std::uint16_t, std::uint32_t>;
  std::set<Key> model;
  std::deque<Key> order;
  std::mt19937 rng(5);
  base::TickMs now = 1000;
  for (int i = 0; i < 300000; ++i) {
    // Few addresses and ports, ids from a narrow range: many repeats and near neighbours.
    const Key k{0x0100007Fu + (rng() % 3 << 24), std::uint16_t(4000 + rng() % 3), rng() % 90000};
    now += rng() % 3;
    const bool fresh = keys.remember(std::get<0>(k), std::get<1>(k), std::get<2>(k), now);
    ASSERT_EQ(fresh, model.count(k) == 0) << i;
    if (fresh) {
      order.push_back(k);
      model.insert(k);
    }
    while (model.size() > keys.count()) {
      model.erase(order.front());
      order.pop_front();
    }
    ASSERT_EQ(model.size(), keys.count());
  }
  for (const Key& k : model)
    ASSERT_TRUE(keys.contains(std::get<0>(k), std::get<1>(k), std::get<2>(k)));
  EXPECT_LE(keys.count(), kRecentKeyCap);
  EXPECT_LE(keys.count() * 2, keys.tableSlots());
}

// Fragment numbers that all land in one bucket of an unkeyed table cost no more than any
// others: the table has no chains, and its probes stay short at any fill.
TEST(RecentFragmentKeys, ChosenIdsFillTheCapAndStillForgetInOrder) {
  RecentFragmentKeys keys;
  const base::TickMs now = 1000;
  for (std::uint32_t i = 0; i < 2 * kRecentKeyCap; ++i)
    ASSERT_TRUE(keys.remember(0x0200007F, 9, i << 8, now));  // same low byte throughout
  EXPECT_EQ(keys.count(), kRecentKeyCap);
  EXPECT_FALSE(keys.contains(0x0200007F, 9, (kRecentKeyCap - 1) << 8));
  EXPECT_TRUE(keys.contains(0x0200007F, 9, std::uint32_t(kRecentKeyCap) << 8));
  EXPECT_TRUE(keys.contains(0x0200007F, 9, std::uint32_t(2 * kRecentKeyCap - 1) << 8));
  keys.clear();
  EXPECT_EQ(keys.count(), 0u);
  EXPECT_TRUE(keys.remember(0x0200007F, 9, std::uint32_t(2 * kRecentKeyCap - 1) << 8, now));
}

// At the cap the host holding the most keys gives way: a flooding host ends up forgetting
// its own keys, and takes from a heavier host only until it holds as many as that one.
TEST(RecentFragmentKeys, AtTheCapTheHostHoldingTheMostForgetsItsOldest) {
  struct Case {
    const char* what;
    std::uint32_t peerKeys;
    std::size_t peerKeepsAtLeast;
  };
  const std::uint32_t peer = 0x0100007F, flooder = 0x0200007F;
  for (const Case& c : {Case{"a light peer keeps every key", 1000, 1000},
                        Case{"a heavy peer keeps half the memory", 50000, kRecentKeyCap / 2 - 1}}) {
    RecentFragmentKeys keys;
    const base::TickMs now = 1000;  // all within the hold time: only the cap forgets
    for (std::uint32_t id = 0; id < c.peerKeys; ++id)
      ASSERT_TRUE(keys.remember(peer, 4000, id, now)) << c.what;
    for (std::uint32_t id = 0; id < 3 * kRecentKeyCap; ++id)
      ASSERT_TRUE(keys.remember(flooder, 5000, id, now)) << c.what;
    EXPECT_EQ(keys.count(), kRecentKeyCap) << c.what;
    EXPECT_GE(keys.countOfHost(peer), c.peerKeepsAtLeast) << c.what;
    EXPECT_EQ(keys.countOfHost(peer) + keys.countOfHost(flooder), kRecentKeyCap) << c.what;
    // The peer forgets oldest first; its newest key is always still there.
    EXPECT_TRUE(keys.contains(peer, 4000, c.peerKeys - 1)) << c.what;
    // The flooder's newest keys are held, its oldest gone.
    EXPECT_TRUE(keys.contains(flooder, 5000, 3 * kRecentKeyCap - 1)) << c.what;
    EXPECT_FALSE(keys.contains(flooder, 5000, 0)) << c.what;
    // Once everything is old, the memory shrinks back to 5001 keys as before.
    EXPECT_TRUE(keys.remember(peer, 4000, 0xFFFFFF, now + kRecentKeyHoldMs));
    EXPECT_EQ(keys.count(), kRecentKeyLimit + 1) << c.what;
  }
}

}  // namespace
}  // namespace net
