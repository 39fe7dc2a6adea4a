/*
 * Keeps the process's list of open players and the shared equaliser and reverb settings, guarding
 * both with one mutex. createPlayer opens a player before listing it and, when the equaliser is
 * enabled, applies the stored band gains and reverb mix to it. freePlayer takes the player out of
 * the list under the lock and destroys it after the lock is released. Each setter stores its value
 * for later players and passes it on to every listed one.
 */
#include "media/audio/audio_play_manage.h"

#include <algorithm>

namespace media {

AudioPlayManage& AudioPlayManage::instance() {
  static AudioPlayManage manage;
  return manage;
}

AudioPlay* AudioPlayManage::createPlayer(int outputDevice) {
  auto player = std::make_unique<AudioPlay>();
  // Opening happens before lock_ is taken, so a slow device open does not hold up the setters or
  // playerCount.
  player->open(outputDevice, 44100, 2);  // throws: nothing is listed then
  std::lock_guard<std::mutex> hold(lock_);
  if (eqEnabled_) {
    player->enableEq();
    player->setReverb(true);
    for (int band = 0; band < kBandCount; ++band) player->setBandGain(band, bandGainsDb_[band]);
    player->setReverbMix(reverbMixDb_);
  }
  players_.push_back(std::move(player));
  // The pointer stays valid until freePlayer erases it: when the vector grows it moves the
  // unique_ptrs, not the players.
  return players_.back().get();
}

void AudioPlayManage::freePlayer(AudioPlay*& player) {
  std::unique_ptr<AudioPlay> doomed;
  {
    std::lock_guard<std::mutex> hold(lock_);
    auto it = std::find_if(players_.begin(), players_.end(),
                           [player](const auto& p) { return p.get() == player; });
    // A pointer that is not listed returns here, before the caller's pointer is cleared.
    if (it == players_.end()) return;
    doomed = std::move(*it);
    players_.erase(it);
  }
  player = nullptr;
  // Closed outside the lock: closing waits for the playback thread's last pull.
  doomed.reset();
}

std::size_t AudioPlayManage::playerCount() const {
  std::lock_guard<std::mutex> hold(lock_);
  return players_.size();
}

int AudioPlayManage::getBandGain(int band) const {
  std::lock_guard<std::mutex> hold(lock_);
  // An out-of-range band reads as 0 dB rather than failing.
  return band >= 0 && band < kBandCount ? bandGainsDb_[band] : 0;
}

void AudioPlayManage::setBandGain(int band, int gainDb) {
  if (band < 0 || band >= kBandCount) return;
  std::lock_guard<std::mutex> hold(lock_);
  bandGainsDb_[band] = gainDb;
  for (auto& p : players_) {
    // Players with the equaliser off are skipped, but the stored gain changes anyway.
    if (p->eqOn()) p->setBandGain(band, gainDb);
  }
}

void AudioPlayManage::setEqEnabled(bool on) {
  std::lock_guard<std::mutex> hold(lock_);
  // Repeating the current state returns early, so enableEq and disableEq are not called twice in a
  // row.
  if (on == eqEnabled_) return;
  eqEnabled_ = on;
  for (auto& p : players_) {
    if (on) {
      p->enableEq();
    } else {
      p->disableEq();
    }
  }
}

void AudioPlayManage::setReverbEnabled(bool on) {
  std::lock_guard<std::mutex> hold(lock_);
  if (on == reverbEnabled_) return;
  reverbEnabled_ = on;
  for (auto& p : players_) p->setReverb(on);
}

void AudioPlayManage::setReverbMix(int mixDb) {
  std::lock_guard<std::mutex> hold(lock_);
  if (mixDb == reverbMixDb_) return;
  reverbMixDb_ = mixDb;
  for (auto& p : players_) p->setReverbMix(mixDb);
}

}  // namespace media
