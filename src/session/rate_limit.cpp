#include "session/rate_limit.h"

namespace session {

RateLimit::RateLimit(int burst, base::TickMs refillMs)
    : burst_(burst), refillMs_(refillMs == 0 ? 1 : refillMs), tokens_(burst) {}

bool RateLimit::take(base::TickMs now) {
  if (!started_) {
    started_ = true;
    lastRefill_ = now;
  }
  // Whole refill periods only; the rest of a period carries over to the next call.
  const base::TickMs periods = base::elapsedMs(now, lastRefill_) / refillMs_;
  if (periods > 0) {
    const base::TickMs room = static_cast<base::TickMs>(burst_ - tokens_);
    tokens_ += static_cast<int>(periods < room ? periods : room);
    lastRefill_ += periods * refillMs_;
  }
  if (tokens_ == 0) return false;
  --tokens_;
  return true;
}

}  // namespace session
