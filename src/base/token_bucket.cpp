#include "base/token_bucket.h"

namespace base {

void TokenBucket::refill(const BucketRule& rule, TickMs now) {
  // A full bucket (or one without a refill interval) starts its next interval now: the
  // time it sat full earns nothing.
  if (tokens_ >= rule.burst || rule.refillMs == 0) {
    tokens_ = rule.burst;
    last_ = now;
    return;
  }
  const std::uint32_t earned = elapsedMs(now, last_) / rule.refillMs;
  if (earned >= rule.burst - tokens_) {
    tokens_ = rule.burst;
    last_ = now;
  } else {
    tokens_ += earned;
    // Keep the part of an interval already waited for.
    last_ += earned * rule.refillMs;
  }
}

bool TokenBucket::take(const BucketRule& rule, TickMs now) {
  if (rule.burst == 0) return true;
  refill(rule, now);
  if (tokens_ == 0) return false;
  --tokens_;
  return true;
}

bool TokenBucket::full(const BucketRule& rule, TickMs now) {
  refill(rule, now);
  return tokens_ >= rule.burst;
}

}  // namespace base
