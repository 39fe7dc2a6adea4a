#pragma once
// The welcome style of a room: the font in which its welcome words and description are
// shown, kept as style text "font:" shape size "pt " font ";color:#RRGGBB". The dialog's
// lists and both directions of the text live here.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace chat {

inline constexpr std::array<std::string_view, 9> kWelcomeFonts = {
    "宋体", "仿宋_GB2312", "黑体", "楷体_GB2312", "新宋体", "方正舒体", "华文细黑", "隶书", "幼圆"};
inline constexpr std::array<std::string_view, 4> kWelcomeShapes = {"常规", "斜体", "粗体", "粗斜体"};
inline constexpr std::array<int, 8> kWelcomeSizes = {8, 9, 10, 11, 12, 14, 16, 18};
inline constexpr std::uint32_t kWelcomeBlue = 16711680;  // 0x00BBGGRR: blue
// The colour list: the sixteen standard colours, values 0x00BBGGRR.
struct NamedColour {
  std::string_view name;
  std::uint32_t value;
};
inline constexpr std::array<NamedColour, 16> kWelcomeColours = {{
    {"黑色", 0x000000}, {"褐红", 0x000080}, {"绿色", 0x008000}, {"橄榄", 0x008080},
    {"藏青", 0x800000}, {"紫色", 0x800080}, {"青色", 0x808000}, {"灰色", 0x808080},
    {"银色", 0xC0C0C0}, {"红色", 0x0000FF}, {"酸橙", 0x00FF00}, {"黄色", 0x00FFFF},
    {"蓝色", 0xFF0000}, {"紫红", 0xFF00FF}, {"浅绿", 0xFFFF00}, {"白色", 0xFFFFFF},
}};
inline constexpr const char* kDefaultWelcomeStyle = "font:normal 9pt宋体;color:#0000FF";

struct WelcomeStyle {
  std::string fontName = "宋体";
  int shape = 0;  // index into kWelcomeShapes
  int size = 9;
  std::uint32_t color = kWelcomeBlue;
  bool operator==(const WelcomeStyle&) const = default;
};

// "font:" + shape word + size "pt " + font name + ";color:" + colour. The shape words are
// the CSS ones of each entry: "normal ", "italic ", "bold ", "italic bold ".
std::string composeWelcomeStyle(const WelcomeStyle& style);

// Reads a style text back, whatever wrote it: a missing "color:" gives blue and an
// unreadable colour 0; a missing "pt" gives 宋体; a size that is not a number gives 9; the
// words before the size set italic and bold in any order.
WelcomeStyle parseWelcomeStyle(std::string_view text);

// Positions in the dialog's lists: -1 for a font that is not listed; sizes that are not
// listed select 9.
int welcomeFontIndex(std::string_view fontName);
int welcomeSizeIndex(int size);
// -1 for a colour that is not one of the list's.
int welcomeColourIndex(std::uint32_t color);

}  // namespace chat
