#pragma once
// H.264 decoding of Annex-B access units into fixed-size 24-bit DIB pictures (rows
// bottom-up, bytes blue, green, red), the form the view shows. Streams of another size are
// scaled, so a picture is always width × height × 3 bytes. A stream is outside input: a
// parameter set that declares a picture larger than kMaxPictureSide on a side is refused
// before the decoder sees it (it would allocate for that size), with a log line.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

struct AVCodecContext;
struct AVFrame;
struct AVPacket;
struct SwsContext;

namespace media {

class H264Decoder {
 public:
  static constexpr int kMaxPictureSide = 4096;

  H264Decoder(int width = 320, int height = 240);
  ~H264Decoder();
  H264Decoder(const H264Decoder&) = delete;
  H264Decoder& operator=(const H264Decoder&) = delete;

  // Decodes one access unit (or parameter sets alone) shown at `pts`. Returns the picture
  // when one came out, valid until the next call; empty otherwise, also for bytes that do
  // not decode. With B-frames the picture may be an earlier unit's: pictureTime() says
  // which.
  // With `convert` false the unit is decoded (later pictures refer to it) but no picture is
  // made: what a player does while nobody looks at its pictures.
  std::span<const std::uint8_t> decode(std::span<const std::uint8_t> annexB, std::int64_t pts = 0,
                                       bool convert = true);
  // The presentation time given with the unit of the picture decode() last returned.
  std::int64_t pictureTime() const { return pictureTime_; }
  // The buffer decode() makes pictures in. A caller that keeps a picture may swap the
  // buffer for another one (of any size, typically one it is done with) instead of
  // copying the picture out: the next picture is made in whatever the buffer is then.
  std::vector<std::uint8_t>& pictureBuffer() { return picture_; }

  int width() const { return width_; }
  int height() const { return height_; }
  // Access units refused for a picture size over the limit.
  std::size_t refusedUnits() const { return refused_; }

 private:
  int width_;
  int height_;
  AVCodecContext* ctx_ = nullptr;
  AVFrame* frame_ = nullptr;
  AVPacket* packet_ = nullptr;
  SwsContext* toRgb_ = nullptr;
  std::vector<std::uint8_t> picture_;
  std::size_t refused_ = 0;
  std::int64_t pictureTime_ = 0;
};

}  // namespace media
