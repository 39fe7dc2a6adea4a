#pragma once
// The one way into a chat screen for HTML that another user or a server chose: chat
// messages, welcome texts, room descriptions, notices, horn and gift words. The text is
// parsed by a real HTML5 parser (gumbo) and written out again from an allow-list, so what
// comes out is exactly what the editor and the chat lines themselves produce and nothing
// the parser and the browser could read differently:
//   - tags: font, b, i, u, s, strike, strong, em, span, p, br, img;
//   - attributes: style on all of them; color, size, face on font; src, width, height on img;
//   - style properties: color, background-color and the font ones, with values made only of
//     letters, digits, blanks and # , . % - _ ' (no brackets, so no url() or expression());
//   - sizes bounded, so one line cannot fill the screen: a font size in a style only in
//     points or pixels (or a size word) within the sizes the font dialog offers, a font's
//     size attribute at most 6, a picture's width and height at most kMaxPicturePixels;
//   - img sources only inside the program's own "Picture/" folder, rewritten to this
//     installation's copy of it;
//   - script, style, frames, objects, forms' controls, SVG and MathML go with their content;
//     any other tag (a, div, table, blink ...) is dropped and its text kept;
//   - comments, CDATA and processing instructions are dropped.
// Text and attribute values are escaped again on the way out.

#include <cstdint>
#include <string>
#include <string_view>

namespace chat {

class HtmlSanitizer {
 public:
  // More than any message the system carries (chat text is 1,000 bytes); longer input is
  // cut at a character boundary so one message can never cost much. The output stays
  // within it too, so sanitizing an output again sees all of it.
  static constexpr std::size_t kMaxInputBytes = 64 * 1024;
  // Tags nested deeper than this are dropped (their text kept).
  static constexpr int kMaxDepth = 64;
  // The widest or tallest a picture in a message is drawn, when it says how: emotions and
  // gift pictures, the pictures a line carries, are well inside it.
  static constexpr std::int32_t kMaxPicturePixels = 120;

  // `programFolder` ends with a separator; pictures are kept only under its "Picture/".
  explicit HtmlSanitizer(std::string programFolder);

  std::string sanitize(std::string_view html) const;

  const std::string& pictureRoot() const { return pictureRoot_; }

 private:
  std::string pictureRoot_;
};

// An img source as it may appear in a line: the part after the last "Picture/" folder of
// the path (any scheme, drive or folder before it is discarded) re-rooted at `pictureRoot`,
// when that part is a plain relative path to a picture file; empty otherwise.
std::string rebasePicture(std::string_view src, std::string_view pictureRoot);

// A style attribute reduced to its allowed declarations ("name:value" joined by "; ").
std::string filterStyle(std::string_view style);

}  // namespace chat
