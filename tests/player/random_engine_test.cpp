/*
 * Checks RandomEngine's bounds, its start state and its two drawing modes. When one bound is set
 * past the other, the other bound moves to meet it. With unique set, each number of [min, max] is
 * drawn once, after which 0 is returned; without it, draws may repeat and are not counted as used.
 */
#include <gtest/gtest.h>

#include <set>

#include "player/random_engine.h"

namespace player {
namespace {

// The bounds are applied in the order maxFirst picks; wantMin and wantMax are the bounds expected
// afterwards.
struct BoundCase {
  const char* name;
  int min, max;          // set in this order
  bool maxFirst;         // or max first
  int wantMin, wantMax;
};

// Test names show the case, not its bytes.
void PrintTo(const BoundCase& c, std::ostream* os) { *os << c.name; }

class BoundsTest : public testing::TestWithParam<BoundCase> {};

TEST_P(BoundsTest, KeepsMinAtMostMax) {
  const BoundCase& c = GetParam();
  RandomEngine e(1);
  if (c.maxFirst) {
    e.setMaxNumber(c.max);
    e.setMinNumber(c.min);
  } else {
    e.setMinNumber(c.min);
    e.setMaxNumber(c.max);
  }
  EXPECT_EQ(e.minNumber(), c.wantMin);
  EXPECT_EQ(e.maxNumber(), c.wantMax);
  EXPECT_EQ(e.numbersTotal(), c.wantMax - c.wantMin + 1);
}

// For example, max 9 then min 12 leaves 12..12, a total of 12 - 12 + 1 = 1; min 0 then max -4
// leaves -4..-4.
INSTANTIATE_TEST_SUITE_P(
    Cases, BoundsTest,
    testing::Values(BoundCase{"ordinary", 3, 9, true, 3, 9},
                    BoundCase{"min_above_max_pushes_max", 12, 9, true, 12, 12},
                    BoundCase{"max_below_min_pulls_min", 5, 2, false, 2, 2},
                    BoundCase{"negative_max_from_zero", 0, -4, false, -4, -4}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RandomEngineTest, StartsWithTheSingleNumberZero) {
  RandomEngine e(7);
  EXPECT_EQ(e.minNumber(), 0);
  EXPECT_EQ(e.maxNumber(), 0);
  EXPECT_EQ(e.numbersTotal(), 1);
  EXPECT_EQ(e.getRandom(), 0);
}

// Ten draws from 5..14 use up the whole range, so the eleventh draw finds nothing free and yields
// 0; 4 and 15 lie outside the range and never count as used.
TEST(RandomEngineTest, UniqueDrawsEveryNumberOnceThenZero) {
  RandomEngine e(42);
  e.setUnique(true);
  e.setMinNumber(5);
  e.setMaxNumber(14);
  std::set<int> seen;
  for (int i = 0; i < 10; ++i) {
    int n = e.getRandom();
    EXPECT_GE(n, 5);
    EXPECT_LE(n, 14);
    EXPECT_TRUE(e.isUsed(n));
    seen.insert(n);
  }
  EXPECT_EQ(seen.size(), 10u);
  EXPECT_EQ(e.numbersUsed(), 10);
  EXPECT_EQ(e.numbersFree(), 0);
  EXPECT_EQ(e.getRandom(), 0);
  EXPECT_FALSE(e.isUsed(4));
  EXPECT_FALSE(e.isUsed(15));
}

// Setting the same maximum again keeps the used set, while a different maximum clears it.
TEST(RandomEngineTest, ANewMaximumResetsAndTheSameOneDoesNot) {
  RandomEngine e(3);
  e.setUnique(true);
  e.setMaxNumber(3);
  int first = e.getRandom();
  e.setMaxNumber(3);
  EXPECT_TRUE(e.isUsed(first));
  EXPECT_EQ(e.numbersUsed(), 1);
  e.setMaxNumber(4);
  EXPECT_FALSE(e.isUsed(first));
  EXPECT_EQ(e.numbersUsed(), 0);
}

// With bounds 0..1 and seed 9, fifty draws are expected to produce both values.
TEST(RandomEngineTest, WithoutUniqueNumbersRepeatAndAreNotCounted) {
  RandomEngine e(9);
  e.setMaxNumber(1);
  std::set<int> seen;
  for (int i = 0; i < 50; ++i) seen.insert(e.getRandom());
  EXPECT_EQ(seen, (std::set<int>{0, 1}));
  EXPECT_EQ(e.numbersUsed(), 0);
}

}  // namespace
}  // namespace player
