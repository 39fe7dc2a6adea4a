// Token buckets on a fake clock: burst, refill, the part of an interval already waited, and
// the wrap of the 32-bit tick.

#include "base/token_bucket.h"

#include <gtest/gtest.h>

namespace base {
namespace {

int takeAll(TokenBucket& bucket, const BucketRule& rule, TickMs now) {
  int taken = 0;
  while (taken < 1000 && bucket.take(rule, now)) ++taken;
  return taken;
}

TEST(TokenBucket, BurstThenOneTokenPerInterval) {
  struct Case {
    TickMs start;  // near the wrap of the 32-bit tick too
  };
  for (Case c : {Case{1000}, Case{0xFFFFFF00u}}) {
    const BucketRule rule{3, 1000};
    TokenBucket bucket(rule);
    EXPECT_EQ(takeAll(bucket, rule, c.start), 3) << c.start;
    EXPECT_FALSE(bucket.take(rule, c.start + 999)) << c.start;
    EXPECT_TRUE(bucket.take(rule, c.start + 1000)) << c.start;
    EXPECT_FALSE(bucket.take(rule, c.start + 1500)) << c.start;
    // The half interval already waited counts: the next token is due at +2000.
    EXPECT_TRUE(bucket.take(rule, c.start + 2000)) << c.start;
    // A long wait fills the bucket only up to its burst.
    EXPECT_EQ(takeAll(bucket, rule, c.start + 100000), 3) << c.start;
  }
}

TEST(TokenBucket, TheFirstIntervalStartsAtTheFirstUseNotAtConstruction) {
  const BucketRule rule{2, 1000};
  TokenBucket bucket(rule);
  TickMs now = 0xFFFFFF00u;  // long after the bucket was made, and across the wrap
  EXPECT_TRUE(bucket.take(rule, now));
  EXPECT_TRUE(bucket.take(rule, now));
  EXPECT_FALSE(bucket.take(rule, now));
  now += 999;
  EXPECT_FALSE(bucket.take(rule, now));
  now += 1;
  EXPECT_TRUE(bucket.take(rule, now));
  EXPECT_FALSE(bucket.take(rule, now));
}

TEST(TokenBucket, TimeSpentFullEarnsNothing) {
  // Full from +0 to +1500: the interval starts over at the take, so the token it spends
  // comes back at +2500, not at +2000.
  const BucketRule rule{1, 1000};
  TokenBucket bucket(rule);
  EXPECT_TRUE(bucket.full(rule, 0));
  EXPECT_TRUE(bucket.take(rule, 1500));
  EXPECT_FALSE(bucket.take(rule, 2000));
  EXPECT_FALSE(bucket.take(rule, 2499));
  EXPECT_TRUE(bucket.take(rule, 2500));
}

TEST(TokenBucket, ZeroBurstMeansNoLimit) {
  const BucketRule off{0, 1000};
  TokenBucket bucket(off);
  EXPECT_EQ(takeAll(bucket, off, 0), 1000);
}

}  // namespace
}  // namespace base
