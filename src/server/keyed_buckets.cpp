/*
 * Keeps one token bucket per key, up to maxKeys_ keys. A new key that finds the table full first
 * triggers a prune of refilled buckets, and is refused only if the table is still full.
 */
#include "server/keyed_buckets.h"

#include <iterator>

namespace server {

bool KeyedBuckets::take(std::uint64_t key, base::TickMs now) {
  // A burst of 0 means the limit is off: every take succeeds and no bucket is stored.
  if (rule_.burst == 0) return true;
  auto it = buckets_.find(key);
  if (it == buckets_.end()) {
    if (buckets_.size() >= maxKeys_) prune(now);
    if (buckets_.size() >= maxKeys_) return false;
    it = buckets_.emplace(key, base::TokenBucket(rule_)).first;
  }
  return it->second.take(rule_, now);
}

void KeyedBuckets::prune(base::TickMs now) {
  for (auto it = buckets_.begin(); it != buckets_.end();) {
    it = it->second.full(rule_, now) ? buckets_.erase(it) : std::next(it);
  }
}

}  // namespace server
