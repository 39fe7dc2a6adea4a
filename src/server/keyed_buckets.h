#pragma once
// Token buckets by key on the dispatcher's clock. `KeyedBuckets` keeps one bucket per address
// or user id in a tree (no hash chains a stranger could pile keys into) and never holds more
// than its cap of keys: buckets that have refilled carry no information and are the first
// to be forgotten.

#include <cstddef>
#include <cstdint>
#include <map>

#include "base/clock.h"
#include "base/token_bucket.h"

namespace server {

class KeyedBuckets {
 public:
  KeyedBuckets(base::BucketRule rule, std::size_t maxKeys) : rule_(rule), maxKeys_(maxKeys) {}
  // Takes a token from `key`'s bucket. A new key when the table is full of live buckets
  // is refused: whoever fills the table waits like everyone else.
  bool take(std::uint64_t key, base::TickMs now);
  // Forgets buckets that have refilled to their burst.
  void prune(base::TickMs now);
  std::size_t size() const { return buckets_.size(); }

 private:
  base::BucketRule rule_;
  std::size_t maxKeys_;
  std::map<std::uint64_t, base::TokenBucket> buckets_;
};

}  // namespace server
