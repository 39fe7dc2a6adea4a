#pragma once
// The emotion table of "Picture/Emotion/Emotion.xml": groups of faces, each with a 32-letter
// code that travels in chat as "{code}", a tip, the full picture shown in chat (FILEORG)
// and the still picture of the picker (FILEFIXED). One table for the process, shared.

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "chat/file_check.h"

namespace chat {

struct EmotionInfo {
  std::string id;         // at most 32 characters
  std::string tip;        // at most 30 characters
  std::string fileOrg;    // full path of the picture shown in chat
  std::string fileFixed;  // full path of the still picture
  bool operator==(const EmotionInfo&) const = default;
};

struct EmotionGroup {
  int firstIndex = 0;  // image index of the group's first face
  std::string name;
  std::vector<EmotionInfo> faces;
};

class EmotionTable {
 public:
  EmotionTable() = default;
  // Reads folder + "Emotion.xml" (folder ends with '/'). A missing or malformed file, or one
  // whose second top-level node is not FACESETTING, gives an empty table and, except for a
  // missing file, `error`. Faces whose still picture is missing are left out.
  static EmotionTable load(const std::string& folder, std::string& error,
                           const FileCheck& exists = diskFileCheck());
  // The same from the file's text (tests, fuzzing).
  static EmotionTable fromXml(std::string_view xml, const std::string& folder, std::string& error,
                              const FileCheck& exists);

  bool emotionExists(std::string_view id) const { return findEmotion(id) != nullptr; }
  // Exact comparison; the first face of an id wins.
  const EmotionInfo* findEmotion(std::string_view id) const;
  const std::vector<EmotionGroup>& groups() const { return groups_; }
  std::size_t imageCount() const { return imageCount_; }

  // Every "{" + 32 letters or digits + "}" whose id is known and whose full picture exists
  // becomes <IMG src="path"> (codes compared without regard to case); others stay as text.
  std::string decodeEmotions(std::string_view text, const FileCheck& exists) const;

 private:
  void index();

  std::vector<EmotionGroup> groups_;
  std::size_t imageCount_ = 0;
  std::unordered_map<std::string, std::pair<std::size_t, std::size_t>> byId_;
};

// The picker's pages: 15 columns by 6 rows.
struct EmotionCell {
  int page = 0;
  int row = 0;
  int column = 0;
};
inline constexpr int kEmotionColumns = 15;
inline constexpr int kEmotionRows = 6;
inline constexpr int kEmotionsPerPage = kEmotionColumns * kEmotionRows;
inline constexpr int kEmotionCellSize = 30;
EmotionCell emotionCell(int index);
int emotionPageCount(std::size_t faces);
// The face under a point of the grid (pixels from its top-left corner) on `page`, or -1 for
// a point outside the cells or past the group's last face.
int emotionAt(int page, int x, int y, std::size_t faces);
// Where the preview panel goes for a hovered column: away from the pointer, to the grid's
// top-right corner over the left columns and to its top-left over the right ones; over the
// middle it stays where it is.
enum class PreviewPlace { kStay, kTopRight, kTopLeft };
PreviewPlace previewPlaceFor(int column);
// Groups whose name holds "_interest" are never offered in the picker.
bool offeredInPicker(const EmotionGroup& group);

}  // namespace chat
