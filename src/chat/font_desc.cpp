/*
 * Reads and writes the sender's chat font and turns it into inline markup. loadFontConfig and
 * saveFontConfig keep a FontDesc in the [FONTCONFIG] section, using fontStylesText and
 * parseFontStyles to carry the style bits as words. formatFontHtml wraps already-safe html in a
 * style built from a FontDesc, passing the name through safeFontName first.
 */
#include "chat/font_desc.h"

#include "base/ini_file.h"
#include "base/text.h"

namespace chat {
namespace {

constexpr const char* kSection = "FONTCONFIG";

// Bytes from 0x80 up pass, so every byte of a UTF-8 name such as 宋体 is accepted.
bool isFontNameChar(unsigned char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c >= 0x80 ||
         c == ' ' || c == '-' || c == '_';
}

}  // namespace

std::string safeFontName(std::string_view name) {
  name = base::trimBlanks(name);
  // The 64-byte limit counts bytes after trimming, so a name with 22 three-byte characters is
  // refused.
  if (name.size() > 64) return {};
  for (char c : name) {
    if (!isFontNameChar(static_cast<unsigned char>(c))) return {};
  }
  return std::string(name);
}

std::string formatFontHtml(const FontDesc& font, std::string_view html) {
  std::string out = "<font style=\"font:";
  // An unset style leaves its slot empty but keeps the blanks, e.g. bold alone at 12pt gives
  // "font: bold 12pt; text-decoration:  ;".
  out += (font.styles & kFontItalic) ? "italic" : "";
  out += ' ';
  out += (font.styles & kFontBold) ? "bold" : "";
  out += ' ' + std::to_string(font.size) + "pt; text-decoration: ";
  out += (font.styles & kFontUnderline) ? "underline" : "";
  out += ' ';
  out += (font.styles & kFontStrikeOut) ? "line-through" : "";
  // A refused name gives "font-family: ;", so the screen's default font applies.
  out += "; color:" + base::colorToHtml(font.color) + "; font-family: " + safeFontName(font.name) +
         ";\">";
  out += html;
  out += "</font>";
  return out;
}

std::string fontStylesText(std::uint8_t styles) {
  std::string out;
  // Bold and italic give "fsBold,fsItalic,"; no bits give an empty string, which parses back to 0.
  if (styles & kFontBold) out += "fsBold,";
  if (styles & kFontItalic) out += "fsItalic,";
  if (styles & kFontUnderline) out += "fsUnderline,";
  if (styles & kFontStrikeOut) out += "fsStrikeOut";
  return out;
}

std::uint8_t parseFontStyles(std::string_view text) {
  std::uint8_t styles = 0;
  // Each word is searched anywhere, so order, commas and brackets do not matter and the default
  // "[]" gives no styles.
  if (text.find("fsBold") != std::string_view::npos) styles |= kFontBold;
  if (text.find("fsItalic") != std::string_view::npos) styles |= kFontItalic;
  if (text.find("fsUnderline") != std::string_view::npos) styles |= kFontUnderline;
  if (text.find("fsStrikeOut") != std::string_view::npos) styles |= kFontStrikeOut;
  return styles;
}

FontDesc loadFontConfig(const base::IniFile& ini) {
  FontDesc font;
  font.name = ini.readString(kSection, "FontName", "宋体");
  font.size = ini.readInteger(kSection, "FontSize", 12);
  // The colour is written as a signed 32-bit value and cast back to unsigned here, so all 32 bits
  // survive the round trip.
  font.color = static_cast<std::uint32_t>(ini.readInteger(kSection, "FontColor", 0));
  font.styles = parseFontStyles(ini.readString(kSection, "FontStyles", "[]"));
  return font;
}

void saveFontConfig(base::IniFile& ini, const FontDesc& font) {
  ini.writeString(kSection, "FontName", font.name);
  ini.writeInteger(kSection, "FontSize", font.size);
  ini.writeInteger(kSection, "FontColor", static_cast<std::int32_t>(font.color));
  ini.writeString(kSection, "FontStyles", fontStylesText(font.styles));
}

}  // namespace chat
