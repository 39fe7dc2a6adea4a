#include "config/skin_settings.h"

#include "config_fixture.h"

namespace {

using SkinSettingsTest = config_test::ProgramFolderTest;

TEST_F(SkinSettingsTest, AbsentFilePlacesTheLoginControlsAtZeroToFortyThree) {
  config::SkinSettings skin(appPath_);
  EXPECT_EQ(skin.skinIndex, 0);
  EXPECT_TRUE(skin.skins.empty());
  for (std::size_t i = 0; i < config::kLoginLayoutCount; ++i) {
    EXPECT_EQ(skin.loginLayout[i], static_cast<int>(i));
  }
  EXPECT_EQ(skin.layoutValue("lable_id_left"), 0);
  EXPECT_EQ(skin.layoutValue("btn_cancel_height"), 43);
  EXPECT_EQ(skin.layoutValue("no_such_key"), -1);
  EXPECT_FALSE(skin.hasFrameSkin());
}

TEST_F(SkinSettingsTest, ReadsIndexSkinsAndLayout) {
  writeFile("Skin/Skin.ini",
            "[Set]\r\nSkinIndex=1\r\n[Skins]\r\n经典=Classic.qss\r\n蓝色 = Blue.qss\r\n"
            "[Login]\r\nbtn_login_left=210\r\nEDIT_ID_TOP=88\r\ncheck_pwd_width=oops\r\n");
  writeFile("Skin/frame.skn", "x");
  config::SkinSettings skin(appPath_);
  EXPECT_EQ(skin.skinIndex, 1);
  using Pairs = std::vector<std::pair<std::string, std::string>>;
  EXPECT_EQ(skin.skins, (Pairs{{"经典", "Classic.qss"}, {"蓝色", "Blue.qss"}}));
  EXPECT_EQ(skin.layoutValue("btn_login_left"), 210);
  EXPECT_EQ(skin.layoutValue("edit_id_top"), 88);
  EXPECT_EQ(skin.layoutValue("check_pwd_width"), 26);  // not a number: its default
  EXPECT_EQ(skin.skinFilePath("Blue.qss"), appPath_ + "Skin/Blue.qss");
  EXPECT_TRUE(skin.hasFrameSkin());
}

TEST_F(SkinSettingsTest, WritingTheIndexKeepsTheRestOfTheFile) {
  writeFile("Skin/Skin.ini", "[Set]\r\nSkinIndex=0\r\n\r\n[Skins]\r\n经典=Classic.qss\r\n");
  config::SkinSettings skin(appPath_);
  skin.writeSkinIndex(3);
  EXPECT_EQ(skin.skinIndex, 3);
  EXPECT_EQ(readFile("Skin/Skin.ini"),
            "[Set]\r\nSkinIndex=3\r\n\r\n[Skins]\r\n经典=Classic.qss\r\n");
  EXPECT_EQ(config::SkinSettings(appPath_).skinIndex, 3);
}

}  // namespace
