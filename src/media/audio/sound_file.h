#pragma once
// A short sound file (the gift and horn sounds) decoded whole with libsndfile into 16-bit
// interleaved PCM, ready to be pushed into an AudioPlay.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace media {

struct SoundClip {
  int sampleRateHz = 0;
  int channels = 0;
  std::vector<std::int16_t> samples;  // interleaved
  std::size_t frames() const { return channels > 0 ? samples.size() / static_cast<std::size_t>(channels) : 0; }
};

// A sound longer than this is no effect sound: it is refused rather than held in memory.
inline constexpr double kMaxClipSeconds = 30.0;

// nullopt, with `error` saying why, for a missing, unreadable or too long file, or one with
// more than two channels.
std::optional<SoundClip> readSoundFile(const std::filesystem::path& file, std::string& error);

}  // namespace media
