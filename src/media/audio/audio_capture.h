#pragma once
// Records 16-bit interleaved PCM from a recording device and hands every block to a
// callback. Built on PortAudio (which reaches PulseAudio through the ALSA "pulse" device).

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

#include "base/clock.h"
#include "media/core/audio_fft_data.h"
#include "media/core/media_callback.h"

namespace media {

class AudioCapture final : public AudioFftData {
 public:
  explicit AudioCapture(const base::Clock& clock = base::SystemClock::instance());
  ~AudioCapture() override;
  AudioCapture(const AudioCapture&) = delete;
  AudioCapture& operator=(const AudioCapture&) = delete;

  // Recording device: -1 = the system default, 0.. = the recording devices in the order
  // audioInputDeviceNames() lists them. Read at start().
  void setDevice(int device) { device_ = device; }
  int device() const { return device_; }
  void setChannels(int channels) { channels_ = channels; }
  int channels() const { return channels_; }
  void setFrequency(int frequencyHz) { frequencyHz_ = frequencyHz; }
  int frequency() const { return frequencyHz_; }

  // Receives every recorded block. Runs on the recording thread; close() clears it.
  void setOnData(DataCallback onData);

  // open(), then start recording. Always true: a device that cannot record is logged and
  // simply delivers no blocks (recording() tells which).
  bool start();
  // close(); always true.
  bool stop();
  void open();
  void close();

  bool opened() const { return opened_.load(); }
  // True while the recording stream runs.
  bool recording() const;

  // 128 FFT magnitudes of the newest recorded sound; empty unless recording.
  std::vector<float> getFft() const;

  bool fftOpened() const override { return opened(); }
  base::TickMs fftLastDataTick() const override { return lastDataTick_.load(); }
  std::vector<float> fftSpectrum() const override { return getFft(); }

 private:
  struct Stream;
  void onRecorded(const std::int16_t* samples, unsigned long frames);  // recording thread

  const base::Clock& clock_;
  int device_ = -1;
  int channels_ = 2;
  int frequencyHz_ = 44100;
  std::atomic<bool> opened_{false};
  std::atomic<base::TickMs> lastDataTick_{0};
  mutable std::mutex callbackLock_;
  DataCallback onData_;
  std::unique_ptr<Stream> stream_;
};

}  // namespace media
