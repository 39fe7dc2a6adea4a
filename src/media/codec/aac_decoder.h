#pragma once
// AAC decoding to 16-bit interleaved PCM on faad2. Set up in advance for AAC LC at
// 44,100 Hz stereo, the format our publisher sends, so raw frames decode even when the
// stream's sequence header was missed; a sequence header that arrives re-configures it.

#include <cstddef>
#include <cstdint>
#include <span>

namespace media {

class AacDecoder {
 public:
  AacDecoder();
  ~AacDecoder();
  AacDecoder(const AacDecoder&) = delete;
  AacDecoder& operator=(const AacDecoder&) = delete;

  // The AudioSpecificConfig of a sequence header. False (and the previous set-up kept)
  // when it is malformed or faad2 refuses it.
  bool configure(std::span<const std::uint8_t> audioSpecificConfig);

  // One raw AAC frame. The PCM stays valid until the next call; empty when the frame
  // gave no samples or could not be decoded.
  std::span<const std::int16_t> decode(std::span<const std::uint8_t> frame);

  int sampleRateHz() const { return static_cast<int>(sampleRate_); }
  int channels() const { return channels_; }
  // faad2's text for the last error, empty when the last frame decoded.
  const char* lastError() const { return lastError_; }

 private:
  bool reopen(std::span<const std::uint8_t> asc);

  void* decoder_ = nullptr;  // NeAACDecHandle
  unsigned long sampleRate_ = 0;
  unsigned char channels_ = 0;
  const char* lastError_ = "";
};

}  // namespace media
