#pragma once
// The skin choice of the program: which skin the engine shows and the index written through to
// Skin/Skin.ini, plus the check that a skin's style sheet is usable before it is applied.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace session {

class SkinSelection {
 public:
  // `writeIndex` stores SkinIndex in Skin/Skin.ini; `applySkin` switches the engine to a skin
  // (it is only called with an index inside the list).
  SkinSelection(std::vector<std::string> names, int index, std::function<void(int)> writeIndex,
                std::function<void(int)> applySkin);

  // Selects at start-up without writing the file.
  void applyStartIndex();
  // The skin menu's choice: switch when it differs from the current skin (or the list is too
  // short for it), and write it in every case.
  void setSkinIndex(int value);

  int index() const { return index_; }
  const std::vector<std::string>& names() const { return names_; }

 private:
  std::vector<std::string> names_;
  int index_ = 0;
  int engineIndex_ = -1;
  std::function<void(int)> writeIndex_;
  std::function<void(int)> applySkin_;
};

// Why a style sheet cannot be a skin ("" when it can): empty, not UTF-8, or unbalanced braces
// or comments, which the style engine would half-apply.
std::string skinSheetProblem(std::string_view sheet);

}  // namespace session
