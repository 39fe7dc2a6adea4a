#include "chat/lucky_bar.h"

#include "chat/html_text.h"

namespace chat {

std::string luckyCoinDigits(std::int64_t coins) {
  std::string out;
  for (char digit : std::to_string(coins)) out += std::string("<SPAN class = \"num\">") + digit + "</SPAN>";
  return out;
}

std::string luckyLine(const LuckyResult& r) {
  return "<div class=\"GiveLuckInfoMsg\"><img src=\"" + escapeHtml(r.picture) + "\"><span class=\"giver\">" +
         escapeHtml(r.nick) + "(" + std::to_string(r.userId) + ")</span>送出<span class=\"giftname\">" +
         escapeHtml(r.giftName) + "</span>,获500倍<span class=\"count\">" + std::to_string(r.wins500) +
         "</span>次,获50倍<span class=\"count\">" + std::to_string(r.wins50) +
         "</span>次,获10倍<span class=\"count\">" + std::to_string(r.wins10) + "</span>次,共 " +
         luckyCoinDigits(r.coins) + " 金币！</div>";
}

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
