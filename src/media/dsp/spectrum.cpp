/*
 * Keeps the last 256 mono samples in a ring under a lock and turns them into magnitudes on demand
 * with a kissfft real FFT. The FFT set-up and the Hann window are built once per Spectrum and
 * reused by every call. Pushes from audio threads and reads meet only at the mutex.
 */
#include "media/dsp/spectrum.h"

#include <kiss_fftr.h>

#include <cmath>
#include <numbers>
#include <stdexcept>

namespace media {

struct Spectrum::Fft {
  kiss_fftr_cfg cfg = nullptr;
  std::array<float, kFftSize> window{};
  Fft() {
    cfg = kiss_fftr_alloc(static_cast<int>(kFftSize), 0, nullptr, nullptr);
    if (cfg == nullptr) throw std::runtime_error("kissfft: cannot set up a 256-point FFT");
    for (std::size_t i = 0; i < kFftSize; ++i) {
      // Periodic Hann window: 0 at i = 0 and 1 at i = 128.
      window[i] = static_cast<float>(0.5 - 0.5 * std::cos(2 * std::numbers::pi * i / kFftSize));
    }
  }
  ~Fft() { kiss_fftr_free(cfg); }
  Fft(const Fft&) = delete;
  Fft& operator=(const Fft&) = delete;
};

Spectrum::Spectrum() : fft_(std::make_unique<Fft>()) {}
Spectrum::~Spectrum() = default;

template <typename Sample>
void Spectrum::pushFrames(const Sample* samples, std::size_t frames, int channels,
                          float fullScale) {
  if (samples == nullptr || channels <= 0) return;
  const std::size_t ch = static_cast<std::size_t>(channels);
  // Averages the channels and scales to -1..1 in one multiply: two 16-bit channels at 32767 give
  // 65534 × 1/65536 ≈ 1.
  const float scale = 1.0f / (fullScale * static_cast<float>(ch));
  std::lock_guard<std::mutex> hold(lock_);
  for (std::size_t f = 0; f < frames; ++f) {
    float sum = 0;
    for (std::size_t c = 0; c < ch; ++c) sum += static_cast<float>(samples[f * ch + c]);
    history_[pos_] = sum * scale;
    // pos_ always points at the oldest sample, the one the next frame overwrites.
    pos_ = (pos_ + 1) % kFftSize;
  }
  // An empty push leaves any_ unchanged, so magnitudes() stays empty until real frames arrive.
  if (frames > 0) any_ = true;
}

void Spectrum::push(const std::int16_t* samples, std::size_t frames, int channels) {
  pushFrames(samples, frames, channels, 32768.0f);
}

void Spectrum::pushFloat(const float* samples, std::size_t frames, int channels) {
  pushFrames(samples, frames, channels, 1.0f);
}

void Spectrum::clear() {
  std::lock_guard<std::mutex> hold(lock_);
  history_.fill(0);
  pos_ = 0;
  any_ = false;
}

std::vector<float> Spectrum::magnitudes() const {
  std::array<kiss_fft_scalar, kFftSize> in{};
  // A 256-point real FFT yields 129 bins, from 0 to Nyquist; only the first 128 are reported.
  std::array<kiss_fft_cpx, kBins + 1> out{};
  {
    // kissfft keeps scratch space in its configuration, so one FFT runs at a time.
    std::lock_guard<std::mutex> hold(lock_);
    if (!any_) return {};
    for (std::size_t i = 0; i < kFftSize; ++i) {
      // Starting at pos_ unrolls the ring oldest first, so the window lines up with time order.
      in[i] = history_[(pos_ + i) % kFftSize] * fft_->window[i];
    }
    kiss_fftr(fft_->cfg, in.data(), out.data());
  }
  std::vector<float> mags(kBins);
  for (std::size_t k = 0; k < kBins; ++k) {
    // Scaling by 2/N undoes the FFT's gain; with the Hann window's mean of 0.5, a full-scale sine
    // comes out at about 0.5.
    mags[k] = std::hypot(out[k].r, out[k].i) * 2.0f / kFftSize;
  }
  return mags;
}

}  // namespace media
