#pragma once
// The volume lines of the system mixer that the room's control strip drags, on the
// PulseAudio sound server (values 0..65,535 from silence to full volume, 100 % on the
// server's scale):
//   0 speakers     the default sink
//   1 microphone   the default source
//   2 wave output  this program's own playback streams (the remote microphones it plays);
//                  the default sink while it plays nothing
//   3 synthesizer  no such line here: setting does nothing and reading gives 0
// A dragged slider asks many times a second: a change less than 30 ms after the previous
// one that went through is dropped, so the server is not flooded.

#include <optional>
#include <string>

#include "base/clock.h"
#include "media/audio/pulse_client.h"

namespace media {

class AudioSet {
 public:
  static constexpr int kSpeakers = 0;
  static constexpr int kMicrophone = 1;
  static constexpr int kWaveOut = 2;
  static constexpr int kSynthesizer = 3;
  static constexpr int kMaxVolume = 65535;
  static constexpr base::TickMs kMinIntervalMs = 30;

  explicit AudioSet(const base::Clock& clock, int timeoutMs = kPulseTimeoutMs);

  // Sets the line to `value` (clamped to 0..65,535) unless the previous change went
  // through less than 30 ms ago; false when nothing was changed.
  bool setMixerVolume(int kind, int value);
  // The line's volume, 0 when there is no such line or no sound server.
  int getMixerVolume(int kind);

  // Why the last call failed, for the log.
  const std::string& lastError() const { return error_; }

 private:
  bool apply(int kind, std::uint32_t volume);
  bool fail(const std::string& why);
  int silent(const std::string& why);

  const base::Clock& clock_;
  PulseClient client_;
  std::optional<base::TickMs> lastAppliedMs_;
  std::string error_;
};

}  // namespace media
