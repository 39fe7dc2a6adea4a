#pragma once
// H.264 encoding of one 320 × 240 camera frame at a time. Frames come in as the cameras
// deliver them, 24-bit DIBs (rows bottom-up, bytes blue, green, red); the output is the
// frame's NAL units, each behind its 4-byte big-endian length.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

struct x264_t;
struct SwsContext;

namespace media {

class X264Encoder {
 public:
  X264Encoder();
  ~X264Encoder();
  X264Encoder(const X264Encoder&) = delete;
  X264Encoder& operator=(const X264Encoder&) = delete;

  // One worker thread, fps as frame rate, 2 reference frames, an IDR picture every `fps`
  // frames, average bit rate `kbps`; all else the library's defaults, which repeat SPS
  // and PPS before every IDR picture. False when the encoder cannot be opened.
  bool open(int width, int height, int fps, int kbps);
  void close();
  bool isOpen() const { return encoder_ != nullptr; }

  // Encodes width × height × 3 bytes of bottom-up BGR. `out` receives the NAL units
  // (possibly none while the encoder looks ahead). False on an encoder failure or a
  // frame of the wrong size.
  bool encode(const std::uint8_t* rgb, std::size_t sizeBytes, std::vector<std::uint8_t>& out,
              bool& keyFrame);

  // Copies of the first SPS and PPS produced (NAL header byte included), empty until seen.
  const std::vector<std::uint8_t>& sps() const { return sps_; }
  const std::vector<std::uint8_t>& pps() const { return pps_; }

  int width() const { return width_; }
  int height() const { return height_; }

 private:
  x264_t* encoder_ = nullptr;
  SwsContext* toYuv_ = nullptr;
  std::vector<std::uint8_t> yuv_;
  int width_ = 320;
  int height_ = 240;
  std::int64_t frameCounter_ = 0;
  std::vector<std::uint8_t> sps_;
  std::vector<std::uint8_t> pps_;
};

}  // namespace media
