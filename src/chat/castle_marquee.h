#pragma once
// The castle label of the room's title strip: its caption (who holds the castle and for how
// long, or that it stands empty) and the scrolling of that caption. The widget only measures
// and paints; the clock, the local date-time and the text width are handed in, so the
// scrolling is tested without a display or a timer.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "base/clock.h"

namespace chat {

// The hall's castle block as the label keeps it; the capture time on the local clock (days
// since 30 December 1899).
struct CastleRecord {
  std::int32_t lordId = 0;
  std::string lordNick;
  std::int32_t ladyId = 0;
  std::string ladyNick;
  std::int32_t troops = 0;
  double captureTimeLocal = 0;
  bool operator==(const CastleRecord&) const = default;
};

// Whole seconds from `captureLocal` to `nowLocal`; 0 when the capture lies ahead or a time
// is not a number.
std::int64_t castleHeldSeconds(double captureLocal, double nowLocal);

// "(成功守城：%d天%d小时%d分%d秒)" for a span of whole seconds.
std::string castleHeldText(std::int64_t seconds);

// The caption at `nowLocal`: the holders with the time held, or the empty castle.
std::string castleCaption(const CastleRecord& record, std::string_view castleName, double nowLocal);

class CastleMarquee {
 public:
  static constexpr base::TickMs kStepMs = 200;
  static constexpr int kDefaultScrollAmount = 4;
  // Steps are caught up after a short stall; after a long one the text just moves on.
  static constexpr int kMaxCatchUpSteps = 5;

  enum class Direction { kLeftToRight, kRightToLeft };

  struct Sources {
    std::function<double()> nowLocal;                      // the local date-time
    std::function<int(const std::string&)> textWidth;      // pixels of a caption
  };

  CastleMarquee(Sources sources, std::string castleName);

  void setRecord(const CastleRecord& record);
  const CastleRecord& record() const { return record_; }
  void setDirection(Direction direction) { direction_ = direction; }
  void setScrollAmount(int pixels) { scrollAmount_ = pixels; }

  // On: the caption is refreshed and starts at the right edge (right to left) or one text
  // width left of the left edge (left to right). Off: the caption stands still.
  void setActive(bool on, base::TickMs now, int clientWidth);
  bool active() const { return active_; }

  // Runs the steps due at `now`: each refreshes the caption and moves it by the scroll
  // amount, starting over at the far edge once it has left the client area. True when the
  // caption moved or changed, so the label repaints.
  bool tick(base::TickMs now, int clientWidth);

  const std::string& caption() const { return caption_; }
  // Left edge of the caption, relative to the client area.
  int position() const { return position_; }

 private:
  void refreshCaption();
  void step(int clientWidth);

  Sources sources_;
  std::string castleName_;
  CastleRecord record_;
  Direction direction_ = Direction::kRightToLeft;
  int scrollAmount_ = kDefaultScrollAmount;
  bool active_ = false;
  base::TickMs lastStep_ = 0;
  std::string caption_;
  int textWidth_ = 0;
  int position_ = 0;
};

}  // namespace chat
