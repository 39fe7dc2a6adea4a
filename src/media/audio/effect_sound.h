#pragma once
// The room's effect sounds (gifts, horns): one short sound file at a time on the default
// output, played without waiting. A new sound cuts off the one still playing, as a sound
// played asynchronously does on the desktops the sounds were made for. Decoded files are
// kept, so a sound played again is not read again. User-interface thread only.

#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "media/audio/sound_file.h"

namespace media {

class AudioPlay;

class EffectSound {
 public:
  // Files kept decoded; the room plays a handful of different sounds.
  static constexpr std::size_t kMaxKeptClips = 16;

  // `device` as AudioPlay::open takes it (-1 the system default, 0 the silent device).
  explicit EffectSound(int device = -1);
  ~EffectSound();

  // False when the file cannot be read or the output not opened; the reason goes to the
  // media log, never to the user (a missing sound is not an error the user can mend).
  bool play(const std::filesystem::path& file);
  // True while the last sound is still sounding.
  bool playing() const;
  // How many sounds were started since the object was made.
  int started() const { return started_; }

 private:
  const SoundClip* clip(const std::filesystem::path& file);

  int device_;
  std::unique_ptr<AudioPlay> player_;
  std::map<std::string, SoundClip> clips_;
  int started_ = 0;
};

}  // namespace media
