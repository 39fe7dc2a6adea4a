#include "media/video/synthetic_camera.h"

#include <algorithm>
#include <array>

namespace media {
namespace {

// The counter band: the top kBandRows rows hold 2 × 16 blocks, each one bit, white for 1.
// Blocks this big survive a low-rate H.264 encoding; only their middles are read back.
constexpr int kBitsPerRow = 16;
constexpr int kBitRows = 2;
constexpr int kBlockWidth = SyntheticCamera::kWidth / kBitsPerRow;  // 20
constexpr int kBlockHeight = 24;
constexpr int kBandRows = kBitRows * kBlockHeight;  // 48
constexpr int kSeparatorRows = 4;
constexpr int kSampleInsetX = 5;
constexpr int kSampleInsetY = 6;
// A block whose middle averages between these levels is neither black nor white: the
// picture is not ours, or too damaged to trust.
constexpr unsigned long kDarkestWhite = 156;
constexpr unsigned long kLightestBlack = 100;

struct Colour {
  std::uint8_t r, g, b;
};

// CRC-8 (polynomial 0x07) over the counter's three bytes: a block misread by the codec
// gives a number that does not check out instead of a wrong number.
std::uint8_t crc8(std::uint32_t counter) {
  std::uint8_t crc = 0;
  for (int i = 2; i >= 0; --i) {
    crc ^= static_cast<std::uint8_t>(counter >> (8 * i));
    for (int bit = 0; bit < 8; ++bit) {
      crc = static_cast<std::uint8_t>((crc & 0x80) ? (crc << 1) ^ 0x07 : crc << 1);
    }
  }
  return crc;
}

// The check byte is scrambled so that an all-black or all-white picture is no valid word.
constexpr std::uint8_t kCheckScramble = 0xA5;

std::uint32_t codeWord(std::uint32_t counter) {
  counter &= SyntheticCamera::kCounterMask;
  return (counter << 8) | static_cast<std::uint8_t>(crc8(counter) ^ kCheckScramble);
}

// Byte offset of the pixel at (x, y) counted from the top-left corner of the upright picture.
std::size_t pixelOffset(int x, int y) {
  const int row = SyntheticCamera::kHeight - 1 - y;
  return (static_cast<std::size_t>(row) * SyntheticCamera::kWidth + x) * 3;
}

void fill(std::uint8_t* rgb, int left, int top, int width, int height, Colour c) {
  const int right = std::min(left + width, SyntheticCamera::kWidth);
  const int bottom = std::min(top + height, SyntheticCamera::kHeight);
  for (int y = std::max(top, 0); y < bottom; ++y) {
    for (int x = std::max(left, 0); x < right; ++x) {
      std::uint8_t* p = rgb + pixelOffset(x, y);
      p[0] = c.b;
      p[1] = c.g;
      p[2] = c.r;
    }
  }
}

// Position along 0..span that goes back and forth with the frame number.
int bounce(std::uint32_t counter, int speed, int span) {
  if (span <= 0) return 0;
  const std::uint32_t period = 2u * static_cast<std::uint32_t>(span);
  const int phase = static_cast<int>((counter * static_cast<std::uint32_t>(speed)) % period);
  return phase <= span ? phase : static_cast<int>(period) - phase;
}

}  // namespace

void SyntheticCamera::render(std::uint32_t counter, std::uint8_t* rgb) {
  static constexpr std::array<Colour, 8> kBars{{{235, 235, 235},
                                                {235, 235, 16},
                                                {16, 235, 235},
                                                {16, 235, 16},
                                                {235, 16, 235},
                                                {235, 16, 16},
                                                {16, 16, 235},
                                                {16, 16, 16}}};
  const std::uint32_t word = codeWord(counter);
  for (int bit = 0; bit < kBitsPerRow * kBitRows; ++bit) {
    const bool one = (word >> (31 - bit)) & 1u;
    const Colour c = one ? Colour{255, 255, 255} : Colour{0, 0, 0};
    fill(rgb, (bit % kBitsPerRow) * kBlockWidth, (bit / kBitsPerRow) * kBlockHeight, kBlockWidth,
         kBlockHeight, c);
  }
  fill(rgb, 0, kBandRows, kWidth, kSeparatorRows, {128, 128, 128});

  const int patternTop = kBandRows + kSeparatorRows;
  const int patternHeight = kHeight - patternTop;
  const int barWidth = kWidth / static_cast<int>(kBars.size());
  for (std::size_t i = 0; i < kBars.size(); ++i) {
    fill(rgb, static_cast<int>(i) * barWidth, patternTop, barWidth, patternHeight, kBars[i]);
  }
  // Moving parts: a bar sweeping down and a square bouncing sideways, so that motion
  // estimation and frame drops are visible to the eye.
  const int sweepY = patternTop + bounce(counter, 3, patternHeight - 8);
  fill(rgb, 0, sweepY, kWidth, 8, {64, 64, 64});
  constexpr int kSquare = 40;
  const int squareX = bounce(counter, 5, kWidth - kSquare);
  fill(rgb, squareX, patternTop + (patternHeight - kSquare) / 2, kSquare, kSquare, {255, 128, 0});
}

std::optional<std::uint32_t> SyntheticCamera::readCounter(const std::uint8_t* rgb,
                                                          std::size_t size) {
  if (rgb == nullptr || size != kFrameBytes) return std::nullopt;
  std::uint32_t word = 0;
  for (int bit = 0; bit < kBitsPerRow * kBitRows; ++bit) {
    const int left = (bit % kBitsPerRow) * kBlockWidth + kSampleInsetX;
    const int top = (bit / kBitsPerRow) * kBlockHeight + kSampleInsetY;
    unsigned long sum = 0;
    unsigned long count = 0;
    for (int y = top; y < top + kBlockHeight - 2 * kSampleInsetY; ++y) {
      for (int x = left; x < left + kBlockWidth - 2 * kSampleInsetX; ++x) {
        const std::uint8_t* p = rgb + pixelOffset(x, y);
        sum += p[0] + p[1] + p[2];
        count += 3;
      }
    }
    const bool white = sum >= kDarkestWhite * count;
    if (!white && sum > kLightestBlack * count) return std::nullopt;
    word = (word << 1) | (white ? 1u : 0u);
  }
  const std::uint32_t counter = word >> 8;
  if (codeWord(counter) != word) return std::nullopt;
  return counter;
}

}  // namespace media
