/*
 * Opens a sound with libsndfile and refuses anything but one or two channels at a positive rate,
 * or longer than kMaxClipSeconds. Every remaining frame is read as 16-bit interleaved samples.
 */
#include "media/audio/sound_file.h"

#include <sndfile.h>

#include <memory>

namespace media {

std::optional<SoundClip> readSoundFile(const std::filesystem::path& file, std::string& error) {
  SF_INFO info{};
  SNDFILE* raw = sf_open(file.c_str(), SFM_READ, &info);
  if (!raw) {
    // With a null handle libsndfile reports why the last open failed.
    error = sf_strerror(nullptr);
    return std::nullopt;
  }
  const std::unique_ptr<SNDFILE, int (*)(SNDFILE*)> sound(raw, sf_close);
  if (info.channels < 1 || info.channels > 2 || info.samplerate <= 0) {
    error = "not a mono or stereo sound";
    return std::nullopt;
  }
  // 1,500,000 frames at 48,000 Hz is 31.25 s and is refused.
  if (info.frames < 0 || static_cast<double>(info.frames) / info.samplerate > kMaxClipSeconds) {
    error = "longer than an effect sound may be";
    return std::nullopt;
  }
  SoundClip clip;
  clip.sampleRateHz = info.samplerate;
  clip.channels = info.channels;
  clip.samples.resize(static_cast<std::size_t>(info.frames) * static_cast<std::size_t>(info.channels));
  const sf_count_t read = sf_readf_short(sound.get(), clip.samples.data(), info.frames);
  // A short read shrinks the buffer to the frames delivered; a negative count leaves it empty.
  clip.samples.resize(static_cast<std::size_t>(read < 0 ? 0 : read) * static_cast<std::size_t>(info.channels));
  return clip;
}

}  // namespace media
