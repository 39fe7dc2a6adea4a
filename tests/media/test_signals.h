#pragma once
// Signals for the media tests and the benchmark: pictures of the synthetic camera, a sine
// tone, and the measures that tell whether they came through.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "media/video/synthetic_camera.h"

namespace media::testing {

// A picture of the synthetic camera for frame number `counter`.
inline std::vector<std::uint8_t> makeFrame(std::uint32_t counter) {
  std::vector<std::uint8_t> dib(SyntheticCamera::kFrameBytes);
  SyntheticCamera::render(counter, dib.data());
  return dib;
}

// Mean absolute difference per byte between two pictures of the same size.
inline double meanAbsDiff(const std::uint8_t* a, const std::uint8_t* b, std::size_t size) {
  double sum = 0;
  for (std::size_t i = 0; i < size; ++i) sum += std::abs(int{a[i]} - int{b[i]});
  return size ? sum / static_cast<double>(size) : 0;
}

// Interleaved 16-bit stereo sine, continuing from sample `start`.
inline std::vector<std::int16_t> makeTone(double hz, std::size_t frames, std::size_t start,
                                          int rateHz = 44100) {
  std::vector<std::int16_t> pcm(frames * 2);
  for (std::size_t i = 0; i < frames; ++i) {
    const double t = static_cast<double>(start + i) / rateHz;
    const auto v = static_cast<std::int16_t>(12000 * std::sin(2 * M_PI * hz * t));
    pcm[2 * i] = pcm[2 * i + 1] = v;
  }
  return pcm;
}

// Sound that marks the pictures: 100 ms of a 1 kHz tone starting with every 16th frame of
// a 15 frames/s camera (sample 0 goes with frame 0), silence between. Interleaved stereo,
// continuing from sample `start`.
inline constexpr std::size_t kSamplesPerFrame = 44100 / 15;
inline constexpr std::uint32_t kBurstEveryFrames = 16;
inline std::vector<std::int16_t> makeBurstTone(std::size_t frames, std::size_t start) {
  constexpr std::size_t kPeriod = kBurstEveryFrames * kSamplesPerFrame;
  constexpr std::size_t kBurstSamples = 4410;
  std::vector<std::int16_t> pcm(frames * 2, 0);
  for (std::size_t i = 0; i < frames; ++i) {
    const std::size_t at = start + i;
    if (at % kPeriod >= kBurstSamples) continue;
    const auto v = static_cast<std::int16_t>(12000 * std::sin(2 * M_PI * 1000.0 * static_cast<double>(at) / 44100));
    pcm[2 * i] = pcm[2 * i + 1] = v;
  }
  return pcm;
}

// Finds where bursts start in sound handed on in blocks: feed each block with the time
// (ms) its first sample is heard; onsets() are the times of the first loud sample after at
// least 50 ms of quiet.
class BurstOnsets {
 public:
  void feed(const std::int16_t* pcm, std::size_t samples, double blockStartMs, int rateHz = 44100) {
    for (std::size_t i = 0; i + 1 < samples; i += 2) {
      const bool loud = std::abs(int{pcm[i]}) > 3000;
      if (loud && quietSamples_ >= static_cast<std::size_t>(rateHz / 20))
        onsets_.push_back(blockStartMs + 1000.0 * static_cast<double>(i / 2) / rateHz);
      quietSamples_ = loud ? 0 : quietSamples_ + 1;
    }
  }
  const std::vector<double>& onsets() const { return onsets_; }

 private:
  std::size_t quietSamples_ = 0;
  std::vector<double> onsets_;
};

// Frequency (Hz, on a 5 Hz grid from 50 to 5,000) with the most energy in the left
// channel of interleaved stereo PCM.
inline double strongestFrequency(const std::vector<std::int16_t>& pcm, int rateHz = 44100) {
  const std::size_t frames = std::min<std::size_t>(pcm.size() / 2, 16384);
  double bestHz = 0, bestPower = -1;
  for (double hz = 50; hz <= 5000; hz += 5) {
    // Goertzel over the window.
    const double w = 2 * M_PI * hz / rateHz;
    const double coeff = 2 * std::cos(w);
    double s1 = 0, s2 = 0;
    for (std::size_t i = 0; i < frames; ++i) {
      const double s = pcm[2 * i] + coeff * s1 - s2;
      s2 = s1;
      s1 = s;
    }
    const double power = s1 * s1 + s2 * s2 - coeff * s1 * s2;
    if (power > bestPower) {
      bestPower = power;
      bestHz = hz;
    }
  }
  return bestHz;
}

}  // namespace media::testing
