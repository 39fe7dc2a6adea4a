/*
 * Counts kStartCount down one per kStepMs once started; tick reports true exactly once, on
 * reaching 0.
 */
#include "session/message_countdown.h"

namespace session {

void MessageCountdown::start(base::TickMs now) {
  count_ = kStartCount;
  running_ = true;
  lastStep_ = now;
}

bool MessageCountdown::tick(base::TickMs now) {
  if (!running_) return false;
  // lastStep_ advances by whole steps, so a tick 2500 ms late takes two off and keeps the 500 ms.
  while (running_ && base::elapsedMs(now, lastStep_) >= kStepMs) {
    lastStep_ += kStepMs;
    --count_;
    if (count_ <= 0) {
      count_ = 0;
      running_ = false;
      return true;
    }
  }
  return false;
}

std::string MessageCountdown::buttonText() const { return "确认(" + std::to_string(count_) + ")"; }

}  // namespace session
