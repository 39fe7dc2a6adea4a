#pragma once
// One chat screen as a model: the lines shown since the last clear, the row limit that
// empties the screen at once when reached, and the switches that drop line kinds. The web
// view follows through ScreenSink (append or clear) and can re-render from rows().

#include <cstdint>
#include <deque>
#include <string>

#include "chat/chat_line.h"

namespace chat {

class ScreenSink {
 public:
  virtual ~ScreenSink() = default;
  virtual void screenCleared() = 0;
  virtual void lineAppended(const std::string& html, bool scroll) = 0;
  virtual void backgroundChanged(const std::string& /*file*/) {}
};

class ScreenModel {
 public:
  static constexpr std::uint16_t kDefaultMaxRow = 150;
  // With no row limit (0) the screen never clears itself; the model still keeps only the
  // newest kMaxKeptRows for re-rendering, so memory stays bounded.
  static constexpr std::size_t kMaxKeptRows = 2000;

  explicit ScreenModel(std::uint16_t maxRow = kDefaultMaxRow) : maxRow_(maxRow) {}

  void setSink(ScreenSink* sink) { sink_ = sink; }
  void setMaxRow(std::uint16_t maxRow) { maxRow_ = maxRow; }
  std::uint16_t maxRow() const { return maxRow_; }

  bool autoScroll = true;
  bool disReceChat = false;         // drop public chat and whisper lines
  bool disReceComeAndOut = false;   // drop user-left lines

  // False when the line was dropped by a switch.
  bool append(const Line& line);
  void clearAll();

  std::size_t rowCount() const { return rowCount_; }
  const std::deque<std::string>& rows() const { return rows_; }
  const std::string& background() const { return background_; }
  // The picture behind the lines (empty: none); the sink hears of a change only.
  void setBackground(std::string file);

 private:
  std::uint16_t maxRow_;
  std::size_t rowCount_ = 0;
  std::deque<std::string> rows_;
  std::string background_;
  ScreenSink* sink_ = nullptr;
};

}  // namespace chat
