// At most one value per interval, the last one never lost, on a 32-bit tick that may wrap.

#include "base/latest_value_throttle.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using base::LatestValueThrottle;

TEST(LatestValueThrottle, ADragAppliesAFewValuesAndEndsOnTheLast) {
  LatestValueThrottle throttle(50);
  std::vector<std::pair<base::TickMs, int>> applied;
  // A drag from 0 to 100, one step every 2 ms, with the owner's timer ticking every 10 ms.
  base::TickMs now = 1000;
  for (int value = 0; value <= 100; ++value, now += 2) {
    if (auto v = throttle.offer(value, now)) applied.emplace_back(now, *v);
    if (now % 10 == 0) {
      if (auto v = throttle.tick(now)) applied.emplace_back(now, *v);
    }
  }
  while (throttle.pending()) {
    now += 10;
    if (auto v = throttle.tick(now)) applied.emplace_back(now, *v);
  }
  ASSERT_GE(applied.size(), 3u);
  EXPECT_LE(applied.size(), 6u);  // 200 ms of dragging, one value per 50 ms
  EXPECT_EQ(applied.front().second, 0);
  EXPECT_EQ(applied.back().second, 100);
  for (std::size_t i = 1; i < applied.size(); ++i) {
    EXPECT_GE(applied[i].first - applied[i - 1].first, 50u) << i;
    EXPECT_GT(applied[i].second, applied[i - 1].second) << i;
  }
}

TEST(LatestValueThrottle, AQuietValueGoesAtOnceAndANewerOneReplacesTheWaitingOne) {
  LatestValueThrottle throttle(50);
  EXPECT_EQ(throttle.offer(10, 0), 10);
  EXPECT_EQ(throttle.offer(20, 10), std::nullopt);
  EXPECT_EQ(throttle.offer(30, 20), std::nullopt);
  EXPECT_TRUE(throttle.pending());
  EXPECT_EQ(throttle.tick(49), std::nullopt);
  EXPECT_EQ(throttle.tick(50), 30);
  EXPECT_FALSE(throttle.pending());
  EXPECT_EQ(throttle.tick(500), std::nullopt);
  // Long after the last one, a value goes at once.
  EXPECT_EQ(throttle.offer(40, 1000), 40);
}

TEST(LatestValueThrottle, TheTickMayWrap) {
  LatestValueThrottle throttle(50);
  const base::TickMs start = 0xFFFFFFF0u;
  EXPECT_EQ(throttle.offer(1, start), 1);
  EXPECT_EQ(throttle.offer(2, start + 20), std::nullopt);  // wrapped: 4
  EXPECT_EQ(throttle.tick(start + 49), std::nullopt);
  EXPECT_EQ(throttle.tick(start + 50), 2);
}

}  // namespace
