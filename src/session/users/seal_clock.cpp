/*
 * Converts seal expiries, which are date-times counted in days, from the server's clock to the
 * local clock by a whole-second offset. It turns a local expiry into a capped wait in milliseconds
 * and runs that wait as a one-shot timer polled by tick(now). The delay from ownSealDelayMs is
 * meant for SealTimer::start, and tick returns true once that delay has passed.
 */
#include "session/users/seal_clock.h"

#include <algorithm>
#include <cmath>

namespace session {

namespace {
constexpr double kMsPerDay = 86400000.0;
}

std::int64_t wholeSecondsBetween(double later, double earlier) {
  const double ms = std::round((later - earlier) * kMsPerDay);
  // A NaN or infinite difference, or one beyond 9e15 ms, gives 0, which keeps the cast to int64 in
  // range. The integer division then cuts toward zero, so -1500 ms gives -1.
  if (!std::isfinite(ms) || std::fabs(ms) > 9.0e15) return 0;
  return static_cast<std::int64_t>(ms) / 1000;
}

double sealExpiryToLocal(double expiryServer, double serverClock, double nowLocal) {
  return expiryServer +
         static_cast<double>(wholeSecondsBetween(nowLocal, serverClock)) * 1000.0 / kMsPerDay;
}

std::optional<base::TickMs> ownSealDelayMs(double expiryLocal, double nowLocal) {
  if (!(nowLocal < expiryLocal)) return std::nullopt;
  // For example, an expiry 2.4 s ahead gives 2 whole seconds plus 1, so the wait is 3000 ms.
  const std::int64_t seconds = wholeSecondsBetween(expiryLocal, nowLocal) + 1;
  const std::int64_t ms = std::min<std::int64_t>(seconds * 1000, SealTimer::kLongestWaitMs);
  return static_cast<base::TickMs>(ms);
}

void SealTimer::start(base::TickMs now, base::TickMs delayMs) {
  running_ = true;
  startedAt_ = now;
  delayMs_ = std::min(delayMs, kLongestWaitMs);
}

bool SealTimer::tick(base::TickMs now) {
  if (!running_ || base::elapsedMs(now, startedAt_) < delayMs_) return false;
  running_ = false;
  return true;
}

}  // namespace session
