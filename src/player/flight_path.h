#pragma once
// Where each flying gift copy is in each frame: a straight line from its random start point
// to its listed end point in `kFrameCount` frames. Frame 0 is the start, the last frame the
// end; positions in between are rounded to the nearest pixel, halves to even.

#include <vector>

#include "player/geometry.h"

namespace player {

inline constexpr int kFrameCount = 30;

class FlightPath {
 public:
  FlightPath(std::vector<Point> starts, std::vector<Point> ends);

  int giftCount() const { return static_cast<int>(ends_.size()); }
  const std::vector<Point>& starts() const { return starts_; }
  const std::vector<Point>& ends() const { return ends_; }

  // Out-of-range indexes are clamped to the nearest copy and frame.
  Point pointAt(int giftIndex, int frameIndex) const;

 private:
  std::vector<Point> starts_;
  std::vector<Point> ends_;
};

}  // namespace player
