/*
 * Holds one start per end and interpolates a copy's position for a frame, clamping out-of-range
 * indexes.
 */
#include "player/flight_path.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace player {

FlightPath::FlightPath(std::vector<Point> starts, std::vector<Point> ends)
    : starts_(std::move(starts)), ends_(std::move(ends)) {
  // Throws std::invalid_argument.
  if (starts_.size() != ends_.size()) throw std::invalid_argument("flight path: starts and ends differ in number");
}

Point FlightPath::pointAt(int giftIndex, int frameIndex) const {
  // With no copies, any query gives (0, 0).
  if (ends_.empty()) return {};
  int g = std::clamp(giftIndex, 0, giftCount() - 1);
  int f = std::clamp(frameIndex, 0, kFrameCount - 1);
  const Point& from = starts_[static_cast<std::size_t>(g)];
  const Point& to = ends_[static_cast<std::size_t>(g)];
  // std::nearbyint in the default rounding mode takes halves to the even neighbour.
  constexpr double kSteps = kFrameCount - 1;
  // Example: x from 0 to 100 over 29 steps gives 51.72 at frame 15, so 52; frame 29 gives exactly
  // 100.
  double dx = (to.x - from.x) / kSteps * f;
  double dy = f * ((to.y - from.y) / kSteps);
  return {from.x + static_cast<int>(std::nearbyint(dx)), from.y + static_cast<int>(std::nearbyint(dy))};
}

}  // namespace player
