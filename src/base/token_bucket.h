#pragma once
// A token bucket on the injectable clock: `burst` events at once, then one more every
// `refillMs`. Whatever a peer or a page may trigger over and over goes through one. The rule
// is handed to each call rather than kept in the bucket, so that a table of buckets under
// one rule (one per address or user id) costs a counter and a time per key.

#include <cstdint>

#include "base/clock.h"

namespace base {

struct BucketRule {
  std::uint32_t burst = 0;     // tokens when full; 0 = no limit
  std::uint32_t refillMs = 0;  // one token back per this many milliseconds
};

class TokenBucket {
 public:
  // A bucket starts full; its first refill interval starts at its first use.
  explicit TokenBucket(const BucketRule& rule) : tokens_(rule.burst) {}
  // Takes one token if there is one.
  bool take(const BucketRule& rule, TickMs now);
  // Whether the bucket has refilled to its burst (and so tells nothing about its user).
  bool full(const BucketRule& rule, TickMs now);

 private:
  void refill(const BucketRule& rule, TickMs now);
  std::uint32_t tokens_;
  TickMs last_ = 0;
};

}  // namespace base
