#include "config/saved_logins.h"

#include "config_fixture.h"

namespace {

using Ids = std::vector<std::string>;
using SavedLoginsTest = config_test::ProgramFolderTest;

TEST_F(SavedLoginsTest, ReadsKeysZeroToNineSkippingBlanks) {
  EXPECT_TRUE(config::readSavedLogins(appPath_).empty());
  writeFile("LoginInfo.dat",
            "[LoginID]\r\n2=300\r\n0=100\r\n1=   \r\n3=\r\n9=900\r\n10=1000\r\nx=1\r\n");
  EXPECT_EQ(config::readSavedLogins(appPath_), (Ids{"100", "300", "900"}));
}

TEST_F(SavedLoginsTest, OrderAfterSaving) {
  struct Case {
    Ids before;
    const char* saved;
    Ids after;
  } cases[] = {
      {{"7", "5", "9"}, "5", {"5", "7", "9"}},
      {{"7", "5", "9"}, "7", {"7", "5", "9"}},
      {{"7", "5", "9"}, "1", {"1", "7", "5", "9"}},
      {{}, "1", {"1"}},
      {{"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"},
       "11",
       {"11", "1", "2", "3", "4", "5", "6", "7", "8", "9"}},
      {{"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"},
       "10",
       {"10", "1", "2", "3", "4", "5", "6", "7", "8", "9"}},
      {{"7", "5"}, " ", {"7", "5"}},
  };
  for (const auto& c : cases) {
    std::filesystem::remove(appPath_ + "LoginInfo.dat");
    std::string file = "[LoginID]\r\n";
    for (std::size_t i = 0; i < c.before.size(); ++i) {
      file += std::to_string(i) + "=" + c.before[i] + "\r\n";
    }
    if (!c.before.empty()) writeFile("LoginInfo.dat", file);
    config::saveLoginId(appPath_, c.saved);
    EXPECT_EQ(config::readSavedLogins(appPath_), c.after) << c.saved;
  }
}

TEST_F(SavedLoginsTest, IdsUnderKeysPastTheListDoNotComeBack) {
  writeFile("LoginInfo.dat", "[LoginID]\r\n0=7\r\n1= \r\n5=9\r\n");
  config::saveLoginId(appPath_, "9");
  EXPECT_EQ(config::readSavedLogins(appPath_), (Ids{"9", "7"}));
  EXPECT_EQ(readFile("LoginInfo.dat"), "[LoginID]\r\n0=9\r\n1=7\r\n");
}

}  // namespace
