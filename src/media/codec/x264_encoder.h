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

// How the encoder trades delay for compression. LowLatency is the shipped setting: no
// look-ahead and no B-frames, so each frame leaves the encoder as it goes in (what x264's
// zero-latency tuning does). LibraryDefault keeps x264's defaults: look-ahead and
// B-frames, better pictures per bit, about a second later.
enum class EncoderTuning : std::uint8_t { LowLatency, LibraryDefault };

class X264Encoder {
 public:
  X264Encoder();
  ~X264Encoder();
  X264Encoder(const X264Encoder&) = delete;
  X264Encoder& operator=(const X264Encoder&) = delete;

  // One worker thread, fps as frame rate, 2 reference frames, an IDR picture every `fps`
  // frames, average bit rate `kbps`; all else as `tuning` has it, which repeats SPS and
  // PPS before every IDR picture either way. False when the encoder cannot be opened.
  bool open(int width, int height, int fps, int kbps,
            EncoderTuning tuning = EncoderTuning::LowLatency);
  void close();
  bool isOpen() const { return encoder_ != nullptr; }

  // Encodes width × height × 3 bytes of bottom-up BGR. `out` receives the NAL units
  // (possibly none while the encoder looks ahead). False on an encoder failure or a
  // frame of the wrong size.
  bool encode(const std::uint8_t* rgb, std::size_t sizeBytes, std::vector<std::uint8_t>& out,
              bool& keyFrame);

  // Presentation and decoding time of the picture the last encode() gave out, counted in
  // frames (the first frame fed is 1). They differ only when B-frames reorder pictures;
  // the decoding time of the first pictures may then lie before the first frame.
  std::int64_t lastPts() const { return lastPts_; }
  std::int64_t lastDts() const { return lastDts_; }
  // Frames the encoder may hold back before it gives out a picture.
  int delayFrames() const { return delayFrames_; }
  int fps() const { return fps_; }
  // Frames taken so far (the number of the last one fed).
  std::int64_t framesIn() const { return frameCounter_; }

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
  int fps_ = 15;
  int delayFrames_ = 0;
  std::int64_t frameCounter_ = 0;
  std::int64_t lastPts_ = 0;
  std::int64_t lastDts_ = 0;
  std::vector<std::uint8_t> sps_;
  std::vector<std::uint8_t> pps_;
};

}  // namespace media
