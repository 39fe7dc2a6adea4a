#pragma once
// TRandomEngine: integers drawn from the closed range [min, max], optionally each at most
// once until the next reset. Setting a bound to a new value keeps min <= max (a max below min
// pulls min down, a min above max pushes max up) and resets the engine; setting the value it
// already has changes nothing. The generator is seeded by the caller so tests can repeat it.

#include <cstdint>
#include <random>
#include <vector>

namespace player {

class RandomEngine {
 public:
  explicit RandomEngine(std::uint32_t seed = std::random_device{}());

  int minNumber() const { return min_; }
  int maxNumber() const { return max_; }
  void setMinNumber(int value);
  void setMaxNumber(int value);

  bool unique() const { return unique_; }
  void setUnique(bool value) { unique_ = value; }

  long long numbersTotal() const { return total_; }
  long long numbersUsed() const { return used_; }
  long long numbersFree() const { return total_ - used_; }

  void reset();
  // With `unique` and every number used: 0. Otherwise a uniform draw in the range; with
  // `unique` only numbers not drawn since the last reset come up.
  int getRandom();
  bool isUsed(int n) const;

 private:
  std::mt19937 generator_;
  int min_ = 0;
  int max_ = 0;
  bool unique_ = false;
  long long total_ = 1;
  long long used_ = 0;
  std::vector<bool> marks_;
};

}  // namespace player
