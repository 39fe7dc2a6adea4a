/*
 * Checks that parsePlayerParams accepts exactly five arguments, where the fourth (the count) must
 * be a plain run of decimal digits. It also checks that the other four texts lose surrounding
 * whitespace but keep their inner characters unchanged.
 */
#include <gtest/gtest.h>

#include "player/player_params.h"

namespace player {
namespace {

struct ParamCase {
  const char* name;
  std::vector<std::string> args;
  // Whether parsing is expected to yield a value.
  bool accepted;
};

// Test names show the case, not its bytes.
void PrintTo(const ParamCase& c, std::ostream* os) { *os << c.name; }

class ParamsTest : public testing::TestWithParam<ParamCase> {};

TEST_P(ParamsTest, AcceptsOnlyFiveParametersWithADecimalCount) {
  EXPECT_EQ(parsePlayerParams(GetParam().args).has_value(), GetParam().accepted);
}

// Blank texts pass; a count with a sign, a letter, a leading space, a path, nothing at all, or
// eleven digits does not.
INSTANTIATE_TEST_SUITE_P(
    Cases, ParamsTest,
    testing::Values(ParamCase{"five", {"a", "b", "g.png", "520", "t"}, true},
                    ParamCase{"none", {}, false}, ParamCase{"four", {"a", "b", "g.png", "520"}, false},
                    ParamCase{"six", {"a", "b", "g.png", "520", "t", "x"}, false},
                    ParamCase{"blank_texts", {"", "  ", "g.png", "888", ""}, true},
                    ParamCase{"count_with_letter", {"a", "b", "g.png", "52a", "t"}, false},
                    ParamCase{"count_negative", {"a", "b", "g.png", "-520", "t"}, false},
                    ParamCase{"count_leading_space", {"a", "b", "g.png", " 520", "t"}, false},
                    ParamCase{"count_path", {"a", "b", "g.png", "../../etc/x", "t"}, false},
                    ParamCase{"count_empty", {"a", "b", "g.png", "", "t"}, false},
                    ParamCase{"count_eleven_digits", {"a", "b", "g.png", "12345678901", "t"}, false}),
    [](const auto& info) { return std::string(info.param.name); });

// The count is not trimmed (the leading-space case is refused), while the other fields lose outer
// spaces, tabs and newlines but keep inner ones, as in "玫瑰 一束".
TEST(ParamsTextTest, TrimsEveryTextButTheCount) {
  auto p = parsePlayerParams({" 小明 ", "\t小红\n", "  /pics/rose.png ", "520", " 玫瑰 一束 "});
  ASSERT_TRUE(p);
  EXPECT_EQ(p->fromUserInfo, "小明");
  EXPECT_EQ(p->toUserInfo, "小红");
  EXPECT_EQ(p->giftFile, "/pics/rose.png");
  EXPECT_EQ(p->countText, "520");
  EXPECT_EQ(p->giftInfo, "玫瑰 一束");
}

// Quotes, $(...) and semicolons come through as given, not stripped or escaped.
TEST(ParamsTextTest, KeepsQuotesAndShellCharactersInsideTexts) {
  auto p = parsePlayerParams({"a\"b $(x); c", "d", "g", "9999", "'e'"});
  ASSERT_TRUE(p);
  EXPECT_EQ(p->fromUserInfo, "a\"b $(x); c");
  EXPECT_EQ(p->giftInfo, "'e'");
}

}  // namespace
}  // namespace player
