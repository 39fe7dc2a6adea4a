#pragma once
// A camera that exists everywhere: a 320 × 240 test pattern with moving parts and the
// frame's number written into the picture in big black and white blocks, so that whoever
// receives the picture (after encoding, sending and decoding) can read the number back.
//
// Pictures are 24-bit DIBs: rows bottom-up, each pixel the bytes blue, green, red.

#include <cstddef>
#include <cstdint>
#include <optional>

namespace media {

class SyntheticCamera {
 public:
  static constexpr int kWidth = 320;
  static constexpr int kHeight = 240;
  static constexpr std::size_t kFrameBytes = kWidth * kHeight * 3;  // 230,400
  // The friendly name under which the camera is listed.
  static constexpr const char* kName = "Synthetic test pattern";

  // Paints the picture for frame number `counter` into `rgb` (kFrameBytes bytes).
  static void render(std::uint32_t counter, std::uint8_t* rgb);

  // The frame number written into a picture by render(), read back through codec error;
  // nothing when the picture is of another size or the number does not check out.
  // Only the low 24 bits of the counter travel.
  static std::optional<std::uint32_t> readCounter(const std::uint8_t* rgb, std::size_t size);

  static constexpr std::uint32_t kCounterMask = 0xFFFFFF;
};

}  // namespace media
