/*
 * Implements rate limiting by counting tokens that refill one per interval, computed lazily at
 * each take or full call from the time since last_. KeyedBuckets stores one bucket per key in an
 * ordered map. When a new key would exceed the cap, it prunes buckets that are full again, and
 * refuses the key if none can be dropped.
 */
#include "server/token_bucket.h"

#include <iterator>

namespace server {

void TokenBucket::refill(const BucketRule& rule, base::TickMs now) {
  // A full bucket (or one without a refill interval) starts its next interval now.
  if (tokens_ >= rule.burst || rule.refillMs == 0) {
    tokens_ = rule.burst;
    last_ = now;
    return;
  }
  // With burst 5, refillMs 1000, 2 tokens and 2500 ms elapsed, 2 tokens are earned: tokens becomes
  // 4 and last_ advances 2000 ms, keeping the 500 ms already waited.
  std::uint32_t earned = base::elapsedMs(now, last_) / rule.refillMs;
  if (earned >= rule.burst - tokens_) {
    tokens_ = rule.burst;
    last_ = now;
  } else {
    tokens_ += earned;
    // Keep the part of an interval already waited for.
    last_ += earned * rule.refillMs;
  }
}

bool TokenBucket::take(const BucketRule& rule, base::TickMs now) {
  if (rule.burst == 0) return true;
  refill(rule, now);
  if (tokens_ == 0) return false;
  --tokens_;
  return true;
}

bool TokenBucket::full(const BucketRule& rule, base::TickMs now) {
  refill(rule, now);
  return tokens_ >= rule.burst;
}

bool KeyedBuckets::take(std::uint64_t key, base::TickMs now) {
  if (rule_.burst == 0) return true;
  auto it = buckets_.find(key);
  if (it == buckets_.end()) {
    // A new key first triggers a prune, and is refused if the table is still at the cap.
    if (buckets_.size() >= maxKeys_) prune(now);
    if (buckets_.size() >= maxKeys_) return false;
    it = buckets_.emplace(key, TokenBucket(rule_, now)).first;
  }
  return it->second.take(rule_, now);
}

void KeyedBuckets::prune(base::TickMs now) {
  for (auto it = buckets_.begin(); it != buckets_.end();) {
    it = it->second.full(rule_, now) ? buckets_.erase(it) : std::next(it);
  }
}

}  // namespace server
