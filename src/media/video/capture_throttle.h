#pragma once
// Lets at most `frameRate` camera frames a second through: a frame passes when none has
// passed yet or when 1000 div frameRate ms have gone by since the last one that passed.

#include <optional>

#include "base/clock.h"

namespace media {

class CaptureThrottle {
 public:
  explicit CaptureThrottle(int frameRate) { setFrameRate(frameRate); }

  void setFrameRate(int frameRate);
  int frameRate() const { return frameRate_; }
  base::TickMs intervalMs() const { return intervalMs_; }

  // Decides for a frame arriving at `now`; a frame that passes notes `now` as the last.
  // The tick is the frame's arrival, not the end of its handling, so that the time the
  // consumer spends on a frame does not lower the rate.
  bool admit(base::TickMs now);
  void reset() { last_.reset(); }

 private:
  int frameRate_ = 25;
  base::TickMs intervalMs_ = 40;
  std::optional<base::TickMs> last_;
};

}  // namespace media
