/*
 * Builds the castle label's caption from the record and the local date-time, and scrolls it across
 * the client area in steps of kStepMs. Every change and every step goes through refreshCaption,
 * which rebuilds the text and its pixel width from the injected sources, so the time held keeps
 * counting while the label moves. setActive places the caption at its starting edge and starts the
 * step clock. tick turns elapsed time into steps, and step moves the caption by the scroll amount
 * and wraps it at the far edge.
 */
#include "chat/castle_marquee.h"

#include <cmath>
#include <cstdio>

namespace chat {

namespace {

constexpr double kSecondsPerDay = 86400.0;

}  // namespace

std::int64_t castleHeldSeconds(double captureLocal, double nowLocal) {
  // Dates count days, so the difference times 86400 gives seconds: a capture at 1.0 seen at 2.5
  // gives 129600 s.
  const double seconds = (nowLocal - captureLocal) * kSecondsPerDay;
  // Dates come from the hall: a wild value shows as nothing held rather than overflowing.
  if (!std::isfinite(seconds) || seconds <= 0 || seconds > 1e12) return 0;
  // A hair of rounding must not lose a whole second: 90061 s is stored as 1.0423726… days.
  return static_cast<std::int64_t>(std::floor(seconds + 1e-6));
}

std::string castleHeldText(std::int64_t seconds) {
  char text[96];
  // Days, hours, minutes and seconds come from division and remainders: 90061 s gives 1 day, 3661
  // % 86400 / 3600 = 1 hour, 61 / 60 = 1 minute and 1 second.
  std::snprintf(text, sizeof text, "(成功守城：%lld天%lld小时%lld分%lld秒)",
                static_cast<long long>(seconds / 86400), static_cast<long long>(seconds % 86400 / 3600),
                static_cast<long long>(seconds % 3600 / 60), static_cast<long long>(seconds % 60));
  return text;
}

std::string castleCaption(const CastleRecord& r, std::string_view castleName, double nowLocal) {
  const std::string castle(castleName);
  // A lordId of 0 means no holder, so the empty-castle text is shown without any time held.
  if (r.lordId == 0) {
    return "上任城主的任期已到，现在" + castle + "城堡是一座空城，欢迎各位勇士占城为王。";
  }
  // The holders' caption ends with the time held up to nowLocal, so it changes every second; this
  // is why each step rebuilds it.
  return r.lordNick + "(" + std::to_string(r.lordId) + ")用" + std::to_string(r.troops) + "个骑兵 攻下了" +
         castle + "城送给了 " + r.ladyNick + "(" + std::to_string(r.ladyId) + ")，他们成为了" + castle +
         "城的城主城后。" + castleHeldText(castleHeldSeconds(r.captureTimeLocal, nowLocal));
}

CastleMarquee::CastleMarquee(Sources sources, std::string castleName)
    : sources_(std::move(sources)), castleName_(std::move(castleName)) {
  // The caption and its width exist from the start; the default record has lordId 0, so this is
  // the empty-castle text.
  refreshCaption();
}

void CastleMarquee::setRecord(const CastleRecord& record) {
  record_ = record;
  // The position is kept, so a running scroll goes on from where it is with the new text and
  // width.
  refreshCaption();
}

void CastleMarquee::refreshCaption() {
  // A missing source counts as date 0 or width 0, rather than calling an empty std::function,
  // which would throw.
  caption_ = castleCaption(record_, castleName_, sources_.nowLocal ? sources_.nowLocal() : 0.0);
  textWidth_ = sources_.textWidth ? sources_.textWidth(caption_) : 0;
}

void CastleMarquee::setActive(bool on, base::TickMs now, int clientWidth) {
  active_ = on;
  if (!on) return;
  refreshCaption();
  // Example with a client width of 300 and a text width of 120: right to left starts at 300, just
  // past the right edge; left to right starts at -120, just past the left edge.
  position_ = direction_ == Direction::kRightToLeft ? clientWidth : -textWidth_;
  lastStep_ = now;
}

void CastleMarquee::step(int clientWidth) {
  refreshCaption();
  if (direction_ == Direction::kRightToLeft) {
    position_ -= scrollAmount_;
    // The caption wraps once its right end has passed the left edge; with a text width of 120 it
    // wraps at -120 and restarts at clientWidth.
    if (position_ <= -textWidth_) position_ = clientWidth;
  } else {
    position_ += scrollAmount_;
    if (position_ >= clientWidth) position_ = -textWidth_;
  }
}

bool CastleMarquee::tick(base::TickMs now, int clientWidth) {
  if (!active_) return false;
  // Counts the whole kStepMs intervals since the last step: 650 ms gives 3.
  const base::TickMs due = base::elapsedMs(now, lastStep_) / kStepMs;
  if (due == 0) return false;
  // Up to kMaxCatchUpSteps missed steps are replayed. After a longer stall, such as 2000 ms with
  // 10 steps due, only one step is taken.
  const base::TickMs steps = due > kMaxCatchUpSteps ? 1 : due;
  for (base::TickMs i = 0; i < steps; ++i) step(clientWidth);
  // A catch-up advances lastStep_ by whole intervals, so the 50 ms left over from 650 counts
  // toward the next step; after a long stall the clock restarts at now.
  lastStep_ = due > kMaxCatchUpSteps ? now : lastStep_ + due * kStepMs;
  return true;
}

}  // namespace chat
