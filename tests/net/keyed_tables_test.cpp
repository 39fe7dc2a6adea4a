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

}  // namespace
}  // namespace net
