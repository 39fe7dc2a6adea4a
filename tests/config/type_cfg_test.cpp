/*
 * These tests check that TypeCfg reads role names and their entry templates from UserLevel.ini in
 * the program folder, and the week-star and month-star lines from its [Message] section. When the
 * file is missing, they check that it falls back to defaults. Each test writes the file through
 * the fixture before building TypeCfg, because the constructor reads it then. formatStarLine is
 * tested on its own with a fixed set of arguments.
 */
#include "config/type_cfg.h"

#include "config_fixture.h"

namespace {

using config::TypeCfg;
using TypeCfgTest = config_test::ProgramFolderTest;

TEST_F(TypeCfgTest, RolesInFileOrderWithTheirTemplates) {
  writeFile("UserLevel.ini",
            "[UserInRoom]\r\n管理员=[ROLEGIF][ROLE] [USER] 进入\r\nVIP=[USER] 来了 [CAR]\r\n"
            "vip=second line of a repeated name\r\n"
            "[Message]\r\nInRoom_WeekStar=周星 %S %S(%d)\r\n");
  TypeCfg cfg(appPath_);
  EXPECT_EQ(cfg.appPath, appPath_);
  // Names keep file order, and "vip" is listed even though "VIP" came before it.
  ASSERT_EQ(cfg.roleNames, (std::vector<std::string>{"管理员", "VIP", "vip"}));
  EXPECT_EQ(cfg.roleTemplates[0], "[ROLEGIF][ROLE] [USER] 进入");
  EXPECT_EQ(cfg.roleTemplates[2], "[USER] 来了 [CAR]");  // a repeated name reads its first value
  struct Case {
    const char* name;
    int index;
  } cases[] = {{"管理员", 0}, {" Vip ", 1}, {"VIP", 1}, {"guest", -1}, {"", -1}};
  // Lookup trims spaces and ignores case, so " Vip " gives 1, the first of the two matching
  // entries; an unknown or empty name gives -1.
  for (const auto& c : cases) EXPECT_EQ(cfg.indexOfRole(c.name), c.index) << c.name;
  EXPECT_EQ(cfg.roleTemplate(1), "[USER] 来了 [CAR]");
  // Indexes outside 0..2, whether negative or past the end, give an empty template rather than
  // failing.
  EXPECT_EQ(cfg.roleTemplate(-1), "");
  EXPECT_EQ(cfg.roleTemplate(3), "");
  EXPECT_EQ(cfg.inRoomWeekStar, "周星 %S %S(%d)");
  // [Message] has no month-star key, so the default line stays.
  EXPECT_EQ(cfg.inRoomMonthStar, config::kDefaultStarLine);
}

TEST_F(TypeCfgTest, MissingFileGivesDefaults) {
  TypeCfg cfg(appPath_);
  EXPECT_TRUE(cfg.roleNames.empty());
  EXPECT_EQ(cfg.inRoomWeekStar, "【系统】：%S %S(%d) 进入房间");
  EXPECT_EQ(cfg.inRoomMonthStar, "【系统】：%S %S(%d) 进入房间");
  EXPECT_EQ(cfg.indexOfRole("x"), -1);
}

TEST(StarLine, FormatsWithoutPrintf) {
  struct Case {
    const char* format;
    const char* expect;
  } cases[] = {
      {config::kDefaultStarLine, "【系统】：周星 小明(10001) 进入房间"},
      {"%s/%s/%d/%d", "周星/小明/10001/10001"},
      {"%S %S %S", "周星 小明 %S"},  // a third string has no argument
      {"100%% %n %x %", "100% %n %x %"},
      {"", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TypeCfg::formatStarLine(c.format, "周星", "小明", 10001), c.expect) << c.format;
  }
}

}  // namespace
