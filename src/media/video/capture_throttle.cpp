#include "media/video/capture_throttle.h"

namespace media {

void CaptureThrottle::setFrameRate(int frameRate) {
  // A rate of 0 or less would divide by zero; such a camera gets every frame through.
  frameRate_ = frameRate;
  intervalMs_ = frameRate > 0 ? static_cast<base::TickMs>(1000 / frameRate) : 0;
}

bool CaptureThrottle::admit(base::TickMs now) {
  if (last_ && base::elapsedMs(now, *last_) < intervalMs_) return false;
  last_ = now;
  return true;
}

}  // namespace media
