/*
 * Tests text helpers: stripping angle brackets or whole tags and cutting at the first CRLF,
 * converting colours between a stored form with red in the low byte and HTML notation, bit tests
 * modulo 32, mic state names, integer parsing in decimal and hex, trimming, replacing, and
 * ASCII-only case-insensitive comparison.
 */
#include "base/text.h"

#include <gtest/gtest.h>

namespace {

TEST(Strip, Table) {
  struct Case {
    const char* text;
    const char* angle;
    const char* tags;
  } cases[] = {
      {"a<b>c", "abc", "ac"},
      {"plain", "plain", "plain"},
      {"<b>bold</b>", "bbold/b", "bold"},
      {"a>b<c", "abc", "a>b<c"},  // '>' before '<': no tag to remove
      {"x<y", "xy", "x<y"},
      {"line1\r\nline2", "line1", "line1"},
      {"a<\r\n>b\r\nc", "a", "ab"},  // tags go first, then the cut
      {"only\nLF", "only\nLF", "only\nLF"},
      {"<i>名字</i>\r\n", "i名字/i", "名字"},
      {"", "", ""},
  };
  // stripAngleBrackets drops only the '<' and '>' characters. stripTags drops each span from '<'
  // to the next '>' and leaves an unmatched '<' in place. Both cut the text at the first CRLF but
  // keep a lone LF.
  for (const auto& c : cases) {
    EXPECT_EQ(base::stripAngleBrackets(c.text), c.angle) << c.text;
    EXPECT_EQ(base::stripTags(c.text), c.tags) << c.text;
  }
}

// In the stored form red is the low byte and blue the third, so 0x123456 becomes #563412.
TEST(Colors, Table) {
  struct Case {
    std::uint32_t color;
    const char* html;
  } cases[] = {
      {0x0000FF, "#FF0000"},  // pure red is stored as 255
      {0x00FF00, "#00FF00"}, {0xFF0000, "#0000FF"}, {0x123456, "#563412"}, {0, "#000000"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(base::colorToHtml(c.color), c.html);
    EXPECT_EQ(base::htmlToColor(c.html), c.color) << c.html;
  }
  EXPECT_EQ(base::colorToHtml(0xFF0000FF), "#FF0000");  // the top byte never shows
  EXPECT_EQ(base::htmlToColor("#ff0000"), 255u);
  // Without '#', the text is read as a decimal RGB number: 12 is 0x00000C, and swapping red with
  // blue moves that byte to the top, giving 0x0C0000. "FF0000" is neither form, so it gives 0.
  EXPECT_EQ(base::htmlToColor("12"), 0x0C0000u);  // a decimal number is accepted too
  for (const char* bad : {"", "#", "red", "FF0000", "#GG0000", "#FF 00"}) {
    EXPECT_EQ(base::htmlToColor(bad), 0u) << bad;
  }
}

// The bit index is taken modulo 32: 33 tests bit 1 and 35 gives mask 8. A false flag gives an
// empty mask.
TEST(Bits, ModuloThirtyTwo) {
  EXPECT_TRUE(base::bitIsSet(0x80000000u, 31));
  EXPECT_TRUE(base::bitIsSet(0x2u, 33));
  EXPECT_FALSE(base::bitIsSet(0x2u, 0));
  EXPECT_EQ(base::bitMask(3, true), 8u);
  EXPECT_EQ(base::bitMask(35, true), 8u);
  EXPECT_EQ(base::bitMask(3, false), 0u);
}

// Only the low seven bits choose the name, so 0x81 reads as 1. Values 7 and 0x7F have no name and
// give "".
TEST(MicStateName, LowSevenBits) {
  EXPECT_EQ(base::micStateName(0), "不在麦");
  EXPECT_EQ(base::micStateName(0x81), "公麦");
  EXPECT_EQ(base::micStateName(5), "私麦(收费私麦)");
  EXPECT_EQ(base::micStateName(6), "排麦(进入麦序)");
  EXPECT_EQ(base::micStateName(7), "");
  EXPECT_EQ(base::micStateName(0xFF), "");
}

// Leading blanks, a sign, and hex written as $ or 0x are accepted; any trailing character, a blank
// included, is refused. Hex up to 32 bits wraps into int32, so $FFFFFFFF is -1. Decimal text
// outside the int32 range and hex wider than 32 bits are refused.
TEST(ParseInteger, Table) {
  struct Case {
    const char* text;
    std::optional<std::int32_t> value;
  } cases[] = {
      {"0", 0},
      {"42", 42},
      {"  -7", -7},
      {"+5", 5},
      {"$FF", 255},
      {"0x10", 16},
      {"$FFFFFFFF", -1},
      {"2147483647", 2147483647},
      {"-2147483648", INT32_MIN},
      {"2147483648", std::nullopt},
      {"$100000000", std::nullopt},
      {"", std::nullopt},
      {"-", std::nullopt},
      {"$", std::nullopt},
      {"12a", std::nullopt},
      {"1 ", std::nullopt},
      {"abc", std::nullopt},
      {"1.5", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(base::parseInteger(c.text), c.value) << c.text;
}

TEST(Trim, BlanksAndControlsAtBothEnds) {
  // The string_view carries an explicit length so the leading NUL is part of the input. NUL, tab,
  // CR, LF and 0x1F are trimmed with the blanks, while the inner blank and multibyte UTF-8 stay.
  EXPECT_EQ(base::trimBlanks(std::string_view("\0 \t a b \r\n\x1F", 11)), "a b");
  EXPECT_EQ(base::trimBlanks("   "), "");
  EXPECT_EQ(base::trimBlanks("中文 "), "中文");
}

// Matches are replaced left to right without overlap, so "aaa" gives "ba". An empty pattern leaves
// the text unchanged.
TEST(ReplaceAll, LeftToRight) {
  EXPECT_EQ(base::replaceAll("u=[UserID]&r=[RoomID]&u2=[UserID]", "[UserID]", "7"),
            "u=7&r=[RoomID]&u2=7");
  EXPECT_EQ(base::replaceAll("aaa", "aa", "b"), "ba");
  EXPECT_EQ(base::replaceAll("x", "", "y"), "x");
}

TEST(EqualsIgnoreCase, AsciiOnly) {
  EXPECT_TRUE(base::equalsIgnoreCase("LoginServer", "loginserver"));
  EXPECT_FALSE(base::equalsIgnoreCase("Login", "Logins"));
  // Bytes outside ASCII must match exactly.
  EXPECT_TRUE(base::equalsIgnoreCase("房间", "房间"));
}

}  // namespace
