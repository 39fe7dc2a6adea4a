#pragma once
// One output stream into which decoded PCM of one remote microphone is pushed, with an
// optional 8-band equaliser and a reverb applied to the sound on its way out.

#include <atomic>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/clock.h"
#include "media/core/audio_fft_data.h"

namespace media {

// The texts the user sees when sound cannot be played.
inline constexpr const char* kAudioVersionErrorText = "bass库版本错误";
inline constexpr const char* kAudioOutputInitFailedText = "音频输出初始化失败";
inline constexpr const char* kAudioOutputOpenFailedText = "音频输出打开失败";

// Raised by AudioPlay::open; what() is one of the three texts above.
class AudioOutputError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class AudioPlay final : public AudioFftData {
 public:
  explicit AudioPlay(const base::Clock& clock = base::SystemClock::instance());
  ~AudioPlay() override;
  AudioPlay(const AudioPlay&) = delete;
  AudioPlay& operator=(const AudioPlay&) = delete;

  // Output device: -1 = the system default; 0 = the silent device (sound is taken, shown
  // on the level meter, and not heard); 1.. = the output devices in the order
  // audioOutputDeviceNames() lists them (its entry 0 is the silent device).
  // Throws AudioOutputError; the player then stays closed.
  void open(int device, int frequencyHz, int channels);
  void close();

  // 16-bit interleaved PCM. Called on the decoding thread, at any time: also while another
  // thread opens or closes the player (data that meets a closed player is dropped).
  // Starts the stream on the first data and again whenever it ran dry.
  void putData(const std::uint8_t* data, std::size_t size);

  bool enableEq();
  void disableEq();
  bool eqOn() const;
  // Band 0..7 (125 Hz .. 16 kHz), gain in dB (-15..15).
  void setBandGain(int band, int gainDb);
  int bandGain(int band) const;
  void setReverb(bool on);
  bool reverbOn() const;
  // Reverb mix in dB, -96 (silent) .. 0.
  void setReverbMix(int mixDb);

  bool opened() const { return opened_.load(); }
  // True while pushed sound is playing (not run dry, not closed).
  bool playing() const;
  // False when the output device was already initialised by another player.
  bool ownsDevice() const { return ownsDevice_.load(); }

  std::vector<float> getFft() const;

  bool fftOpened() const override { return opened(); }
  base::TickMs fftLastDataTick() const override { return lastDataTick_.load(); }
  std::vector<float> fftSpectrum() const override { return getFft(); }

  // The version check made at construction; tests give it other versions.
  static bool versionAccepted(int libraryVersion);

 private:
  struct Output;
  // The open output, kept alive by the caller while it uses it.
  std::shared_ptr<Output> current() const;
  void closeLocked();

  const base::Clock& clock_;
  bool versionOk_;
  std::atomic<bool> ownsDevice_{false};
  int device_ = 0;  // under lifecycleLock_
  std::atomic<bool> opened_{false};
  std::atomic<base::TickMs> lastDataTick_{0};
  // open and close run one at a time; output_ is swapped under outputLock_ only, so that
  // putData and the getters on other threads take their own reference to the output
  // instead of reading a pointer that close is freeing.
  std::mutex lifecycleLock_;
  mutable std::mutex outputLock_;
  std::shared_ptr<Output> output_;
};

}  // namespace media
