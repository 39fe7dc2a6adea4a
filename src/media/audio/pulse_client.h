#pragma once
// A small synchronous client of the PulseAudio sound server for the volume settings: read
// and set the volume and mute of sinks, sources and playback streams. Every call waits for
// the server's answer at most `timeoutMs` (connecting included), so a missing or stuck
// sound server makes the call fail instead of hanging the window that asked. No thread:
// the calling thread runs the client's own main loop until the answer or the deadline.
// Not thread-safe; the settings objects use it from the main thread.
//
// Volumes are the server's own scale: kPulseVolumeNorm is 100 % (what the volume control
// program shows), 0 is silence. A device's volume is its loudest channel; setting one keeps
// the balance between channels.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace media {

inline constexpr std::uint32_t kPulseVolumeNorm = 0x10000;
inline constexpr int kPulseTimeoutMs = 1500;

struct PulsePort {
  std::string name;
  std::string description;
  bool line = false;  // a line-level input or output jack
};

// A sink (output device) or source (recording device).
struct PulseDevice {
  std::string name;
  std::string description;
  std::uint32_t volume = 0;
  std::vector<std::uint32_t> channels;  // per channel, for keeping the balance
  bool mute = false;
  std::string monitorSource;  // sinks: the source that records what they play
  bool monitor = false;       // sources: true when it is a sink's monitor
  std::vector<PulsePort> ports;
  std::string activePort;
  std::optional<int> alsaCard;  // the ALSA card and device behind it, when there is one
  std::optional<int> alsaDevice;
};

// A playback stream (sink input).
struct PulseStream {
  std::uint32_t index = 0;
  std::uint32_t volume = 0;
  std::vector<std::uint32_t> channels;
};

struct PulseDefaults {
  std::string sink;
  std::string source;
};

class PulseClient {
 public:
  explicit PulseClient(int timeoutMs = kPulseTimeoutMs);
  ~PulseClient();
  PulseClient(const PulseClient&) = delete;
  PulseClient& operator=(const PulseClient&) = delete;

  // Each returns nothing (or false) when the server cannot be reached, does not answer in
  // time or refuses; lastError() then says why. A connection that failed is dropped and
  // made again on the next call.
  std::optional<PulseDefaults> defaults();
  std::optional<PulseDevice> sink(const std::string& name);
  std::optional<PulseDevice> source(const std::string& name);
  std::optional<std::vector<PulseDevice>> sinks();
  std::optional<std::vector<PulseDevice>> sources();
  // The playback streams that the process `pid` opened.
  std::optional<std::vector<PulseStream>> playbackStreamsOf(int pid);

  bool setSinkVolume(const std::string& name, std::uint32_t volume);
  bool setSourceVolume(const std::string& name, std::uint32_t volume);
  bool setSourceMute(const std::string& name, bool mute);
  bool setSourcePort(const std::string& name, const std::string& port);
  bool setStreamVolume(std::uint32_t index, std::uint32_t volume);

  const std::string& lastError() const { return lastError_; }

 private:
  struct Loop;
  class Call;
  friend class Call;

  int timeoutMs_;
  std::unique_ptr<Loop> loop_;
  std::string lastError_;
};

}  // namespace media
