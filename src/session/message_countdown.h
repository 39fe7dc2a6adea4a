#pragma once
// The timed message window's count-down: the button reads "确认(5)" and loses one per second;
// at 0 the window closes as if the button were pressed.

#include <string>

#include "base/clock.h"

namespace session {

class MessageCountdown {
 public:
  static constexpr int kStartCount = 5;
  static constexpr base::TickMs kStepMs = 1000;

  void start(base::TickMs now);
  // Returns true once, on the tick that reaches 0: the caller then performs the button's click.
  bool tick(base::TickMs now);
  int count() const { return count_; }
  bool running() const { return running_; }
  std::string buttonText() const;

 private:
  int count_ = kStartCount;
  bool running_ = false;
  base::TickMs lastStep_ = 0;
};

}  // namespace session
