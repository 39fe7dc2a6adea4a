#include <gtest/gtest.h>

#include <QImage>
#include <filesystem>

#include "x_process.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const std::string kDisplay = RC_GUI_DISPLAY;
const fs::path kArtifacts = RC_GUI_ARTIFACTS;

// A player folder of its own per test: the program with the shipped card configurations and
// pictures beside it, as the client's program folder has it.
class GiftPlayerProcessTest : public testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() / ("gift_player_" + std::to_string(getpid()) + "_" +
                                           testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    fs::copy(fs::path(RC_SOURCE_DIR) / "data/RuvuRarov", folder_);
    fs::copy_file(RC_GIFT_PLAYER, folder_ / "GiftPlayer");
    // A gift picture of one pure colour, so a screenshot shows exactly where each copy is.
    QImage gift(48, 48, QImage::Format_ARGB32);
    gift.fill(QColor(0, 255, 0));
    gift.save(QString::fromStdString((folder_ / "gift.png").string()));
  }
  void TearDown() override { fs::remove_all(folder_); }

  std::vector<std::string> params(const std::string& count, const std::string& gift = "") {
    return {" 送礼的人", " 收礼的人", gift.empty() ? (folder_ / "gift.png").string() : gift, count, "玫瑰一束"};
  }
  std::string player() const { return (folder_ / "GiftPlayer").string(); }
  std::string errFile() const { return (folder_ / "stderr.txt").string(); }

  fs::path folder_;
};

struct RefusalCase {
  const char* name;
  int params;          // 0: none, 5: the five with the changes below
  const char* count;
  const char* breakFile;  // a file of the folder overwritten with text before the start
  bool giftMissing;
  int status;          // the ParamErrorID
};

// Test names show the case, not its bytes.
void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }

class GiftPlayerRefusalTest : public GiftPlayerProcessTest, public testing::WithParamInterface<RefusalCase> {};

// Each refusal is run twice: on a display name that does not exist, where a program that
// tried to open a window would fail inside Qt with another status, and on the test display,
// whose window list must not change.
TEST_P(GiftPlayerRefusalTest, EndsAtOnceWithoutAWindow) {
  const RefusalCase& c = GetParam();
  if (*c.breakFile) std::ofstream(folder_ / c.breakFile) << "<config><points>";
  std::vector<std::string> args;
  if (c.params == 5) args = params(c.count, c.giftMissing ? (folder_ / "missing.png").string() : "");

  xtest::Process blind(player(), args, ":987", errFile());
  EXPECT_EQ(blind.waitEnd(), c.status);
  EXPECT_NE(xtest::readFile(errFile()).find("ParamErrorID " + std::to_string(c.status)), std::string::npos)
      << xtest::readFile(errFile());

  std::string before = xtest::windowTree(kDisplay);
  xtest::Process seen(player(), args, kDisplay, errFile());
  EXPECT_EQ(seen.waitEnd(), c.status);
  EXPECT_EQ(xtest::windowTree(kDisplay), before);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GiftPlayerRefusalTest,
    testing::Values(RefusalCase{"no_parameters", 0, "", "", false, 1},
                    RefusalCase{"count_not_decimal", 5, "5x0", "", false, 1},
                    RefusalCase{"no_configuration_for_count", 5, "521", "", false, 2},
                    RefusalCase{"damaged_xml", 5, "520", "v520.xml", false, 2},
                    RefusalCase{"missing_gift_picture", 5, "520", "", true, 2},
                    RefusalCase{"damaged_background", 5, "520", "bg520.png", false, 3},
                    RefusalCase{"damaged_gift_picture", 5, "520", "gift.png", false, 4}),
    [](const auto& info) { return std::string(info.param.name); });

// The end points of v520.xml, in window coordinates (top-left of each 48 x 48 copy).
std::vector<QPoint> endPoints(const fs::path& config) {
  std::vector<QPoint> points;
  std::string xml = xtest::readFile(config.string());
  for (size_t at = xml.find("<p x=\""); at != std::string::npos; at = xml.find("<p x=\"", at + 1)) {
    int x = 0, y = 0;
    std::sscanf(xml.c_str() + at, "<p x=\"%d\" y=\"%d\"", &x, &y);
    points.push_back({x, y});
  }
  return points;
}

TEST_F(GiftPlayerProcessTest, Card520FliesTwelveCopiesToTheirEndPointsAndEndsAfterFiveSeconds) {
  std::vector<QPoint> ends = endPoints(folder_ / "v520.xml");
  ASSERT_EQ(ends.size(), 12u);
  xtest::Process p(player(), params("520"), kDisplay, errFile());
  std::vector<std::string> windows;
  ASSERT_TRUE(xtest::waitFor([&] {
    windows = xtest::windowsNamed(kDisplay, "GiftPlayer");
    return windows.size() == 2 || !p.running();
  })) << xtest::readFile(errFile());
  auto shown = xtest::Clock::now();
  ASSERT_EQ(windows.size(), 2u) << "background and animation windows; " << xtest::readFile(errFile());

  // The windows lie centred on the 1280 x 800 screen, 520 x 360 in size.
  const QPoint origin(1280 / 2 - 520 / 2, 800 / 2 - 360 / 2);
  const QColor green(0, 255, 0);
  QImage shot;
  int atEnd = 0;
  fs::create_directories(kArtifacts);
  std::string file = (kArtifacts / "gift_player_520.png").string();
  bool arrived = xtest::waitFor([&] {
    shot = xtest::screenshot(kDisplay, file);
    atEnd = 0;
    for (QPoint e : ends) {
      QPoint centre = origin + e + QPoint(24, 24);
      if (!shot.isNull() && shot.pixelColor(centre) == green) ++atEnd;
    }
    return atEnd == 12 || !p.running();
  });
  EXPECT_TRUE(arrived);
  EXPECT_EQ(atEnd, 12) << "copies found at their end points; screenshot " << file;
  // The card sits on the bottom edge from the middle: its cream face shows there.
  QColor card = shot.pixelColor(origin + QPoint(520 / 2 + 130, 360 - 60 + 30));
  EXPECT_GT(card.red(), 200) << "card face at the lower right; screenshot " << file;

  ASSERT_TRUE(p.waitEnd(20s).has_value());
  EXPECT_EQ(*p.poll(), 0) << xtest::readFile(errFile());
  double seconds = std::chrono::duration<double>(p.ended() - shown).count();
  // Its 50 ticks of 100 ms never end it early; how late a loaded machine lets it end is not
  // the program's to decide (the tick schedule's own length is checked without a clock).
  EXPECT_GE(seconds, 4.5) << "from the windows' appearance to the program's end";
  EXPECT_LT(seconds, 15.0) << "from the windows' appearance to the program's end";
  EXPECT_TRUE(xtest::windowsNamed(kDisplay, "GiftPlayer").empty());
}

}  // namespace
