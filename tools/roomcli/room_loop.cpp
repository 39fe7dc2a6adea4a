#include "room_loop.h"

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
  std::this_thread::sleep_for(std::chrono::milliseconds(kRoomStepMs));
  room_.step();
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
