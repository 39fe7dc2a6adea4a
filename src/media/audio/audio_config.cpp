/*
 * Keeps the device choices in Config.ini through base::IniFile. Each getter reads the file afresh
 * and caches what it saw; each setter saves only when the value differs from that cache. Input and
 * volume calls read the currently stored device number on every call and delegate to AudioVolumes,
 * so a device change saved by another window takes effect on the next call.
 */
#include "media/audio/audio_config.h"

#include "base/ini_file.h"
#include "media/audio/audio_host.h"

namespace media {
namespace {

constexpr const char* kAudioSection = "Audio";
constexpr const char* kVideoSection = "Video";
constexpr int kDefaultDevice = 0;

// A settings number is used directly as a list position, so -1 and any number past the end give an
// empty name. In the output list, position 0 is the silent device's entry.
std::string nameAt(const std::vector<std::string>& names, int device) {
  if (device < 0 || static_cast<std::size_t>(device) >= names.size()) return {};
  return names[static_cast<std::size_t>(device)];
}

}  // namespace

AudioConfig::AudioConfig(std::filesystem::path configFile, int timeoutMs)
    : file_(std::move(configFile)), volumes_(timeoutMs) {}

int AudioConfig::read(const char* section, const char* key, std::optional<int>& held) {
  // A missing key reads as 0. The value read also becomes the reference the next write to this key
  // compares against.
  held = base::IniFile(file_).readInteger(section, key, kDefaultDevice);
  return *held;
}

void AudioConfig::write(const char* section, const char* key, int value,
                        std::optional<int>& held) {
  // held is empty before the first read or write of its key, so that first write always saves.
  // After that, writing an unchanged value leaves the file untouched.
  if (held && *held == value) return;
  base::IniFile ini(file_);
  ini.writeInteger(section, key, value);
  ini.save();
  held = value;
}

int AudioConfig::audioInputDevice() { return read(kAudioSection, "AudioInputDevice", inputDevice_); }
void AudioConfig::setAudioInputDevice(int device) {
  write(kAudioSection, "AudioInputDevice", device, inputDevice_);
}
int AudioConfig::audioOutputDevice() {
  return read(kAudioSection, "AudioOutputDevice", outputDevice_);
}
void AudioConfig::setAudioOutputDevice(int device) {
  write(kAudioSection, "AudioOutputDevice", device, outputDevice_);
}
int AudioConfig::videoDevice() { return read(kVideoSection, "VideoDevice", videoDevice_); }
void AudioConfig::setVideoDevice(int device) {
  write(kVideoSection, "VideoDevice", device, videoDevice_);
}

std::string AudioConfig::outputDeviceName(int device) {
  return nameAt(audioOutputDeviceNames(), device);
}

std::string AudioConfig::inputDeviceName(int device) {
  return nameAt(audioInputDeviceNames(), device);
}

std::optional<AudioInput> AudioConfig::getInput(std::uint32_t kind) {
  // The recording device is reread from the file here, so the input reported belongs to the device
  // stored at the moment of the call.
  return volumes_.input(audioInputDevice(), kind);
}

bool AudioConfig::setInputEnabled(std::uint32_t kind, bool on) {
  return volumes_.setInputEnabled(audioInputDevice(), kind, on);
}

bool AudioConfig::setInputVolume(std::uint32_t kind, int percent) {
  return volumes_.setInputVolume(audioInputDevice(), kind, percent);
}

std::optional<int> AudioConfig::getOutputVolume() {
  return volumes_.outputVolume(audioOutputDevice());
}

bool AudioConfig::setOutputVolume(int percent) {
  return volumes_.setOutputVolume(audioOutputDevice(), percent);
}

}  // namespace media
