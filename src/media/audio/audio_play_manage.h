#pragma once
// The process-wide owner of every AudioPlay and of the equaliser and reverb settings that
// apply to all of them. Used from the user-interface thread.

#include <array>
#include <memory>
#include <mutex>
#include <vector>

#include "media/audio/audio_play.h"

namespace media {

class AudioPlayManage {
 public:
  static constexpr int kBandCount = 8;

  AudioPlayManage() = default;
  AudioPlayManage(const AudioPlayManage&) = delete;
  AudioPlayManage& operator=(const AudioPlayManage&) = delete;

  static AudioPlayManage& instance();

  // Creates and opens a player on the output device (44,100 Hz stereo) with the current
  // effect settings. Throws AudioOutputError (nothing is listed then).
  AudioPlay* createPlayer(int outputDevice);
  // Frees a listed player and clears the pointer; unknown pointers are left alone.
  void freePlayer(AudioPlay*& player);
  std::size_t playerCount() const;

  int getBandGain(int band) const;
  void setBandGain(int band, int gainDb);
  bool eqEnabled() const { return eqEnabled_; }
  void setEqEnabled(bool on);
  bool reverbEnabled() const { return reverbEnabled_; }
  void setReverbEnabled(bool on);
  int reverbMix() const { return reverbMixDb_; }
  void setReverbMix(int mixDb);

 private:
  mutable std::mutex lock_;
  std::vector<std::unique_ptr<AudioPlay>> players_;
  std::array<int, kBandCount> bandGainsDb_{};
  bool eqEnabled_ = false;
  bool reverbEnabled_ = false;
  int reverbMixDb_ = 0;
};

}  // namespace media
