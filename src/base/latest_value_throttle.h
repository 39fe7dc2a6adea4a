#pragma once
// Passes a stream of values on at most once per interval without losing the last one: a
// slider dragged across a hundred steps sets the volume a few times and ends exactly where
// the slider stopped. The owner applies what offer() returns at once and calls tick(now)
// while pending() is true.

#include <optional>

#include "base/clock.h"

namespace base {

class LatestValueThrottle {
 public:
  explicit LatestValueThrottle(TickMs intervalMs) : intervalMs_(intervalMs) {}

  // The value to apply now, or nullopt when it must wait (tick() hands it out later; a
  // newer offer replaces it).
  std::optional<int> offer(int value, TickMs now) {
    if (!lastAppliedAt_ || elapsedMs(now, *lastAppliedAt_) >= intervalMs_) {
      waiting_.reset();
      lastAppliedAt_ = now;
      return value;
    }
    waiting_ = value;
    return std::nullopt;
  }

  // The waiting value once the interval since the last applied one has passed.
  std::optional<int> tick(TickMs now) {
    if (!waiting_ || elapsedMs(now, *lastAppliedAt_) < intervalMs_) return std::nullopt;
    const int value = *waiting_;
    waiting_.reset();
    lastAppliedAt_ = now;
    return value;
  }

  bool pending() const { return waiting_.has_value(); }
  TickMs intervalMs() const { return intervalMs_; }

 private:
  TickMs intervalMs_;
  std::optional<TickMs> lastAppliedAt_;
  std::optional<int> waiting_;
};

}  // namespace base
