#pragma once
// Test pictures for the media tests and the benchmark: 320 × 240 bottom-up RGB with a
// moving colour pattern and a 16-bit frame counter drawn as black and white blocks along
// the top, big enough to survive H.264 at a low bit rate.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace media::testing {

inline constexpr int kStampWidth = 320;
inline constexpr int kStampHeight = 240;
inline constexpr int kStampBits = 16;
inline constexpr int kStampBlock = kStampWidth / kStampBits;  // 20 px square blocks

// Pixel (x, y) with y counted from the top of the picture.
inline std::uint8_t* stampPixel(std::vector<std::uint8_t>& rgb, int x, int y) {
  const int row = kStampHeight - 1 - y;  // bottom-up rows
  return rgb.data() + (static_cast<std::size_t>(row) * kStampWidth + x) * 3;
}

inline std::vector<std::uint8_t> makeStampedFrame(std::uint32_t counter) {
  std::vector<std::uint8_t> rgb(static_cast<std::size_t>(kStampWidth) * kStampHeight * 3);
  const int shift = static_cast<int>(counter * 4 % kStampWidth);
  for (int y = 0; y < kStampHeight; ++y) {
    for (int x = 0; x < kStampWidth; ++x) {
      std::uint8_t* p = stampPixel(rgb, x, y);
      if (y < kStampBlock) {
        const int bit = kStampBits - 1 - x / kStampBlock;
        const std::uint8_t v = ((counter >> bit) & 1u) ? 235 : 16;
        p[0] = p[1] = p[2] = v;
      } else {
        // Smooth bands that move with the counter: the codec keeps them close.
        const int xs = (x + shift) % kStampWidth;
        p[0] = static_cast<std::uint8_t>(xs * 255 / kStampWidth);
        p[1] = static_cast<std::uint8_t>(y * 255 / kStampHeight);
        p[2] = static_cast<std::uint8_t>(y < kStampHeight / 2 ? 200 : 60);
      }
    }
  }
  return rgb;
}

// The counter read back from a decoded picture, or nothing when the blocks are unclear.
inline std::optional<std::uint32_t> readStamp(const std::uint8_t* rgb, std::size_t size) {
  if (size != static_cast<std::size_t>(kStampWidth) * kStampHeight * 3) return std::nullopt;
  std::uint32_t value = 0;
  for (int b = 0; b < kStampBits; ++b) {
    long sum = 0;
    int n = 0;
    for (int y = 4; y < kStampBlock - 4; ++y) {
      for (int x = b * kStampBlock + 4; x < (b + 1) * kStampBlock - 4; ++x) {
        const int row = kStampHeight - 1 - y;
        const std::uint8_t* p = rgb + (static_cast<std::size_t>(row) * kStampWidth + x) * 3;
        sum += p[0] + p[1] + p[2];
        n += 3;
      }
    }
    const long mean = sum / n;
    if (mean > 90 && mean < 160) return std::nullopt;
    value = (value << 1) | (mean >= 160 ? 1u : 0u);
  }
  return value;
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
