#include "media/video/camera_choice.h"

#include <cstdlib>
#include <string_view>

#include "base/ini_file.h"

namespace media {

bool testCameraWanted(const std::filesystem::path& configFile) {
  if (const char* env = std::getenv(kTestCameraEnv); env != nullptr && std::string_view(env) == "1")
    return true;
  const base::IniFile ini(configFile);
  return ini.readInteger("Video", kTestCameraKey, 0) == 1;
}

std::vector<VideoDeviceInfo> offeredCameras(std::vector<VideoDeviceInfo> all, bool testCamera) {
  if (testCamera) return all;
  std::erase_if(all, [](const VideoDeviceInfo& d) { return d.synthetic; });
  return all;
}

std::optional<int> cameraToPublish(const std::vector<VideoDeviceInfo>& all, int videoDevice,
                                   bool testCamera) {
  if (videoDevice < 0 || static_cast<std::size_t>(videoDevice) >= all.size()) return std::nullopt;
  if (all[static_cast<std::size_t>(videoDevice)].synthetic && !testCamera) return std::nullopt;
  return videoDevice;
}

}  // namespace media
