#pragma once
// The three device choices of the audio/video settings, kept in the program's Config.ini:
// [Audio] AudioInputDevice, AudioOutputDevice and [Video] VideoDevice. Each getter reads
// its key from the file again (another window may have changed it); each setter writes
// only when the value differs from the one last read or written.
//
// It also reads and sets the recording inputs of the chosen recording device and the
// volume of the chosen output device (how they map onto the sound server: audio_volumes.h).
// A device that cannot be reached makes the getters report failure and the setters do
// nothing.

#include <filesystem>
#include <optional>
#include <string>

#include "media/audio/audio_volumes.h"

namespace media {

class AudioConfig {
 public:
  // `configFile` is the program folder's "Config.ini".
  explicit AudioConfig(std::filesystem::path configFile, int timeoutMs = kPulseTimeoutMs);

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

  // The input of that kind (kInputLineIn, kInputMicrophone, kInputAnalogueMix) on the
  // recording device; nothing when the device has none or cannot be reached.
  std::optional<AudioInput> getInput(std::uint32_t kind);
  // Switch an input on or off keeping its volume, or set its volume (0..100) keeping its
  // switch. False when nothing was changed.
  bool setInputEnabled(std::uint32_t kind, bool on);
  bool setInputVolume(std::uint32_t kind, int percent);
  // The output device's volume, 0..100; nothing when it cannot be reached.
  std::optional<int> getOutputVolume();
  bool setOutputVolume(int percent);
  // Why the last of those calls failed.
  const std::string& lastError() const { return volumes_.lastError(); }

 private:
  int read(const char* section, const char* key, std::optional<int>& held);
  void write(const char* section, const char* key, int value, std::optional<int>& held);

  std::filesystem::path file_;
  std::optional<int> inputDevice_;
  std::optional<int> outputDevice_;
  std::optional<int> videoDevice_;
  AudioVolumes volumes_;
};

}  // namespace media
