#pragma once
// The lucky-gift bar over the private screen: the line of one lucky-gift result and the
// bar's two timers. Two seconds after a line it scrolls down by one line; fifteen seconds
// after it was last used it hides. The owner calls tick(now) and does what it answers; the
// bar never sleeps and starts no timer of its own.

#include <cstdint>
#include <optional>
#include <string>

namespace chat {

// The coins written digit by digit, each as <SPAN class = "num">d</SPAN>.
std::string luckyCoinDigits(std::int64_t coins);

struct LuckyResult {
  std::string picture;  // full path of the gift's card picture
  std::string nick;
  std::int32_t userId = 0;
  std::string giftName;
  std::int32_t wins500 = 0;
  std::int32_t wins50 = 0;
  std::int32_t wins10 = 0;
  std::int64_t coins = 0;  // the notice's count times the gift's price
};

// <div class="GiveLuckInfoMsg">…</div>, names and gift name escaped.
std::string luckyLine(const LuckyResult& r);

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
