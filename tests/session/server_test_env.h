#pragma once
// What the end-to-end tests against the reference server share: a fake clock the tests move
// along with real time (the transport's resends need real time to pass), a scratch folder per
// test, and a loop that steps the endpoints until the state a test waits for is reached.

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "base/clock.h"

namespace session::test {

class WallFakeClock : public base::Clock {
 public:
  explicit WallFakeClock(base::TickMs start) : clock(start) {}
  base::TickMs now() const override { return clock.now(); }
  base::FakeClock clock;
};

// An empty folder named after the test, so tests running side by side never share one.
inline std::filesystem::path scratchDir(const std::string& prefix) {
  const auto dir = std::filesystem::temp_directory_path() /
                   (prefix + "-" + std::to_string(::getpid()) + "-" +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
  std::filesystem::remove_all(dir);
  return dir;
}

// Calls `step` every 10 ms of real time, moving the clock as far, until `done` holds or 10 s
// have passed. Returns whether `done` holds.
template <class Step, class Done>
bool stepUntil(WallFakeClock& clock, Step step, Done done) {
  for (int i = 0; i < 1000; ++i) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    clock.clock.advance(10);
    step();
  }
  return done();
}

}  // namespace session::test
