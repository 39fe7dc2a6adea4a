#pragma once
// Players' threads wake dozens of times a second each on their own timers, hundreds of
// players at once. A few milliseconds of leeway lets the kernel end many of those waits on
// one timer interrupt, which on a virtual machine costs far more than the wake-up itself;
// the playing schedule's margins cover the delay.

#include <sys/prctl.h>

namespace media {

inline constexpr unsigned long kPlayerTimerSlackNs = 3'000'000;

// For the calling thread.
inline void allowPlayerTimerSlack() { prctl(PR_SET_TIMERSLACK, kPlayerTimerSlackNs); }

}  // namespace media
