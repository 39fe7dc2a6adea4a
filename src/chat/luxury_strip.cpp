/*
 * Builds the strip's markup and the time one scroll pass takes.
 */
#include "chat/luxury_strip.h"

#include <cmath>

namespace chat {
namespace {

constexpr double kPixelsPerStep = 4.0;
constexpr double kSecondsPerStep = 0.05;

}  // namespace

std::string scrollingStrip(const std::string& tableHtml) {
  return "<div class=\"LuxuryStrip\"><div class=\"LuxuryTrack\">" + tableHtml + "</div></div>";
}

double luxuryScrollSeconds(int pixels) {
  if (pixels <= 0) return kSecondsPerStep;
  // 100 pixels are 25 steps, 1.25 s; 101 pixels round up to 26 steps, 1.3 s; zero or less gives
  // one step.
  return std::ceil(pixels / kPixelsPerStep) * kSecondsPerStep;
}

}  // namespace chat
