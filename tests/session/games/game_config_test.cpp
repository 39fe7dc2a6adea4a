// The games list: games in file order with their four nodes, missing nodes left empty or
// zero, reading stopped at a size that is no number, a damaged document read as no games.

#include "session/games/game_config.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace session::games {
namespace {

std::string list(const std::string& games) {
  return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<GameConfig><Games>" + games +
         "</Games></GameConfig>";
}

TEST(GameConfig, ReadsTheListCases) {
  struct Case {
    const char* what;
    std::string xml;
    bool whole;
    std::vector<BaseGame> games;
  };
  const Case cases[] = {
      {"two games in file order, child names unused",
       list("<Game><Name>翻牌配对</Name><URL>http://h/games/memory.html</URL><Width>420</Width>"
            "<Height>360</Height></Game>"
            "<Other><Height> 300 </Height><Width>+500</Width><URL> http://h/g.html "
            "</URL><Name>猜数字</Name></Other>"),
       true,
       {{"翻牌配对", "http://h/games/memory.html", 420, 360},
        {"猜数字", "http://h/g.html", 500, 300}}},
      {"missing nodes keep empty and zero values",
       list("<Game><Name>只有名字</Name></Game><Game><URL>http://h/u</URL><Height>7</Height></"
            "Game>"),
       true,
       {{"只有名字", "", 0, 0}, {"", "http://h/u", 0, 7}}},
      {"a size that is no number stops the reading, earlier games stay",
       list("<Game><Name>A</Name><Width>1</Width></Game><Game><Name>B</Name><Width>wide</Width></"
            "Game>"
            "<Game><Name>C</Name></Game>"),
       false,
       {{"A", "", 1, 0}}},
      {"an empty size is no number", list("<Game><Name>A</Name><Height/></Game>"), false, {}},
      {"a damaged document gives no games",
       "<GameConfig><Games><Game><Name>A</Name></Game><Game><Name>B</Nam",
       false,
       {}},
      {"another document element gives no games",
       "<Games><Game><Name>A</Name></Game></Games>",
       false,
       {}},
      {"no Games node gives no games", "<GameConfig/>", true, {}},
      {"empty text", "", false, {}},
      {"comments and text between games are no games",
       list("<!-- 注释 -->text<Game><Name>A</Name></Game>"),
       true,
       {{"A", "", 0, 0}}},
  };
  for (const Case& c : cases) {
    GameConfig config;
    EXPECT_EQ(config.loadFromText(c.xml), c.whole) << c.what;
    EXPECT_EQ(config.games(), c.games) << c.what;
    EXPECT_EQ(config.count(), c.games.size()) << c.what;
  }
}

TEST(GameConfig, GetAnswersOnlyInsideTheList) {
  GameConfig config;
  ASSERT_TRUE(config.loadFromText(list("<G><Name>A</Name></G><G><Name>B</Name></G>")));
  ASSERT_NE(config.get(1), nullptr);
  EXPECT_EQ(config.get(1)->name, "B");
  EXPECT_EQ(config.get(2), nullptr);
  EXPECT_EQ(config.get(static_cast<std::size_t>(-1)), nullptr);
}

TEST(GameConfig, ALoadEmptiesTheListFirst) {
  GameConfig config;
  ASSERT_TRUE(config.loadFromText(list("<G><Name>A</Name></G><G><Name>B</Name></G>")));
  EXPECT_FALSE(config.loadFromText("not xml"));
  EXPECT_EQ(config.count(), 0u);
}

TEST(GameConfig, AHostileListIsBounded) {
  std::string many;
  for (std::size_t i = 0; i < GameConfig::kMaxGames + 10; ++i) many += "<G><Name>g</Name></G>";
  GameConfig config;
  EXPECT_FALSE(config.loadFromText(list(many)));
  EXPECT_EQ(config.count(), GameConfig::kMaxGames);

  const std::string huge =
      list("<G><Name>" + std::string(GameConfig::kMaxBytes, 'x') + "</Name></G>");
  EXPECT_FALSE(config.loadFromText(huge));
  EXPECT_EQ(config.count(), 0u);
}

TEST(GameConfig, ReadsAFileAndAMissingFileGivesNoGames) {
  const auto dir =
      std::filesystem::temp_directory_path() / ("rc_games_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  {
    std::ofstream(dir / "Games.xml")
        << list("<G><Name>A</Name><Width>3</Width><Height>4</Height></G>");
  }
  GameConfig config;
  EXPECT_TRUE(config.loadFromFile(dir / "Games.xml"));
  EXPECT_EQ(config.games(), (std::vector<BaseGame>{{"A", "", 3, 4}}));
  EXPECT_FALSE(config.loadFromFile(dir / "missing.xml"));
  EXPECT_EQ(config.count(), 0u);
  std::filesystem::remove_all(dir);
}

TEST(GameConfig, TheDemoSitesListNamesThreeGamesWithTheirPages) {
  const std::filesystem::path web = RC_SOURCE_DIR "/data/Web/hall/";
  GameConfig config;
  ASSERT_TRUE(config.loadFromFile(web / "Games.xml"));
  ASSERT_EQ(config.count(), 3u);
  const std::string prefix = "http://127.0.0.1:8090/hall/";
  for (const BaseGame& g : config.games()) {
    EXPECT_FALSE(g.name.empty());
    EXPECT_GT(g.width, 0);
    EXPECT_GT(g.height, 0);
    ASSERT_EQ(g.url.rfind(prefix, 0), 0u) << g.url;
    EXPECT_TRUE(std::filesystem::is_regular_file(web / g.url.substr(prefix.size()))) << g.url;
  }
}

}  // namespace
}  // namespace session::games
