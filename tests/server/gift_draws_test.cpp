// The server's draws: replayable from the seed, within the odds, one prize per gift, and
// never more than the house holds.

#include <gtest/gtest.h>

#include "server/gifts/gift_draws.h"

namespace server {
namespace {

const std::vector<LuckyOdds> kOdds{{10, 20000}, {500, 20}, {50, 1000}};

TEST(GiftDraws, TheSameSeedDrawsTheSameWins) {
  GiftDraws one(42), two(42), other(43);
  std::vector<std::int64_t> a, b, c;
  for (int i = 0; i < 20; ++i) {
    a.push_back(one.lucky(kOdds, 1000, 500).multiples());
    b.push_back(two.lucky(kOdds, 1000, 500).multiples());
    c.push_back(other.lucky(kOdds, 1000, 500).multiples());
  }
  EXPECT_EQ(a, b);
  EXPECT_NE(a, c);
}

TEST(GiftDraws, WinsFollowTheOddsHighestFirstAndStayBelowTheGiftsMultiple) {
  GiftDraws draws(7);
  const LuckyWins wins = draws.lucky(kOdds, 1000000, 500);
  ASSERT_EQ(wins.tiers.size(), 3u);
  EXPECT_EQ(wins.tiers[0].multiple, 500);
  EXPECT_EQ(wins.tiers[2].multiple, 10);
  // A million gifts: about 20, 1,000 and 20,000 wins, far inside these bounds.
  EXPECT_GT(wins.wins[0], 0);
  EXPECT_LT(wins.wins[0], 60);
  EXPECT_GT(wins.wins[1], 850);
  EXPECT_LT(wins.wins[1], 1150);
  EXPECT_GT(wins.wins[2], 19300);
  EXPECT_LT(wins.wins[2], 20700);
  // A gift of at most 50 times its price is not drawn for 500.
  const LuckyWins small = draws.lucky(kOdds, 1000, 50);
  ASSERT_EQ(small.tiers.size(), 2u);
  EXPECT_EQ(small.tiers[0].multiple, 50);
  // Certain wins: every gift wins once, at the highest prize.
  const LuckyWins certain = draws.lucky({{10, 1000000}, {5, 1000000}}, 9, 10);
  EXPECT_EQ(certain.wins, (std::vector<std::int64_t>{9, 0}));
  EXPECT_EQ(draws.lucky(kOdds, 0, 500).multiples(), 0);
}

TEST(GiftDraws, TheBudgetKeepsTheHigherPrizesFirst) {
  LuckyWins wins{{{500, 1}, {50, 1}, {10, 1}}, {1, 3, 4}};
  fitWinsToBudget(wins, 2, 1000 + 200 + 30);  // one 500 (1000), two 50s (200), one 10 (20)
  EXPECT_EQ(wins.wins, (std::vector<std::int64_t>{1, 2, 1}));
  fitWinsToBudget(wins, 2, 0);
  EXPECT_EQ(wins.multiples(), 0);
}

TEST(GiftDraws, ChancesOfNoneAndAllAreCertain) {
  GiftDraws draws(1);
  int some = 0;
  for (int i = 0; i < 1000; ++i) {
    EXPECT_TRUE(draws.chance(100));
    EXPECT_FALSE(draws.chance(0));
    some += draws.chance(50);
  }
  EXPECT_GT(some, 400);
  EXPECT_LT(some, 600);
}

}  // namespace
}  // namespace server
