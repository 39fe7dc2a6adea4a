/*
 * Holds the skin list, the chosen index and the index the engine last got. applyStartIndex applies
 * the start-up index without writing it. setSkinIndex applies a changed, in-range index and writes
 * every value. skinSheetProblem separately scans a style sheet for emptiness, UTF-8 form and
 * balanced braces, comments and quotes.
 */
#include "session/hall/skin_selection.h"

namespace session {

SkinSelection::SkinSelection(std::vector<std::string> names, int index,
                             std::function<void(int)> writeIndex, std::function<void(int)> applySkin)
    : names_(std::move(names)), index_(index), writeIndex_(std::move(writeIndex)),
      applySkin_(std::move(applySkin)) {}

void SkinSelection::applyStartIndex() {
  // An out-of-range start index applies nothing and leaves engineIndex_ at -1, so the next
  // in-range setSkinIndex always switches.
  if (index_ >= 0 && index_ < static_cast<int>(names_.size())) {
    applySkin_(index_);
    engineIndex_ = index_;
  }
}

void SkinSelection::setSkinIndex(int value) {
  if (value != engineIndex_ || static_cast<int>(names_.size()) < value) {
    if (value >= 0 && value < static_cast<int>(names_.size())) {
      applySkin_(value);
      engineIndex_ = value;
    }
  }
  // The value is stored and written even when it is outside the list and nothing was applied.
  index_ = value;
  writeIndex_(value);
}

namespace {

// Checks only each lead byte's form and that the following bytes it announces each have the
// 10xxxxxx form.
bool validUtf8(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size()) {
    const auto c = static_cast<unsigned char>(s[i]);
    std::size_t follow = 0;
    if (c < 0x80) follow = 0;
    else if ((c >> 5) == 0x06) follow = 1;
    else if ((c >> 4) == 0x0E) follow = 2;
    else if ((c >> 3) == 0x1E) follow = 3;
    else return false;
    // A lead byte needing more bytes than remain fails; e.g. a three-byte lead with only one byte
    // after it gives follow 2 > 1.
    if (follow > s.size() - i - 1) return false;
    for (std::size_t k = 1; k <= follow; ++k) {
      if ((static_cast<unsigned char>(s[i + k]) >> 6) != 0x02) return false;
    }
    i += follow + 1;
  }
  return true;
}

}  // namespace

std::string skinSheetProblem(std::string_view sheet) {
  if (sheet.find_first_not_of(" \t\r\n") == std::string_view::npos) return "样式表是空的";
  if (!validUtf8(sheet)) return "样式表不是 UTF-8 文本";
  int depth = 0;
  bool inComment = false;
  bool inString = false;
  char quote = 0;
  // One pass with three states; strings have no escapes, so a quote ends at the next identical
  // quote, and braces inside strings or comments are not counted.
  for (std::size_t i = 0; i < sheet.size(); ++i) {
    const char c = sheet[i];
    if (inComment) {
      if (c == '*' && i + 1 < sheet.size() && sheet[i + 1] == '/') {
        inComment = false;
        ++i;
      }
      continue;
    }
    if (inString) {
      if (c == quote) inString = false;
      continue;
    }
    if (c == '/' && i + 1 < sheet.size() && sheet[i + 1] == '*') {
      inComment = true;
      ++i;
    } else if (c == '"' || c == '\'') {
      inString = true;
      quote = c;
    } else if (c == '{') {
      ++depth;
    } else if (c == '}') {
      // A '}' before its '{' fails at once; e.g. "}{" returns here although the total is balanced.
      if (--depth < 0) return "样式表的括号不配对";
    }
  }
  if (inComment) return "样式表的注释没有结束";
  if (inString || depth != 0) return "样式表的括号不配对";
  return {};
}

}  // namespace session
