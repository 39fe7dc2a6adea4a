#include "chat/lucky_bar.h"

namespace chat {

void LuckyBarClock::lineShown(std::uint32_t now) {
  visible_ = true;
  scrollFrom_ = now;
  hideFrom_ = now;
}

void LuckyBarClock::touched(std::uint32_t now) {
  if (visible_) hideFrom_ = now;
}

LuckyBarClock::Action LuckyBarClock::tick(std::uint32_t now) {
  // Unsigned differences: a tick count that wraps still measures the right interval.
  if (scrollFrom_ && now - *scrollFrom_ >= kScrollAfterMs) {
    scrollFrom_.reset();
    return Action::kScrollLine;
  }
  if (hideFrom_ && now - *hideFrom_ >= kHideAfterMs) {
    hideFrom_.reset();
    scrollFrom_.reset();
    visible_ = false;
    return Action::kHide;
  }
  return Action::kNone;
}

}  // namespace chat
