#include "config/keys_file.h"

#include <gtest/gtest.h>

namespace {

TEST(KeysFile, DefaultsWithoutTheSection) {
  config::Keys keys = config::readKeys(base::IniFile::fromBytes("[SET]\r\nSiteName=x\r\n"));
  config::Keys defaults;
  EXPECT_EQ(keys.packetKey, defaults.packetKey);
  EXPECT_EQ(keys.launcherIdKey, defaults.launcherIdKey);
  EXPECT_EQ(keys.launcherPasswordKey, defaults.launcherPasswordKey);
  EXPECT_EQ(keys.loginServerKey, defaults.loginServerKey);
  EXPECT_EQ(keys.scrambleKeyHex, defaults.scrambleKeyHex);
  EXPECT_EQ(defaults.packetKey.size(), 32u);
}

TEST(KeysFile, EachKeyCanBeSetAndBadValuesKeepTheDefault) {
  config::Keys keys = config::readKeys(base::IniFile::fromBytes(
      "[keys]\r\npacketkey=0123456789abcdef0123456789abcdef\r\nLauncherIDKey=id-key\r\n"
      "LauncherPasswordKey=pw-key\r\nLoginServerKey=   \r\nScrambleKey=12345G\r\n"));
  config::Keys defaults;
  EXPECT_EQ(keys.packetKey, "0123456789abcdef0123456789abcdef");
  EXPECT_EQ(keys.launcherIdKey, "id-key");
  EXPECT_EQ(keys.launcherPasswordKey, "pw-key");
  EXPECT_EQ(keys.loginServerKey, defaults.loginServerKey);  // blank
  EXPECT_EQ(keys.scrambleKeyHex, defaults.scrambleKeyHex);  // not six digits
  keys = config::readKeys(base::IniFile::fromBytes("[Keys]\nScrambleKey=a1b2c3\n"));
  EXPECT_EQ(keys.scrambleKeyHex, "a1b2c3");
}

TEST(KeysFile, MissingConfigGivesDefaults) {
  EXPECT_EQ(config::loadKeys("/nonexistent-folder/").packetKey, config::Keys{}.packetKey);
}

}  // namespace
