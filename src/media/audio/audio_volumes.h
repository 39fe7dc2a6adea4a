#pragma once
// The recording inputs and the output volume of the devices chosen in the settings, on the
// PulseAudio sound server.
//
// A device number of the settings (see audio_host.h) names a PortAudio device. Those that
// sit on an ALSA card PulseAudio drives ("... (hw:C,D)") are the PulseAudio sink or source
// of that card and device; every other one (-1, "pulse", "default", ...) plays to the
// default sink and records from the default source, so those are the devices whose volumes
// count. The silent output device (0) has no volume.
//
// Recording inputs of the chosen source:
//   microphone   (0x03000000)  the source itself unless it is a sink's monitor;
//                              "off" = muted, its volume. On a source with ports (a
//                              sound card's jacks): its port in use, or its first one,
//                              that is not a line input
//   line in      (0x02000000)  the source's line-type port, when it has one
//   analogue mix (0x0A000000)  the monitor of the default sink, whatever the choice:
//                              what every program plays; "off" = muted, its volume
// An input that is a port is on while it is the active port and the source is unmuted;
// switching it on makes it the active port (the card records one jack at a time). Its
// volume is the source's, set only while the port is active.
// Percentages are the server's own scale (100 % = full volume, as the volume control
// program shows it); louder settings read as 100.

#include <cstdint>
#include <optional>
#include <string>

#include "media/audio/pulse_client.h"

namespace media {

inline constexpr std::uint32_t kInputLineIn = 0x02000000;
inline constexpr std::uint32_t kInputMicrophone = 0x03000000;
inline constexpr std::uint32_t kInputAnalogueMix = 0x0A000000;

struct AudioInput {
  bool enabled = false;
  int volume = 0;  // 0..100
  std::string name;
};

class AudioVolumes {
 public:
  explicit AudioVolumes(int timeoutMs = kPulseTimeoutMs);

  // Nothing when the device has no input of that kind or cannot be reached.
  std::optional<AudioInput> input(int inputDevice, std::uint32_t kind);
  // Change one input, leaving its volume or its switch as it is. False when nothing was
  // changed (no such input, no sound server).
  bool setInputEnabled(int inputDevice, std::uint32_t kind, bool on);
  bool setInputVolume(int inputDevice, std::uint32_t kind, int percent);

  // The output device's volume, 0..100 (truncated), or nothing on failure.
  std::optional<int> outputVolume(int outputDevice);
  bool setOutputVolume(int outputDevice, int percent);

  // Why the last call failed, for the log or a message.
  const std::string& lastError() const { return error_; }

 private:
  struct Target;
  // The source (input) or sink a device number of the settings stands for.
  std::optional<std::string> deviceFor(int device, bool input);
  std::optional<Target> find(int inputDevice, std::uint32_t kind);
  bool fail(const std::string& why);
  std::nullopt_t missing(const std::string& why);

  PulseClient client_;
  std::string error_;
};

// The part of `source` that is its input of `kind` (microphone or line in) by the rules
// above: one of its ports, the whole source (a port without a name, described as the
// source), or nothing when it has no such input.
std::optional<PulsePort> inputOn(const PulseDevice& source, std::uint32_t kind);

// "(hw:C,D)" at the end of a PortAudio ALSA device name: card C, device D.
std::optional<std::pair<int, int>> alsaCardOf(const std::string& deviceName);

}  // namespace media
