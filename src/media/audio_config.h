#pragma once
// The three device choices of the audio/video settings, kept in the program's Config.ini:
// [Audio] AudioInputDevice, AudioOutputDevice and [Video] VideoDevice. Each getter reads
// its key from the file again (another window may have changed it); each setter writes
// only when the value differs from the one last read or written.

#include <filesystem>
#include <optional>
#include <string>

namespace media {

class AudioConfig {
 public:
  // `configFile` is the program folder's "Config.ini".
  explicit AudioConfig(std::filesystem::path configFile);

  // Recording device: -1 = the system default, 0.. = the recording devices. Default 0.
  int audioInputDevice();
  void setAudioInputDevice(int device);
  // Output device: -1 = the system default, 0 = the silent device, 1.. = real devices.
  // Default 0.
  int audioOutputDevice();
  void setAudioOutputDevice(int device);
  // Camera position among listVideoDevices(); -1 = no camera. Default 0.
  int videoDevice();
  void setVideoDevice(int device);

  // Device descriptions for the settings lists; empty when there is no such device.
  static std::string outputDeviceName(int device);
  static std::string inputDeviceName(int device);

 private:
  int read(const char* section, const char* key, std::optional<int>& held);
  void write(const char* section, const char* key, int value, std::optional<int>& held);

  std::filesystem::path file_;
  std::optional<int> inputDevice_;
  std::optional<int> outputDevice_;
  std::optional<int> videoDevice_;
};

}  // namespace media
