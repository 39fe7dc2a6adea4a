#pragma once
// The sender's font that travels with every chat message, the markup that shows a message
// in it, and the per-user font settings ([FONTCONFIG] of the user's Config.ini).

#include <cstdint>
#include <string>
#include <string_view>

namespace base {
class IniFile;
}

namespace chat {

// Style bits as they travel: 1 bold, 2 italic, 4 underline, 8 strike-out.
enum FontStyleBits : std::uint8_t {
  kFontBold = 1,
  kFontItalic = 2,
  kFontUnderline = 4,
  kFontStrikeOut = 8,
};

struct FontDesc {
  std::string name = "宋体";
  std::int32_t size = 12;
  std::uint32_t color = 0;  // 0x00BBGGRR
  std::uint8_t styles = 0;
  bool operator==(const FontDesc&) const = default;
};

// A font name as it may stand in a style: letters, digits, blanks, - _ and non-ASCII
// characters only; anything else gives an empty name (the screen's font is used).
std::string safeFontName(std::string_view name);

// <font style="font:italic bold 12pt; text-decoration: underline line-through;
// color:#RRGGBB; font-family: NAME;"> + html + </font>. `html` must already be safe.
std::string formatFontHtml(const FontDesc& font, std::string_view html);

// "fsBold," "fsItalic," "fsUnderline," "fsStrikeOut" for the bits that are set; and back,
// by looking for each word anywhere in the text.
std::string fontStylesText(std::uint8_t styles);
std::uint8_t parseFontStyles(std::string_view text);

// [FONTCONFIG] FontName, FontSize, FontColor, FontStyles with the defaults 宋体, 12, 0, "[]".
FontDesc loadFontConfig(const base::IniFile& userConfig);
void saveFontConfig(base::IniFile& userConfig, const FontDesc& font);

}  // namespace chat
