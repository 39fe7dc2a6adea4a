#pragma once
// AAC LC encoding of 16-bit interleaved PCM into raw frames (no ADTS headers), on
// libavcodec's own AAC encoder.

#include <cstddef>
#include <cstdint>
#include <vector>

struct AVCodecContext;
struct AVFrame;
struct AVPacket;

namespace media {

class AacEncoder {
 public:
  AacEncoder() = default;
  ~AacEncoder();
  AacEncoder(const AacEncoder&) = delete;
  AacEncoder& operator=(const AacEncoder&) = delete;

  // MPEG-4 AAC LC, mid/side allowed, no TNS, `bitRatePerChannel` bit/s per channel,
  // bandwidth left to the encoder. False when the encoder cannot be opened.
  bool open(int sampleRateHz, int channels, int bitRatePerChannel);
  void close();

  // Samples per call, all channels together (2,048 for stereo): feed exactly
  // inputSamples() × 2 bytes each time.
  std::size_t inputSamples() const { return inputSamples_; }
  std::size_t inputBytes() const { return inputSamples_ * 2; }

  // Encodes one chunk; `frames` gets the raw AAC frames that came out (the encoder starts
  // a little behind its input, so the first calls give none). When asked, `framePts`
  // gets where each frame's decoded sound starts in the input, in samples per channel
  // from the first chunk: negative for the encoder's priming. False on an encoder failure.
  bool encode(const std::int16_t* pcm, std::size_t samples,
              std::vector<std::vector<std::uint8_t>>& frames,
              std::vector<std::int64_t>* framePts = nullptr);
  int sampleRateHz() const { return sampleRateHz_; }

 private:
  AVCodecContext* ctx_ = nullptr;
  AVFrame* frame_ = nullptr;
  AVPacket* packet_ = nullptr;
  std::size_t inputSamples_ = 0;
  int sampleRateHz_ = 0;
  std::int64_t pts_ = 0;
};

}  // namespace media
