#pragma once
// Seal expiries travel on the server's clock; the client keeps them on its own. The own
// seal's timer asks the server to clear the seal once it has run out.

#include <cstdint>
#include <optional>

#include "base/clock.h"

namespace session {

// Whole seconds from `earlier` to `later` (date-times in days), cut toward zero; negative
// when `later` is before `earlier`.
std::int64_t wholeSecondsBetween(double later, double earlier);

// The expiry moved to the local clock: the expiry plus the whole seconds from the message's
// server clock to the local now (negative when the server clock is ahead).
double sealExpiryToLocal(double expiryServer, double serverClock, double nowLocal);

// How long the own seal's timer waits: the whole seconds until the expiry plus one, so it
// never fires before the seal has run out on the server's reckoning either. nullopt when
// the seal is not running.
std::optional<base::TickMs> ownSealDelayMs(double expiryLocal, double nowLocal);

// `tmr_Seal`: a one-shot deadline driven by tick(now).
class SealTimer {
 public:
  // A tick counter cannot wait longer than about 24 days in one go; a longer seal is waited
  // for in steps (fired() then tells the owner to look at the expiry again).
  static constexpr base::TickMs kLongestWaitMs = 0x7fffffffu;

  void start(base::TickMs now, base::TickMs delayMs);
  void stop() { running_ = false; }
  bool running() const { return running_; }
  // True once, on the first tick at or after the deadline; the timer is then stopped.
  bool tick(base::TickMs now);

 private:
  bool running_ = false;
  base::TickMs startedAt_ = 0;
  base::TickMs delayMs_ = 0;
};

}  // namespace session
