#include "base/gbk.h"

#include <gtest/gtest.h>

namespace {

TEST(Gbk, RoundTripsChineseAndAscii) {
  const std::string utf8 = "房间密码错误 room 1001";
  std::string gbk = base::utf8ToGbk(utf8);
  // Six Chinese characters of two bytes each, then 10 ASCII bytes.
  EXPECT_EQ(gbk.size(), 6u * 2 + 10);
  EXPECT_EQ(static_cast<unsigned char>(gbk[0]), 0xB7);  // 房 = B7 BF
  EXPECT_EQ(base::gbkToUtf8(gbk), utf8);
}

TEST(Gbk, UnconvertibleAndInvalidInputIsMarkedNotDropped) {
  EXPECT_EQ(base::utf8ToGbk("a\xFF"
                            "b"),
            "a?b");
  EXPECT_EQ(base::utf8ToGbk("a\xF0\x9F\x98\x80"
                            "b"),
            "a?b");                                                      // emoji: not in GBK
  EXPECT_EQ(base::gbkToUtf8(std::string("x\x81", 2)), "x\xEF\xBF\xBD");  // cut lead byte
}

TEST(Gbk, CutNeverSplitsACharacter) {
  std::string gbk = base::utf8ToGbk("a房间");  // 1 + 2 + 2 bytes
  struct Case {
    std::size_t max;
    std::size_t expect;
  } cases[] = {{0, 0}, {1, 1}, {2, 1}, {3, 3}, {4, 3}, {5, 5}, {99, 5}};
  for (auto c : cases) {
    EXPECT_EQ(base::gbkPrefixLength(gbk, c.max), c.expect) << "max " << c.max;
  }
  EXPECT_EQ(base::gbkCut(gbk, 4), gbk.substr(0, 3));
}

TEST(Gbk, FieldTextIsCutAtACharacterBoundary) {
  // A 26-byte caption: 13 Chinese characters fit exactly, a 27th byte would split one.
  std::string thirteen = "房间房间房间房间房间房间房";
  EXPECT_EQ(base::utf8ToGbkField(thirteen, 26).size(), 26u);
  EXPECT_EQ(base::utf8ToGbkField("a" + thirteen, 26).size(), 25u);
  EXPECT_EQ(base::gbkToUtf8(base::utf8ToGbkField("a" + thirteen, 26)), "a房间房间房间房间房间房间");
  EXPECT_EQ(base::utf8ToGbkField("abc", 0), "");
  EXPECT_EQ(base::utf8ToGbkField("abc", 10), "abc");
}

}  // namespace
