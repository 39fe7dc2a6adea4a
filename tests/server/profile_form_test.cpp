// The pieces of the personal-details page that need no network: the origin check, the
// one-time tokens and the nickname rules.

#include <gtest/gtest.h>

#include "server/hall/form_tokens.h"
#include "server/hall/profile_html.h"
#include "server/hall/profile_page.h"
#include "server/hall/profile_save.h"

namespace server {
namespace {

TEST(ProfileOrigin, OnlyThePagesOwnOriginPosts) {
  struct Case {
    const char* host;
    const char* origin;
    const char* referer;
    bool own;
  };
  const Case cases[] = {
      {"site.test:8090", "http://site.test:8090", "", true},
      {"site.test", "https://site.test", "", true},
      {"site.test:8090", "http://site.test", "", false},
      {"site.test", "http://site.test.evil", "", false},
      {"site.test", "null", "http://site.test/profile", false},  // Origin decides when present
      {"site.test", "", "http://site.test/profile?UserID=1", true},
      {"site.test", "", "http://site.test.evil/x", false},
      {"site.test", "", "http://site.test", false},
      {"site.test", "", "", false},
      {"", "http://", "", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(fromOwnOrigin(c.host, c.origin, c.referer), c.own) << c.host << " " << c.origin << " " << c.referer;
  }
}

TEST(FormTokens, ATokenIsTakenOnceByItsUserWithinItsLifetime) {
  // Lifetime 1000 and room for 10. Issued at 5000, a token is still taken at 5999 but is gone at
  // 6000, so the end of its lifetime is exclusive.
  FormTokens tokens(1000, 10);
  const std::string a = tokens.issue(FormGrant{10001, {1, 2}}, 5000);
  const std::string b = tokens.issue(FormGrant{10002, {3}}, 5000);
  EXPECT_EQ(a.size(), 32u);
  EXPECT_EQ(a.find_first_not_of("0123456789abcdef"), std::string::npos);
  EXPECT_NE(a, b);
  auto grant = tokens.take(a, 5999);
  ASSERT_TRUE(grant);
  EXPECT_EQ(grant->userId, 10001);
  EXPECT_EQ(grant->verifiedSalt, (std::vector<std::uint8_t>{1, 2}));
  EXPECT_FALSE(tokens.take(a, 5999));  // used up
  EXPECT_FALSE(tokens.take(b, 6000));  // expired
  EXPECT_FALSE(tokens.take("", 6000));
  // Size zero shows that the used token and the expired one are both gone from the store.
  EXPECT_EQ(tokens.size(), 0u);
}

TEST(FormTokens, AFloodOfPagesDropsTheOldestTokens) {
  // Room for three: five issues at the same time keep only the last three, so the two oldest
  // tokens no longer take.
  FormTokens tokens(60000, 3);
  std::vector<std::string> issued;
  for (int i = 0; i < 5; ++i) issued.push_back(tokens.issue(FormGrant{10001 + i, {}}, 100));
  EXPECT_EQ(tokens.size(), 3u);
  EXPECT_FALSE(tokens.take(issued[0], 100));
  EXPECT_FALSE(tokens.take(issued[1], 100));
  EXPECT_EQ(tokens.take(issued[4], 100)->userId, 10005);
}

// Length is counted in GBK bytes. Thirty ASCII characters pass and 31 fail; fifteen two-byte
// characters (30 bytes) pass and sixteen (32 bytes) fail. Tabs, angle brackets and characters
// outside GBK are refused, while & and ? are allowed.
TEST(ProfileNick, RulesOfANickname) {
  struct Case {
    const char* nick;
    bool ok;
  };
  const Case cases[] = {
      {"小明", true},
      {"Tom & Jerry", true},
      {"a?b", true},
      {"", false},
      {"tab\there", false},
      {"<script>", false},
      {"123456789012345678901234567890", true},
      {"1234567890123456789012345678901", false},
      {"一二三四五六七八九十一二三四五", true},
      {"一二三四五六七八九十一二三四五六", false},
      {"emoji😀", false},  // GBK has no such character
  };
  for (const Case& c : cases) EXPECT_EQ(profileNickProblem(c.nick).empty(), c.ok) << c.nick;
}

TEST(ProfileHtml, ValuesAreEscaped) {
  // The nickname value and the problem text both go into the page, and both must come out
  // HTML-escaped, with no raw <script> left anywhere.
  const std::string page = profileFormPage("/profile", "a\"><script>", "t0k", "bad <i>");
  EXPECT_EQ(page.find("<script>"), std::string::npos);
  EXPECT_NE(page.find("a&quot;&gt;&lt;script&gt;"), std::string::npos);
  EXPECT_NE(page.find("bad &lt;i&gt;"), std::string::npos);
}

}  // namespace
}  // namespace server
