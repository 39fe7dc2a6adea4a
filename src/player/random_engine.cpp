#include "player/random_engine.h"

namespace player {

// Marks are kept for ranges up to this size; the player's ranges are screen margins, far
// below it. A wider range draws without the uniqueness bookkeeping rather than take gigabytes.
constexpr long long kMaxMarkedRange = 1 << 24;

RandomEngine::RandomEngine(std::uint32_t seed) : generator_(seed) { reset(); }

void RandomEngine::setMinNumber(int value) {
  if (value == min_) return;
  min_ = value;
  if (max_ < min_) max_ = min_;
  reset();
}

void RandomEngine::setMaxNumber(int value) {
  if (value == max_) return;
  max_ = value;
  if (min_ > max_) min_ = max_;
  reset();
}

void RandomEngine::reset() {
  total_ = static_cast<long long>(max_) - min_ + 1;
  marks_.assign(total_ > 0 && total_ <= kMaxMarkedRange ? static_cast<std::size_t>(total_) : 0, false);
  used_ = 0;
}

int RandomEngine::getRandom() {
  bool tracked = unique_ && !marks_.empty();
  if (tracked && used_ >= total_) return 0;
  std::uniform_int_distribution<int> range(min_, max_);
  int n = range(generator_);
  if (!tracked) return n;
  // Redraw until a free number comes up, as the engine always has; the player draws at most
  // a few dozen numbers from ranges of hundreds, so the loop ends quickly.
  while (marks_[static_cast<std::size_t>(static_cast<long long>(n) - min_)]) n = range(generator_);
  marks_[static_cast<std::size_t>(static_cast<long long>(n) - min_)] = true;
  ++used_;
  return n;
}

bool RandomEngine::isUsed(int n) const {
  if (n < min_ || n > max_ || marks_.empty()) return false;
  return marks_[static_cast<std::size_t>(static_cast<long long>(n) - min_)];
}

}  // namespace player
