#pragma once
// Signals for the media tests and the benchmark: pictures of the synthetic camera, a sine
// tone, and the measures that tell whether they came through.

#include <cmath>
#include <cstddef>
#include <cstdint>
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
