/*
 * Gives real time to Clock users: steady-clock milliseconds cut to 32 bits, from one shared
 * instance.
 */
#include "base/clock.h"

#include <chrono>

namespace base {

TickMs SystemClock::now() const {
  using namespace std::chrono;
  return static_cast<TickMs>(
      duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

SystemClock& SystemClock::instance() {
  static SystemClock clock;
  return clock;
}

}  // namespace base
