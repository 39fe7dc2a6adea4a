/*
 * Plays short sound files through one reusable AudioPlay, decoding each file only once and caching
 * the result by its path string. play gets the clip through clip, then closes and reopens the
 * player in that clip's own sample rate and channel count. It pushes the whole clip in a single
 * putData call.
 */
#include "media/audio/effect_sound.h"

#include "media/audio/audio_play.h"
#include "media/log/media_log.h"

namespace media {

EffectSound::EffectSound(int device) : device_(device) {}

EffectSound::~EffectSound() {
  // Closes the player before the unique_ptr destroys it.
  if (player_) player_->close();
}

const SoundClip* EffectSound::clip(const std::filesystem::path& file) {
  const auto kept = clips_.find(file.string());
  if (kept != clips_.end()) return &kept->second;
  std::string error;
  auto decoded = readSoundFile(file, error);
  if (!decoded) {
    writeMediaLog(LogLevel::Info, "sound", file.string() + ": " + error);
    return nullptr;
  }
  // When the cache is full, the entry with the smallest path string is dropped, not the oldest
  // one.
  if (clips_.size() >= kMaxKeptClips) clips_.erase(clips_.begin());
  return &clips_.emplace(file.string(), std::move(*decoded)).first->second;
}

bool EffectSound::play(const std::filesystem::path& file) {
  const SoundClip* sound = clip(file);
  // An unreadable or empty clip returns before the player is touched, so the previous sound keeps
  // playing.
  if (!sound || sound->samples.empty()) return false;
  // Reopening drops what the last sound had left, in the format of the new one.
  if (!player_) player_ = std::make_unique<AudioPlay>();
  player_->close();
  try {
    player_->open(device_, sound->sampleRateHz, sound->channels);
  } catch (const AudioOutputError& e) {
    writeMediaLog(LogLevel::Error, "sound", file.string() + ": " + e.what());
    return false;
  }
  player_->putData(reinterpret_cast<const std::uint8_t*>(sound->samples.data()),
                   sound->samples.size() * sizeof(std::int16_t));
  // Counted only once the data has been handed to the player.
  ++started_;
  return true;
}

bool EffectSound::playing() const { return player_ && player_->playing(); }

}  // namespace media
