#pragma once
// A token bucket on the injectable clock: up to `burst` events at once, then one more every
// `refillMs`. Whatever a page or a peer may trigger over and over goes through one.

#include "base/clock.h"

namespace session {

class RateLimit {
 public:
  RateLimit(int burst, base::TickMs refillMs);

  // True when an event may happen now (and spends a token for it).
  bool take(base::TickMs now);

 private:
  int burst_;
  base::TickMs refillMs_;
  int tokens_;
  base::TickMs lastRefill_ = 0;
  bool started_ = false;
};

}  // namespace session
