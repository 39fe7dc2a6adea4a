#include "server/gifts/gift_draws.h"

#include <algorithm>

namespace server {

std::int64_t LuckyWins::multiples() const {
  std::int64_t sum = 0;
  for (std::size_t i = 0; i < tiers.size() && i < wins.size(); ++i) sum += wins[i] * tiers[i].multiple;
  return sum;
}

GiftDraws::GiftDraws(std::uint64_t seed) : engine_(seed) {}

LuckyWins GiftDraws::lucky(const std::vector<LuckyOdds>& odds, std::int64_t count, std::int32_t maxMultiple) {
  LuckyWins result;
  for (const LuckyOdds& o : odds) {
    if (o.multiple <= maxMultiple && o.perMillion > 0) result.tiers.push_back(o);
  }
  std::sort(result.tiers.begin(), result.tiers.end(),
            [](const LuckyOdds& a, const LuckyOdds& b) { return a.multiple > b.multiple; });
  if (result.tiers.size() > 3) result.tiers.resize(3);
  // Each gift wins at most one prize: the higher prizes are drawn first, and the next tier
  // is drawn among the gifts that have not won yet, with its chance among those left.
  std::int64_t left = std::max<std::int64_t>(count, 0);
  double taken = 0;  // chance already given to higher tiers
  for (const LuckyOdds& tier : result.tiers) {
    const double p = tier.perMillion / 1e6;
    const double conditional = taken >= 1 ? 0 : std::min(1.0, p / (1 - taken));
    std::int64_t won = 0;
    if (left > 0 && conditional > 0) won = std::binomial_distribution<std::int64_t>(left, conditional)(engine_);
    result.wins.push_back(won);
    left -= won;
    taken += p;
  }
  return result;
}

bool GiftDraws::chance(std::int32_t percent) {
  if (percent >= 100) return true;
  if (percent <= 0) return false;
  return std::uniform_int_distribution<std::int32_t>(0, 99)(engine_) < percent;
}

void fitWinsToBudget(LuckyWins& wins, std::int64_t price, std::int64_t budget) {
  for (std::size_t i = 0; i < wins.tiers.size() && i < wins.wins.size(); ++i) {
    const std::int64_t each = static_cast<std::int64_t>(wins.tiers[i].multiple) * price;
    if (each <= 0) continue;
    wins.wins[i] = std::min(wins.wins[i], std::max<std::int64_t>(budget, 0) / each);
    budget -= wins.wins[i] * each;
  }
}

}  // namespace server
