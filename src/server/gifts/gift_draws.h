#pragma once
// The server's draws for lucky gifts and fireworks, from one seeded generator: the same seed
// and the same requests give the same winners, so a test or a reproduced complaint can
// replay them.

#include <cstdint>
#include <random>
#include <vector>

#include "server/server_config.h"

namespace server {

// How many of a batch of lucky gifts won each prize, highest multiple first.
struct LuckyWins {
  std::vector<LuckyOdds> tiers;    // the prizes drawn for, highest multiple first
  std::vector<std::int64_t> wins;  // per tier
  // The sum of every win's multiple: the prize is this many times the gift's price.
  std::int64_t multiples() const;
};

class GiftDraws {
 public:
  explicit GiftDraws(std::uint64_t seed);

  // Draws every one of `count` lucky gifts against `odds`; a prize above the gift's own
  // highest multiple is never won. At most three prizes are drawn for (what a win notice
  // carries), the highest ones.
  LuckyWins lucky(const std::vector<LuckyOdds>& odds, std::int64_t count, std::int32_t maxMultiple);
  // True with `percent` chances in a hundred.
  bool chance(std::int32_t percent);

 private:
  std::mt19937_64 engine_;
};

// Cuts the wins to what `budget` coins pay at `price` a multiple, keeping the higher prizes
// first: the house never pays out coins it does not hold.
void fitWinsToBudget(LuckyWins& wins, std::int64_t price, std::int64_t budget);

}  // namespace server
