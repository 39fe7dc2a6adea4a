/*
 * Maps the four mixer line numbers onto PulseAudio volumes through a PulseClient, converting
 * between the 0..65,535 slider range and the server's volume scale. setMixerVolume checks the
 * interval against the clock and hands the converted level to apply. getMixerVolume reads from the
 * same targets that apply writes to. Every failure stores its message in error_ through fail or
 * silent, which return false and 0.
 */
#include "media/audio/audio_set.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>

namespace media {
namespace {

// The value is clamped first, so 65,535 or more gives exactly kPulseVolumeNorm and a negative
// value gives 0. Values in between scale linearly and are rounded to the nearest level.
std::uint32_t levelOf(int value) {
  return static_cast<std::uint32_t>(std::lround(std::clamp(value, 0, AudioSet::kMaxVolume) *
                                                static_cast<double>(kPulseVolumeNorm) /
                                                AudioSet::kMaxVolume));
}

int valueOf(std::uint32_t volume) {
  // Server volumes boosted above the norm are capped and read as 65,535.
  return static_cast<int>(std::min<long>(
      AudioSet::kMaxVolume,
      std::lround(volume * static_cast<double>(AudioSet::kMaxVolume) / kPulseVolumeNorm)));
}

}  // namespace

AudioSet::AudioSet(const base::Clock& clock, int timeoutMs) : clock_(clock), client_(timeoutMs) {}

bool AudioSet::fail(const std::string& why) {
  error_ = why;
  return false;
}

int AudioSet::silent(const std::string& why) {
  error_ = why;
  return 0;
}

bool AudioSet::setMixerVolume(int kind, int value) {
  // The interval counts from the last change that succeeded. A failed apply leaves lastAppliedMs_
  // as it was, so the next try is not delayed by it.
  if (lastAppliedMs_ && base::elapsedMs(clock_.now(), *lastAppliedMs_) < kMinIntervalMs) {
    return false;
  }
  if (!apply(kind, levelOf(value))) return false;
  lastAppliedMs_ = clock_.now();
  return true;
}

bool AudioSet::apply(int kind, std::uint32_t volume) {
  if (kind < kSpeakers || kind > kWaveOut) return fail("no mixer line " + std::to_string(kind));
  const std::optional<PulseDefaults> defaults = client_.defaults();
  if (!defaults) return fail(client_.lastError());
  if (kind == kMicrophone) {
    return client_.setSourceVolume(defaults->source, volume) || fail(client_.lastError());
  }
  if (kind == kWaveOut) {
    const auto streams = client_.playbackStreamsOf(static_cast<int>(::getpid()));
    if (!streams) return fail(client_.lastError());
    if (!streams->empty()) {
      bool all = true;
      // The call comes before `&& all`, so every stream is still set after one of them fails.
      for (const PulseStream& s : *streams) all = client_.setStreamVolume(s.index, volume) && all;
      return all || fail(client_.lastError());
    }
  }
  // The speakers, and wave output while this process has no playback stream, both end up on the
  // default sink.
  return client_.setSinkVolume(defaults->sink, volume) || fail(client_.lastError());
}

int AudioSet::getMixerVolume(int kind) {
  if (kind < kSpeakers || kind > kWaveOut) return silent("no mixer line " + std::to_string(kind));
  const std::optional<PulseDefaults> defaults = client_.defaults();
  if (!defaults) return silent(client_.lastError());
  if (kind == kMicrophone) {
    const auto source = client_.source(defaults->source);
    return source ? valueOf(source->volume) : silent(client_.lastError());
  }
  if (kind == kWaveOut) {
    const auto streams = client_.playbackStreamsOf(static_cast<int>(::getpid()));
    if (!streams) return silent(client_.lastError());
    if (!streams->empty()) {
      std::uint32_t loudest = 0;
      // Wave output reports the loudest of this process's streams.
      for (const PulseStream& s : *streams) loudest = std::max(loudest, s.volume);
      return valueOf(loudest);
    }
  }
  const auto sink = client_.sink(defaults->sink);
  return sink ? valueOf(sink->volume) : silent(client_.lastError());
}

}  // namespace media
