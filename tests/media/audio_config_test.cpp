/*
 * Checks AudioConfig's device choices against a Config.ini kept in a folder of its own for each
 * test. The fixture makes the folder and the file's path, and reads or writes the whole file in
 * binary so the CRLF line ends stay exactly as written. The tests show that missing keys read as
 * zero, that a setter writes only a changed value and keeps the rest of the file, that getters
 * read the file again on each call, and that device names exist only for known indexes.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "media/audio/audio_config.h"
#include "media/audio/audio_host.h"

namespace media {
namespace {

namespace fs = std::filesystem;

class AudioConfigTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test's name keep parallel runs and the tests of one run apart;
    // remove_all first clears a folder a crashed run left behind.
    dir_ = fs::temp_directory_path() /
           ("rc_audio_config_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    // Only the path is set here: the file exists only once a test or a setter writes it.
    file_ = dir_ / "Config.ini";
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string contents() const {
    std::ifstream in(file_, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  void writeFile(const std::string& text) { std::ofstream(file_, std::ios::binary) << text; }

  fs::path dir_;
  fs::path file_;
};

TEST_F(AudioConfigTest, MissingKeysReadAsDeviceZero) {
  AudioConfig config(file_);
  EXPECT_EQ(config.audioInputDevice(), 0);
  EXPECT_EQ(config.audioOutputDevice(), 0);
  EXPECT_EQ(config.videoDevice(), 0);
  // Zero equals what the missing key already reads as, so nothing is written and the file stays
  // absent.
  config.setAudioOutputDevice(0);
  EXPECT_FALSE(fs::exists(file_)) << "an unchanged value is not written";
}

TEST_F(AudioConfigTest, SettersWriteTheirKeysAndKeepTheRestOfTheFile) {
  writeFile("[Main]\r\nSkin=Blue\r\n[Audio]\r\nAudioInputDevice=2\r\n");
  AudioConfig config(file_);
  EXPECT_EQ(config.audioInputDevice(), 2);
  config.setAudioOutputDevice(-1);
  config.setVideoDevice(-1);
  config.setAudioInputDevice(1);
  const std::string text = contents();
  EXPECT_NE(text.find("Skin=Blue"), std::string::npos);
  EXPECT_NE(text.find("AudioOutputDevice=-1"), std::string::npos);
  EXPECT_NE(text.find("AudioInputDevice=1"), std::string::npos);
  EXPECT_NE(text.find("[Video]"), std::string::npos);
  EXPECT_NE(text.find("VideoDevice=-1"), std::string::npos);

  AudioConfig other(file_);
  EXPECT_EQ(other.audioOutputDevice(), -1);
  EXPECT_EQ(other.videoDevice(), -1);
}

TEST_F(AudioConfigTest, GettersReadTheFileAgain) {
  AudioConfig config(file_);
  config.setVideoDevice(2);
  // Another writer replaces the file after the setter; the getter then returns 5, not the 2 it
  // wrote.
  writeFile("[Video]\r\nVideoDevice=5\r\n");
  EXPECT_EQ(config.videoDevice(), 5);
  // Setting 2 again is a change from the 5 last read, so it is written, and a fresh AudioConfig
  // reads 2.
  config.setVideoDevice(2);
  EXPECT_EQ(AudioConfig(file_).videoDevice(), 2) << "differs from what was last read";
}

TEST(AudioDeviceNamesTest, SilentOutputIsDeviceZeroAndUnknownDevicesHaveNoName) {
  // Output index 0 is the silent device; negative or too large indexes give an empty name rather
  // than failing.
  EXPECT_EQ(AudioConfig::outputDeviceName(0), kSilentOutputName);
  EXPECT_EQ(AudioConfig::outputDeviceName(-1), "");
  EXPECT_EQ(AudioConfig::outputDeviceName(1000), "");
  EXPECT_EQ(AudioConfig::inputDeviceName(1000), "");
  EXPECT_EQ(AudioConfig::inputDeviceName(-5), "");
}

}  // namespace
}  // namespace media
