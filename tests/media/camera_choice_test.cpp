// Which cameras are offered and published from: the test camera only when asked for.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "media/video/camera_choice.h"
#include "scoped_env.h"

namespace media {
namespace {

namespace fs = std::filesystem;

// Order matters: the cases below treat index 0 and 1 as the real cameras and index 2 as the
// synthetic pattern, whose path is empty.
const std::vector<VideoDeviceInfo> kDevices = {
    {"USB Camera", "/dev/video0", false}, {"Laptop Camera", "/dev/video2", false}, {"Synthetic test pattern", "", true}};

TEST(CameraChoice, TestCameraHiddenUnlessWanted) {
  // Without the test camera, only the synthetic entry drops out, so three devices give two. With
  // it, all three stay, and a list of just the pattern gives none.
  EXPECT_EQ(offeredCameras(kDevices, false).size(), 2u);
  for (const auto& d : offeredCameras(kDevices, false)) EXPECT_FALSE(d.synthetic);
  EXPECT_EQ(offeredCameras(kDevices, true).size(), 3u);
  EXPECT_TRUE(offeredCameras({kDevices[2]}, false).empty());
}

TEST(CameraChoice, CameraToPublish) {
  struct Case {
    std::vector<VideoDeviceInfo> devices;
    int stored;
    bool test;
    std::optional<int> expected;
  };
  // Expected is the index to publish, or nothing. -1, an index past the end, or the pattern's
  // index without the test flag all yield nullopt.
  const Case cases[] = {
      {kDevices, 0, false, 0},
      {kDevices, 1, false, 1},
      {kDevices, -1, true, std::nullopt},        // "无"
      {kDevices, 2, false, std::nullopt},        // the test camera, not asked for
      {kDevices, 2, true, 2},
      {kDevices, 3, true, std::nullopt},         // unplugged since it was chosen
      {{kDevices[2]}, 0, false, std::nullopt},   // no camera at all: the default 0 is the test pattern
      {{kDevices[2]}, 0, true, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(cameraToPublish(c.devices, c.stored, c.test), c.expected) << c.stored << " test=" << c.test;
}

TEST(CameraChoice, SettingOrEnvironmentAsksForTheTestCamera) {
  const fs::path file = fs::temp_directory_path() / ("camera_choice_" + std::to_string(::getpid()) + ".ini");
  ::unsetenv(kTestCameraEnv);
  // Only TestCamera=1 under a Video section asks, with section and key matched regardless of case.
  // 0, yes, another section or an empty file do not.
  const std::pair<const char*, bool> files[] = {{"", false},
                                                {"[Video]\nTestCamera=0\n", false},
                                                {"[Video]\nTestCamera=1\n", true},
                                                {"[video]\ntestcamera=1\n", true},
                                                {"[Audio]\nTestCamera=1\n", false},
                                                {"[Video]\nTestCamera=yes\n", false}};
  for (const auto& [text, wanted] : files) {
    // The temporary stream closes at the end of the statement, so the text is on disk before
    // testCameraWanted reads it.
    std::ofstream(file) << text;
    EXPECT_EQ(testCameraWanted(file), wanted) << text;
  }
  std::ofstream(file) << "";
  {
    ScopedEnv env(kTestCameraEnv, "1");
    EXPECT_TRUE(testCameraWanted(file));
  }
  {
    ScopedEnv env(kTestCameraEnv, "0");
    EXPECT_FALSE(testCameraWanted(file));
  }
  fs::remove(file);
}

}  // namespace
}  // namespace media
