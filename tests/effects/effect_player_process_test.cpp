#include <gtest/gtest.h>

#include <QImage>
#include <filesystem>

#include "x_process.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const std::string kDisplay = RC_GUI_DISPLAY;
const fs::path kArtifacts = RC_GUI_ARTIFACTS;
const std::string kFlash = std::string(RC_SOURCE_DIR) + "/data/Picture/Flash/";
const std::string kPlayer = RC_EFFECT_PLAYER;

std::string errFile() { return (fs::temp_directory_path() / ("effect_player_" + std::to_string(getpid()) + ".err")).string(); }

struct PlayCase {
  const char* name;
  const char* file;
  const char* shot;  // screenshot artifact, or "" for none
};

// Test names show the case, not its bytes.
void PrintTo(const PlayCase& c, std::ostream* os) { *os << c.name; }

class EffectPlayerPlayTest : public testing::TestWithParam<PlayCase> {};

// The effect shows in a window of its own and the program ends by itself after the animation.
TEST_P(EffectPlayerPlayTest, ShowsTheEffectAndEndsByItself) {
  const PlayCase& c = GetParam();
  xtest::Process p(kPlayer, {kFlash + c.file}, kDisplay, errFile());
  std::vector<std::string> windows;
  ASSERT_TRUE(xtest::waitFor([&] {
    windows = xtest::windowsNamed(kDisplay, "EffectPlayer");
    return !windows.empty() || !p.running();
  }));
  EXPECT_EQ(windows.size(), 1u) << xtest::readFile(errFile());
  if (*c.shot && !windows.empty()) {
    fs::create_directories(kArtifacts);
    std::string file = (kArtifacts / c.shot).string();
    // The star in the middle of the screen is drawn in the effect's gold from the first
    // frames on; wait until it shows, then keep the screenshot.
    QImage shot;
    EXPECT_TRUE(xtest::waitFor([&] {
      shot = xtest::screenshot(kDisplay, file);
      return (!shot.isNull() && shot.pixelColor(640, 400).red() > 200) || !p.running();
    })) << "effect visible at the screen's centre; screenshot " << file;
  }
  ASSERT_TRUE(p.waitEnd(30s).has_value()) << "still running";
  EXPECT_EQ(*p.poll(), 0) << xtest::readFile(errFile());
  // Not more than the cap of 15 s after the start.
  EXPECT_LT(p.ended() - p.started(), 16s);
  EXPECT_TRUE(xtest::windowsNamed(kDisplay, "EffectPlayer").empty());
}

INSTANTIATE_TEST_SUITE_P(Files, EffectPlayerPlayTest,
                         testing::Values(PlayCase{"lottie", "castle.json", "effect_lottie.png"},
                                         PlayCase{"gif", "rocket.gif", ""}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(EffectPlayerRefusalTest, ATextFileEndsItWithoutAWindow) {
  fs::path text = fs::temp_directory_path() / ("effect_text_" + std::to_string(getpid()) + ".json.txt");
  std::ofstream(text) << "these are not the frames you are looking for\n";
  // On a display that does not exist a program that tried to open a window would fail
  // inside Qt; on the test display the window list must not change.
  xtest::Process blind(kPlayer, {text.string()}, ":987", errFile());
  EXPECT_EQ(blind.waitEnd(), 1);
  EXPECT_NE(xtest::readFile(errFile()).find("neither a Lottie animation nor a picture"), std::string::npos)
      << xtest::readFile(errFile());
  std::string before = xtest::windowTree(kDisplay);
  xtest::Process seen(kPlayer, {text.string()}, kDisplay, errFile());
  EXPECT_EQ(seen.waitEnd(), 1);
  EXPECT_EQ(xtest::windowTree(kDisplay), before);
  fs::remove(text);
}

}  // namespace
