#pragma once
// The lucky-gift bar over the private screen: its two timers (the room's gift desk makes its
// lines). Two seconds after a line it scrolls down by one line; fifteen seconds
// after it was last used it hides. The owner calls tick(now) and does what it answers; the
// bar never sleeps and starts no timer of its own.

#include <cstdint>
#include <optional>
#include <string>

namespace chat {

class LuckyBarClock {
 public:
  static constexpr std::uint32_t kScrollAfterMs = 2000;
  static constexpr std::uint32_t kHideAfterMs = 15000;
  static constexpr int kMaxRow = 10;

  enum class Action : std::uint8_t { kNone, kScrollLine, kHide };

  // A line was shown: the bar is up, the scroll is due in 2 s, the hiding in 15 s.
  void lineShown(std::uint32_t now);
  // The buttons, a click on the bar: the hiding starts again from now.
  void touched(std::uint32_t now);
  // What is due now (one thing a call; call again until kNone).
  Action tick(std::uint32_t now);
  bool visible() const { return visible_; }

 private:
  bool visible_ = false;
  std::optional<std::uint32_t> scrollFrom_;
  std::optional<std::uint32_t> hideFrom_;
};

}  // namespace chat
