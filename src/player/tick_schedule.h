#pragma once
// What the 100 ms animation timer does on its t-th tick: build and show frame t while the
// flight lasts, hold the last frame up to tick 50, then end the program (about 5 s in all).

#include "player/flight_path.h"

namespace player {

inline constexpr int kTickMs = 100;
inline constexpr int kEndTick = 50;

enum class TickAction { kShowFrame, kHold, kEnd };

constexpr TickAction actionAtTick(int tick) {
  if (tick < kFrameCount) return TickAction::kShowFrame;
  if (tick >= kEndTick) return TickAction::kEnd;
  return TickAction::kHold;
}

}  // namespace player
