/*
 * Tests loadPlayerSetup against files written into a fresh temporary directory for each test. The
 * loader is given a picture reader that parses "WIDTHxHEIGHT" text, a seeded random engine with
 * unique draws, and the gift count passed to load(), which names the configuration v<count>.xml.
 * Successful loads are checked for picture sizes, the configured points, and gift start points
 * that stay inside the background. Failing loads are checked for the ParamErrorID they end with
 * and for a non-empty detail. SetUp must run before load(), since load() reads the files SetUp
 * writes.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "player/player_setup.h"

namespace player {
namespace {

namespace fs = std::filesystem;

// Pictures here are text files holding "WIDTHxHEIGHT"; anything else does not decode. The
// program reads real pictures through Qt; these rules only need a size or a refusal.
std::optional<Size> textPicture(const std::string& path) {
  std::ifstream in(path);
  Size s;
  char x = 0;
  // Extraction stops at the first failure. "400x300" gives 400 by 300, while "garbage" or "not a
  // picture" fail on the first number and are refused.
  if (in >> s.width >> x >> s.height && x == 'x') return s;
  return std::nullopt;
}

// The (-1, -1) card point leaves the card's position to the loader. The three <p> points become
// the gift end points in order.
const char* kGoodConfig = R"(<card>
  <config>
    <background>bg.png</background><card>card.png</card>
    <cardpoint x="-1" y="-1"/><frompoint x="1" y="2"/><givepoint x="3" y="4"/>
    <topoint x="5" y="6"/><giftpoint x="7" y="8"/>
  </config>
  <points><p x="10" y="20"/><p x="30" y="40"/><p x="50" y="60"/></points>
</card>)";

class SetupTest : public testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test name keep concurrent runs and different tests from sharing
    // files.
    dir_ = fs::temp_directory_path() / ("player_setup_" + std::to_string(::getpid()) + "_" +
                                        testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears anything left behind by a run that was killed before TearDown.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    // Defaults are a 400x300 background, a 200x100 card, a 40x30 gift and the configuration for
    // the default count 520.
    write("bg.png", "400x300");
    write("card.png", "200x100");
    write("gift.png", "40x30");
    write("v520.xml", kGoodConfig);
  }
  void TearDown() override { fs::remove_all(dir_); }
  void write(const std::string& name, const std::string& text) { std::ofstream(dir_ / name) << text; }
  std::string app() const { return dir_.string() + "/"; }
  PlayerSetup load(const std::string& count = "520", std::string gift = "") {
    // An empty gift means the default picture; the error cases pass a path that is never written.
    if (gift.empty()) gift = app() + "gift.png";
    // Seed 5 makes every run draw the same start points, and the equal-margins test relies on the
    // unique draws.
    RandomEngine engine(5);
    engine.setUnique(true);
    // The leading spaces on the names are expected to be trimmed, as the sender check in the first
    // test shows.
    return loadPlayerSetup({" 发送者", " 接收者", gift, count, "玫瑰"}, app(), textPicture, engine);
  }

  fs::path dir_;
};

TEST_F(SetupTest, ReadsEverythingFromAGoodConfiguration) {
  PlayerSetup s = load();
  ASSERT_EQ(s.error, ParamErrorID::kReady) << s.detail;
  EXPECT_EQ(s.params.fromUserInfo, "发送者");
  EXPECT_EQ(s.background, (Size{400, 300}));
  EXPECT_EQ(s.gift, (Size{40, 30}));
  EXPECT_EQ(s.card.fromUserPoint, (Point{1, 2}));
  EXPECT_EQ(s.card.giftInfoPoint, (Point{7, 8}));
  EXPECT_EQ(s.giftEnds, (std::vector<Point>{{10, 20}, {30, 40}, {50, 60}}));
  ASSERT_EQ(s.giftStarts.size(), 3u);
  // Each start keeps the whole gift on the background: x in 0..360 and y in 0..270 for a 40x30
  // gift on a 400x300 background.
  for (Point p : s.giftStarts) {
    EXPECT_GE(p.x, 0);
    EXPECT_LE(p.x, 400 - 40);
    EXPECT_GE(p.y, 0);
    EXPECT_LE(p.y, 300 - 30);
  }
  // (-1, -1): left edge at half the width, bottom on the bottom.
  EXPECT_EQ(s.cardTopLeft({200, 100}), (Point{200, 200}));
}

TEST_F(SetupTest, AnExplicitCardPointIsKept) {
  std::string config = kGoodConfig;
  // Replaces the 13 characters of the first x="-1" y="-1", which is the card point, with a fixed
  // position.
  config.replace(config.find("x=\"-1\" y=\"-1\""), 13, "x=\"12\" y=\"34\"");
  write("v888.xml", config);
  PlayerSetup s = load("888");
  ASSERT_EQ(s.error, ParamErrorID::kReady) << s.detail;
  EXPECT_EQ(s.cardTopLeft({200, 100}), (Point{12, 34}));
}

TEST_F(SetupTest, EqualMarginsDrawEveryCoordinateFromOnePool) {
  write("bg.png", "45x35");  // margins 5 and 5: six numbers for twelve coordinates at most
  std::string config = kGoodConfig;
  write("v6.xml", config);
  PlayerSetup s = load("6");
  ASSERT_EQ(s.error, ParamErrorID::kReady) << s.detail;
  std::multiset<int> drawn;
  // Both coordinates of every start go into one multiset, so a value repeated across x and y would
  // show.
  for (Point p : s.giftStarts) drawn.insert({p.x, p.y});
  // Three copies take six distinct numbers of 0..5: each exactly once.
  EXPECT_EQ(drawn, (std::multiset<int>{0, 1, 2, 3, 4, 5}));
}

struct ErrorCase {
  const char* name;
  const char* file;     // written before loading ("" for none)
  const char* content;
  const char* count;
  // When set, the gift points at nothing.png, which is never written.
  bool giftMissing;
  ParamErrorID want;
};

// Test names show the case, not its bytes.
void PrintTo(const ErrorCase& c, std::ostream* os) { *os << c.name; }

class SetupErrorTest : public SetupTest, public testing::WithParamInterface<ErrorCase> {};

TEST_P(SetupErrorTest, EndsWithTheRightParamErrorID) {
  const ErrorCase& c = GetParam();
  // An empty file name leaves only the files SetUp wrote.
  if (*c.file) write(c.file, c.content);
  PlayerSetup s = load(c.count, c.giftMissing ? app() + "nothing.png" : "");
  EXPECT_EQ(s.error, c.want) << s.detail;
  EXPECT_FALSE(s.detail.empty());
}

// The last argument turns each case's name into its test name.
INSTANTIATE_TEST_SUITE_P(
    Cases, SetupErrorTest,
    testing::Values(
        ErrorCase{"count_not_decimal", "", "", "5x", false, ParamErrorID::kParameters},
        ErrorCase{"no_configuration_file", "", "", "521", false, ParamErrorID::kConfiguration},
        ErrorCase{"damaged_xml", "v1.xml", "<card><config>", "1", false, ParamErrorID::kConfiguration},
        ErrorCase{"no_points_node", "v2.xml", "<c><config><background>bg.png</background></config></c>", "2",
                  false, ParamErrorID::kConfiguration},
        ErrorCase{"no_config_node", "v3.xml", "<c><points><p x='1' y='1'/></points></c>", "3", false,
                  ParamErrorID::kConfiguration},
        ErrorCase{"point_without_y", "v4.xml",
                  "<c><config><background>bg.png</background><card>card.png</card><cardpoint x='-1' y='-1'/>"
                  "<frompoint x='1' y='1'/><givepoint x='1' y='1'/><topoint x='1' y='1'/>"
                  "<giftpoint x='1' y='1'/></config><points><p x='1'/></points></c>",
                  "4", false, ParamErrorID::kConfiguration},
        ErrorCase{"gift_missing", "", "", "520", true, ParamErrorID::kConfiguration},
        ErrorCase{"background_unreadable", "bg.png", "not a picture", "520", false, ParamErrorID::kBackground},
        ErrorCase{"gift_unreadable", "gift.png", "garbage", "520", false, ParamErrorID::kGiftPicture}),
    [](const auto& info) { return std::string(info.param.name); });

// A picture file that is absent is a configuration error. One that exists but fails to decode ends
// in kBackground or kGiftPicture instead, as the error cases show.
TEST_F(SetupTest, AMissingCardPictureIsAConfigurationError) {
  fs::remove(dir_ / "card.png");
  EXPECT_EQ(load().error, ParamErrorID::kConfiguration);
}

TEST_F(SetupTest, AMissingBackgroundFileIsAConfigurationError) {
  fs::remove(dir_ / "bg.png");
  EXPECT_EQ(load().error, ParamErrorID::kConfiguration);
}

}  // namespace
}  // namespace player
