/*
 * Decides whether the synthetic camera may be offered, then filters the camera list and checks a
 * stored choice to match. adoptTestCameraEnvironment keeps the variable's answer in an atomic flag
 * and removes the variable. testCameraWanted checks that flag, then the live environment, then
 * Config.ini.
 */
#include "media/video/camera_choice.h"

#include <atomic>
#include <cstdlib>
#include <string_view>

#include "base/ini_file.h"

namespace media {

namespace {

bool environmentAsksForTestCamera() {
  const char* env = std::getenv(kTestCameraEnv);
  // Only the exact value "1" turns it on.
  return env != nullptr && std::string_view(env) == "1";
}

std::atomic<bool> adoptedTestCamera{false};

}  // namespace

void adoptTestCameraEnvironment() {
  if (environmentAsksForTestCamera()) adoptedTestCamera = true;
  ::unsetenv(kTestCameraEnv);
}

bool testCameraAdoptedFromEnvironment() { return adoptedTestCamera; }

bool testCameraWanted(const std::filesystem::path& configFile) {
  if (adoptedTestCamera || environmentAsksForTestCamera()) return true;
  const base::IniFile ini(configFile);
  // A missing key reads as 0, so the test camera stays off.
  return ini.readInteger("Video", kTestCameraKey, 0) == 1;
}

std::vector<VideoDeviceInfo> offeredCameras(std::vector<VideoDeviceInfo> all, bool testCamera) {
  if (testCamera) return all;
  std::erase_if(all, [](const VideoDeviceInfo& d) { return d.synthetic; });
  return all;
}

std::optional<int> cameraToPublish(const std::vector<VideoDeviceInfo>& all, int videoDevice,
                                   bool testCamera) {
  // The stored -1 for no camera, or an index past the list's end, gives nothing.
  if (videoDevice < 0 || static_cast<std::size_t>(videoDevice) >= all.size()) return std::nullopt;
  if (all[static_cast<std::size_t>(videoDevice)].synthetic && !testCamera) return std::nullopt;
  return videoDevice;
}

}  // namespace media
