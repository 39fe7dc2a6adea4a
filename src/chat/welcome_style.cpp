/*
 * Converts between a WelcomeStyle and its style text and finds its positions in the dialog's
 * lists. composeWelcomeStyle writes the text; parseWelcomeStyle peels it from the end: the colour,
 * then the font name after "pt", then the shape words and the size.
 */
#include "chat/welcome_style.h"

#include "base/text.h"

namespace chat {
namespace {

constexpr std::array<std::string_view, 4> kShapeWords = {"normal ", "italic ", "bold ", "italic bold "};

bool isHexDigit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

}  // namespace

std::string composeWelcomeStyle(const WelcomeStyle& s) {
  // A shape outside 0..3 is written as normal.
  int shape = s.shape >= 0 && s.shape < 4 ? s.shape : 0;
  return "font:" + std::string(kShapeWords[static_cast<std::size_t>(shape)]) + std::to_string(s.size) +
         "pt " + s.fontName + ";color:" + base::colorToHtml(s.color);
}

WelcomeStyle parseWelcomeStyle(std::string_view text) {
  WelcomeStyle s;
  std::string_view t = base::trimBlanks(text);
  std::size_t colorAt = t.find("color:");
  if (colorAt == std::string_view::npos) {
    s.color = kWelcomeBlue;
  } else {
    // Exactly seven characters, "#" and six hex digits, are read; anything else gives colour 0.
    std::string_view hex = t.substr(colorAt + 6, 7);
    bool readable = hex.size() == 7 && hex[0] == '#';
    for (std::size_t i = 1; readable && i < hex.size(); ++i) readable = isHexDigit(hex[i]);
    s.color = readable ? base::htmlToColor(hex) : 0;
    // Example: "font:bold italic 14pt 黑体;color:#FF0000" is cut to "font:bold italic 14pt 黑体",
    // which gives font 黑体, bold and italic (shape 3) and size 14.
    t = t.substr(0, colorAt == 0 ? 0 : colorAt - 1);  // the separator before "color:" goes too
  }
  // The first "pt" in the text ends the size.
  std::size_t pt = t.find("pt");
  if (pt == std::string_view::npos) {
    s.fontName = "宋体";
    pt = t.size();
  } else {
    s.fontName = std::string(base::trimBlanks(t.substr(pt + 2)));
  }
  std::string_view head = t.substr(0, pt);
  if (base::equalsIgnoreCase(head.substr(0, 5), "font:")) head.remove_prefix(5);
  bool italic = false;
  bool bold = false;
  for (;;) {
    head = base::trimBlanks(head);
    if (base::equalsIgnoreCase(head.substr(0, 6), "normal")) {
      head.remove_prefix(6);
    } else if (base::equalsIgnoreCase(head.substr(0, 6), "italic")) {
      italic = true;
      head.remove_prefix(6);
    } else if (base::equalsIgnoreCase(head.substr(0, 4), "bold")) {
      bold = true;
      head.remove_prefix(4);
    } else {
      break;
    }
  }
  s.shape = (italic ? 1 : 0) + (bold ? 2 : 0);
  auto size = base::parseInteger(head);
  // Sizes outside 1..199 fall back to 9.
  s.size = size && *size > 0 && *size < 200 ? *size : 9;
  return s;
}

int welcomeFontIndex(std::string_view fontName) {
  for (std::size_t i = 0; i < kWelcomeFonts.size(); ++i) {
    if (kWelcomeFonts[i] == fontName) return static_cast<int>(i);
  }
  return -1;
}

int welcomeSizeIndex(int size) {
  for (std::size_t i = 0; i < kWelcomeSizes.size(); ++i) {
    if (kWelcomeSizes[i] == size) return static_cast<int>(i);
  }
  // 1 is the position of 9 in kWelcomeSizes.
  return 1;
}

int welcomeColourIndex(std::uint32_t color) {
  for (std::size_t i = 0; i < kWelcomeColours.size(); ++i) {
    // Only the low 24 bits are compared, so a colour with a high byte set still finds its entry.
    if (kWelcomeColours[i].value == (color & 0xFFFFFF)) return static_cast<int>(i);
  }
  return -1;
}

}  // namespace chat
