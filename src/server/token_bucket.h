#pragma once
// Token buckets on the dispatcher's clock: a burst that refills one token per interval.
// `KeyedBuckets` keeps one bucket per address or user id in a tree (no hash chains a
// stranger could pile keys into) and never holds more than its cap of keys: buckets that
// have refilled carry no information and are the first to be forgotten.

#include <cstddef>
#include <cstdint>
#include <map>

#include "base/clock.h"

namespace server {

struct BucketRule {
  std::uint32_t burst = 0;      // tokens when full; 0 = no limit
  std::uint32_t refillMs = 0;   // one token back per this many milliseconds
};

class TokenBucket {
 public:
  TokenBucket(const BucketRule& rule, base::TickMs now) : tokens_(rule.burst), last_(now) {}
  // Takes one token if there is one.
  bool take(const BucketRule& rule, base::TickMs now);
  bool full(const BucketRule& rule, base::TickMs now);

 private:
  void refill(const BucketRule& rule, base::TickMs now);
  std::uint32_t tokens_;
  base::TickMs last_;
};

class KeyedBuckets {
 public:
  KeyedBuckets(BucketRule rule, std::size_t maxKeys) : rule_(rule), maxKeys_(maxKeys) {}
  // Takes a token from `key`'s bucket. A new key when the table is full of live buckets
  // is refused: whoever fills the table waits like everyone else.
  bool take(std::uint64_t key, base::TickMs now);
  // Forgets buckets that have refilled to their burst.
  void prune(base::TickMs now);
  std::size_t size() const { return buckets_.size(); }

 private:
  BucketRule rule_;
  std::size_t maxKeys_;
  std::map<std::uint64_t, TokenBucket> buckets_;
};

}  // namespace server
