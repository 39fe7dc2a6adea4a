#pragma once
// The system tick for the windows' timers: headless classes get it through tick(now).

#include "base/clock.h"

namespace gui {

inline base::TickMs nowMs() { return base::SystemClock::instance().now(); }

}  // namespace gui
