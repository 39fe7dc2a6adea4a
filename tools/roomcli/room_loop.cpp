/*
 * Drives a RoomClient and its Hall in 30 ms steps. Each step spends the step handing the room its
 * messages, then ticks the room, and steps the hall every few steps. runUntil repeats steps until
 * a condition holds, a limit passes or over() says to stop.
 */
#include "room_loop.h"

#include <poll.h>

#include <chrono>
#include <thread>

#include "hall_login.h"
#include "room_client.h"
#include "stop_signal.h"

namespace roomcli {

namespace {
constexpr int kRoomStepMs = 30;
constexpr int kHallStepMs = 100;
}  // namespace

void RoomLoop::step() {
  using Clock = std::chrono::steady_clock;
  const auto tickAt = Clock::now() + std::chrono::milliseconds(kRoomStepMs);
  const int fd = room_.wakeFd();
  // Without a wake descriptor, the room gets one handleMessages after the step is slept out.
  if (fd < 0) {
    std::this_thread::sleep_until(tickAt);
    room_.handleMessages();
  } else {
    for (auto now = Clock::now(); now < tickAt && !room_.ended(); now = Clock::now()) {
      pollfd wake{fd, POLLIN, 0};
      const auto waitMs = std::chrono::ceil<std::chrono::milliseconds>(tickAt - now).count();
      if (::poll(&wake, 1, static_cast<int>(waitMs)) > 0 && (wake.revents & POLLIN)) room_.handleMessages();
    }
  }
  room_.tick();
  // Adds 30 ms per step against 100 ms, so the hall steps on every fourth step, every 120 ms; the
  // count then restarts at 0.
  if ((sinceHallMs_ += kRoomStepMs) >= kHallStepMs) {
    sinceHallMs_ = 0;
    hall_.step();
  }
}

bool RoomLoop::over() const { return room_.ended() || hall_.failed() || stopRequested(); }

bool RoomLoop::runUntil(int limitMs, const std::function<bool()>& done) {
  for (int waited = 0; waited < limitMs; waited += kRoomStepMs) {
    if (done()) return true;
    if (over()) return false;
    step();
  }
  return done();
}

}  // namespace roomcli
