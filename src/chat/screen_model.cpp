/*
 * Filters chat lines, stores them and forwards them to the sink, and empties the screen when the
 * row limit is reached.
 */
#include "chat/screen_model.h"

namespace chat {

bool ScreenModel::append(const Line& line) {
  if (disReceChat && (line.kind == LineKind::kPublicChat || line.kind == LineKind::kWhisper)) {
    return false;
  }
  if (disReceComeAndOut && line.kind == LineKind::kOutRoom) return false;
  // Checked after the switches, so a dropped line never changes the background.
  if (!line.background.empty() && line.background != background_) {
    background_ = line.background;
    if (sink_) sink_->backgroundChanged(background_);
  }
  // The limit empties the whole screen at once; old lines are never trimmed one by one.
  if (maxRow_ != 0 && rowCount_ >= maxRow_) clearAll();
  // With a limit of 150 the clear above keeps rows_ far under 2000; this cap acts only when the
  // limit is 0 or above 2000.
  if (rows_.size() == kMaxKeptRows) rows_.pop_front();
  rows_.push_back(line.html);
  ++rowCount_;
  if (sink_) sink_->lineAppended(line.html, autoScroll);
  return true;
}

void ScreenModel::setBackground(std::string file) {
  if (file == background_) return;
  background_ = std::move(file);
  if (sink_) sink_->backgroundChanged(background_);
}

void ScreenModel::clearAll() {
  rows_.clear();
  rowCount_ = 0;
  if (sink_) sink_->screenCleared();
}

}  // namespace chat
