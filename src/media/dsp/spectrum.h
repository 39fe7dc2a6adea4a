#pragma once
// The level meter's spectrum: a 256-sample FFT (Hann window) of the newest sound, mixed to
// mono, as 128 magnitudes. A full-scale sine shows about 0.5 in its bin.

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace media {

class Spectrum {
 public:
  static constexpr std::size_t kFftSize = 256;
  static constexpr std::size_t kBins = kFftSize / 2;

  Spectrum();
  ~Spectrum();
  Spectrum(const Spectrum&) = delete;
  Spectrum& operator=(const Spectrum&) = delete;

  // Notes the newest sound: 16-bit interleaved PCM. Any thread.
  void push(const std::int16_t* samples, std::size_t frames, int channels);
  // Same for float samples in -1..1.
  void pushFloat(const float* samples, std::size_t frames, int channels);
  void clear();
  // 128 magnitudes of the last 256 samples pushed; empty before any sound. Any thread.
  std::vector<float> magnitudes() const;

 private:
  struct Fft;
  template <typename Sample>
  void pushFrames(const Sample* samples, std::size_t frames, int channels, float fullScale);
  mutable std::mutex lock_;
  std::array<float, kFftSize> history_{};
  std::size_t pos_ = 0;
  bool any_ = false;
  std::unique_ptr<Fft> fft_;
};

}  // namespace media
