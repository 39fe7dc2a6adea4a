/*
 * Tests the parser for the three-byte scramble key and the XOR scramble, which writes each byte as
 * a hex pair and reads it back. On reading, blanks between pairs, lower case and line ends are
 * tolerated.
 */
#include "base/scramble.h"

#include <gtest/gtest.h>

#include "config/keys.h"

namespace {

base::ScrambleKey serviceKey() {
  return *base::parseScrambleKey(config::Keys{}.scrambleKeyHex);
}

TEST(ScrambleKey, ParsesSixDigitsOnly) {
  EXPECT_EQ(base::parseScrambleKey("5ac31E"), (base::ScrambleKey{0x5A, 0xC3, 0x1E}));
  // The key must be exactly six hex digits. Five or seven digits, a non-hex digit, or a leading
  // blank gives no key.
  for (const char* bad : {"", "5AC31", "5AC31E0", "5AC31G", " 5AC31"}) {
    EXPECT_FALSE(base::parseScrambleKey(bad)) << bad;
  }
}

TEST(Scramble, ByteIUsesKeyByteIPlusOneModThree) {
  base::ScrambleKey key{0x01, 0x02, 0x03};
  // 'a' ^ 2, 'b' ^ 3, 'c' ^ 1, 'd' ^ 2
  EXPECT_EQ(base::scrambleHex("abcd", key), "63616266");
  EXPECT_EQ(base::unscrambleHex("63616266", key), "abcd");
}

// The scrambled text is also tried split into spaced pairs, in lower case, and wrapped in blanks
// and CRLF. Text with no hex digits, or empty text, gives an empty string.
TEST(Unscramble, Table) {
  auto key = serviceKey();
  std::string plain = "pass123";
  std::string hex = base::scrambleHex(plain, key);
  std::string spaced;
  for (std::size_t i = 0; i < hex.size(); i += 2) spaced += hex.substr(i, 2) + " ";
  std::string lower;
  for (char c : hex)
    lower.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
  struct Case {
    std::string text;
    std::string expect;
  } cases[] = {
      {hex, plain},
      {spaced, plain},
      {lower, plain},
      {"  " + hex + "\r\n", plain},
      {"", ""},
      {"zz-", ""},
      // A digit before a non-digit, or at the end, is a byte by itself.
      {"5 A", std::string{static_cast<char>(0x05 ^ key[1]), static_cast<char>(0x0A ^ key[2])}},
      {"123", std::string{static_cast<char>(0x12 ^ key[1]), static_cast<char>(0x03 ^ key[2])}},
  };
  for (const auto& c : cases) EXPECT_EQ(base::unscrambleHex(c.text, key), c.expect) << c.text;
}

}  // namespace
