/*
 * Loads the emotion table from its XML, indexes faces by code, and turns "{code}" texts in chat
 * HTML into picture tags; it also holds the picker's grid arithmetic. fromXml fills groups_ in
 * file order, counts the kept faces in imageCount_ and gives each group the count reached at its
 * start as firstIndex. index() then maps each code to its group and face position, so it runs
 * after all groups are pushed, and the vectors are not changed afterwards. decodeEmotions reads
 * that map through findEmotion and checks picture files through the caller's FileCheck. The free
 * functions map a flat face index to a page, row and column, and a pixel point back to an index.
 */
#include "chat/emotion_table.h"

#include <pugixml.hpp>

#include <fstream>
#include <iterator>

#include "chat/html_text.h"
#include "gifts/gift_tip.h"

namespace chat {
namespace {

// A code is exactly 32 characters between braces, so a whole code spans 34 characters.
constexpr std::size_t kCodeLength = 32;

bool isCodeChar(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

std::string lowerAscii(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

// Length of an emotion code "{...}" starting at `at`, or 0.
std::size_t codeAt(std::string_view text, std::size_t at) {
  // The length is checked before the closing brace is read: at 0 in a 33-character text, 0 + 34 >
  // 33 gives 0.
  if (text[at] != '{' || at + kCodeLength + 2 > text.size() || text[at + kCodeLength + 1] != '}') {
    return 0;
  }
  for (std::size_t i = 1; i <= kCodeLength; ++i) {
    if (!isCodeChar(text[at + i])) return 0;
  }
  return kCodeLength + 2;
}

}  // namespace

EmotionTable EmotionTable::fromXml(std::string_view xml, const std::string& folder,
                                   std::string& error, const FileCheck& exists) {
  EmotionTable table;
  pugi::xml_document doc;
  pugi::xml_parse_result parsed =
      doc.load_buffer(xml.data(), xml.size(), pugi::parse_default | pugi::parse_declaration);
  if (!parsed) {
    error = std::string("is not well-formed XML (") + parsed.description() + ")";
    return table;
  }
  // The declaration is the first top-level node; the face settings must be the second.
  pugi::xml_node root = doc.first_child().next_sibling();
  if (std::string_view(root.name()) != "FACESETTING") {
    error = "does not have FACESETTING as its second top-level node";
    return table;
  }
  for (pugi::xml_node g : root.children("CUSTOMFACEGROUP")) {
    EmotionGroup group;
    group.name = g.attribute("name").value();
    // firstIndex is the number of faces kept so far: groups of 4 and 3 kept faces give the third
    // group firstIndex 7.
    group.firstIndex = static_cast<int>(table.imageCount_);
    for (pugi::xml_node f : g.children("FACE")) {
      EmotionInfo face;
      face.id = gifts::cutChars(f.attribute("id").value(), kCodeLength);
      face.tip = gifts::cutChars(f.attribute("tip").value(), 30);
      std::string org = f.child("FILEORG").text().get();
      // An empty FILEORG stays empty instead of becoming the bare folder, and decodeEmotions
      // treats an empty path as no picture.
      face.fileOrg = org.empty() ? std::string() : folder + org;
      face.fileFixed = folder + f.child("FILEFIXED").text().get();
      // A face is offered only with its still picture, so that a face's place in the group
      // plus the group's first index is always its picture's index.
      if (!exists(face.fileFixed)) continue;
      group.faces.push_back(std::move(face));
      ++table.imageCount_;
    }
    table.groups_.push_back(std::move(group));
  }
  table.index();
  return table;
}

EmotionTable EmotionTable::load(const std::string& folder, std::string& error,
                                const FileCheck& exists) {
  // A missing file gives an empty table and leaves `error` untouched.
  std::ifstream in(folder + "Emotion.xml", std::ios::binary);
  if (!in) return {};
  std::string xml((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return fromXml(xml, folder, error, exists);
}

void EmotionTable::index() {
  for (std::size_t g = 0; g < groups_.size(); ++g) {
    for (std::size_t f = 0; f < groups_[g].faces.size(); ++f) {
      // emplace does not overwrite, so a repeated id keeps pointing at its first face, while the
      // later face stays in its group and in imageCount_.
      byId_.emplace(groups_[g].faces[f].id, std::make_pair(g, f));
    }
  }
}

const EmotionInfo* EmotionTable::findEmotion(std::string_view id) const {
  auto it = byId_.find(std::string(id));
  // Positions rather than pointers are stored, so the returned pointer stays valid as long as
  // groups_ is not changed.
  return it == byId_.end() ? nullptr : &groups_[it->second.first].faces[it->second.second];
}

std::string EmotionTable::decodeEmotions(std::string_view text, const FileCheck& exists) const {
  // Codes are looked up once each, in order of first appearance; a found code replaces
  // every spelling of it that differs only in case.
  std::unordered_map<std::string, std::string> pictures;  // lower-case code -> <IMG ...>
  // seen is keyed by the exact spelling, so "{ABC...}" and "{abc...}" are each looked up once.
  // findEmotion compares exactly, and a picture found for one spelling serves all of them through
  // the lower-case key.
  std::unordered_map<std::string, bool> seen;
  for (std::size_t at = 0; at < text.size(); ++at) {
    std::size_t len = codeAt(text, at);
    if (len == 0) continue;
    std::string code(text.substr(at, len));
    if (seen.emplace(code, true).second) {
      const EmotionInfo* face = findEmotion(std::string_view(code).substr(1, kCodeLength));
      std::string key = lowerAscii(code);
      if (face && !face->fileOrg.empty() && !pictures.count(key) && exists(face->fileOrg)) {
        pictures.emplace(key, "<IMG src=\"" + escapeHtml(face->fileOrg) + "\">");
      }
    }
    // Jumps to the code's last character; the loop's ++ then steps past the closing brace.
    at += len - 1;
  }
  // With no pictures to insert, the text is copied as it is and the second pass is skipped.
  if (pictures.empty()) return std::string(text);
  std::string out;
  out.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    std::size_t len = codeAt(text, at);
    // The rescan uses the same codeAt, so codes match at the same positions as in the first pass;
    // anything else is copied byte by byte.
    auto it = len ? pictures.find(lowerAscii(text.substr(at, len))) : pictures.end();
    if (it != pictures.end()) {
      out += it->second;
      at += len;
    } else {
      out += text[at++];
    }
  }
  return out;
}

EmotionCell emotionCell(int index) {
  // With 90 faces per page, index 100 gives page 1 and on-page place 10, so row 0, column 10.
  int onPage = index % kEmotionsPerPage;
  return {index / kEmotionsPerPage, onPage / kEmotionColumns, onPage % kEmotionColumns};
}

int emotionPageCount(std::size_t faces) {
  // Rounds up: 90 faces give 1 page, 91 give 2, and 0 give 0.
  return static_cast<int>((faces + kEmotionsPerPage - 1) / kEmotionsPerPage);
}

int emotionAt(int page, int x, int y, std::size_t faces) {
  if (page < 0 || x < 0 || y < 0) return -1;
  const int column = x / kEmotionCellSize;
  const int row = y / kEmotionCellSize;
  if (column >= kEmotionColumns || row >= kEmotionRows) return -1;
  // The index is computed in long long so a large page number can't overflow before the
  // comparison; page 1, x 65, y 40 gives column 2, row 1 and index 107.
  const long long index = static_cast<long long>(page) * kEmotionsPerPage + row * kEmotionColumns + column;
  return index < static_cast<long long>(faces) ? static_cast<int>(index) : -1;
}

PreviewPlace previewPlaceFor(int column) {
  // Columns 0..3 send the preview to the top right, columns 11..14 to the top left, and columns
  // 4..10 leave it where it is.
  if (column < 4) return PreviewPlace::kTopRight;
  if (column > 10) return PreviewPlace::kTopLeft;
  return PreviewPlace::kStay;
}

bool offeredInPicker(const EmotionGroup& group) {
  // A case-sensitive search anywhere in the name.
  return group.name.find("_interest") == std::string::npos;
}

}  // namespace chat
