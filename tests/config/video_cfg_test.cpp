/*
 * These tests check how VideoCfg::read turns the EncoderTuning key of Config.ini's [Video] section
 * into lowLatencyEncoder. Only the value "default" turns low latency off, with case and
 * surrounding spaces ignored. An empty value, any other word, a missing key, a key in another
 * section or a missing file all leave it on. When the key repeats, the first occurrence decides.
 */
#include "config/video_cfg.h"

#include <gtest/gtest.h>

#include "base/ini_file.h"
#include "config_fixture.h"

namespace {

using config::VideoCfg;
using config_test::ProgramFolderTest;

class VideoCfgTest : public ProgramFolderTest {
 protected:
  // Each call overwrites Config.ini, so every case reads only its own text.
  VideoCfg readWith(const std::string& text) {
    writeFile("Config.ini", text);
    return VideoCfg::read(appPath_ + "Config.ini");
  }
};

TEST_F(VideoCfgTest, EncoderTuningPicksLowLatencyUnlessTheLibraryDefaultsAreAskedFor) {
  struct Case {
    const char* file;
    bool lowLatency;
  } cases[] = {
      {"[Video]\nEncoderTuning=default\n", false},
      {"[video]\nencodertuning= Default \n", false},
      {"[Video]\nEncoderTuning=lowlatency\n", true},
      {"[Video]\nEncoderTuning=LowLatency\n", true},
      {"[Video]\nEncoderTuning=\n", true},
      {"[Video]\nEncoderTuning=fast\n", true},
      {"[Video]\nVideoDevice=0\n", true},
      {"[Audio]\nEncoderTuning=default\n", true},  // another section's key is not ours
      {"[Video]\nEncoderTuning=default\nEncoderTuning=lowlatency\n", false},  // first wins
  };
  for (const auto& c : cases) EXPECT_EQ(readWith(c.file).lowLatencyEncoder, c.lowLatency) << c.file;
}

TEST_F(VideoCfgTest, MissingFileGivesTheShippedLowLatencySetting) {
  EXPECT_TRUE(VideoCfg::read(appPath_ + "Config.ini").lowLatencyEncoder);
}

// Reads the data file shipped in the source tree two ways: as the raw INI value, and through
// VideoCfg.
TEST(VideoCfgShipped, TheProgramFolderShipsLowLatencyEncoding) {
  const std::filesystem::path shipped = std::filesystem::path(RC_SOURCE_DIR) / "data" / "Config.ini";
  ASSERT_TRUE(std::filesystem::exists(shipped));
  base::IniFile ini(shipped);
  EXPECT_EQ(ini.readString("Video", "EncoderTuning"), "lowlatency");
  EXPECT_TRUE(VideoCfg::read(shipped).lowLatencyEncoder);
}

}  // namespace
