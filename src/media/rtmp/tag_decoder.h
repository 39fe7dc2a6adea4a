#pragma once
// Decodes a player's FLV tags into PCM and pictures. Everything from the stream is outside
// input: a tag of another codec, a cut tag or bytes that do not decode are logged and
// skipped. No thread, so tests and the fuzzer drive it.

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "media/rtmp/flv_tags.h"

namespace media {

class AacDecoder;
class H264Decoder;

class TagDecoder {
 public:
  // (data, size, tag type 8 or 9, presentation time in the stream's milliseconds) for
  // every decoded block or picture.
  using Dispatch =
      std::function<void(const std::uint8_t*, std::uint32_t, std::uint8_t, std::int64_t presentationMs)>;

  // A decoded picture in the decoder's own buffer, which the receiver may swap for another
  // buffer (see H264Decoder::pictureBuffer) to keep the picture without copying it.
  using PictureHandOver = std::function<void(std::vector<std::uint8_t>& picture, std::int64_t presentationMs)>;

  // Pictures go to `pictures` when it is set, otherwise to `dispatch` like sound.
  explicit TagDecoder(Dispatch dispatch, PictureHandOver pictures = {});
  ~TagDecoder();

  // One chunk of the FLV byte stream as the network delivered it.
  void pushChunk(std::span<const std::uint8_t> chunk) { reader_.feed(chunk); }
  // A new connection's stream begins.
  void newStream() { reader_.reset(); }
  // While false, video is still decoded (so pictures are right as soon as they are wanted
  // again) but not converted to pictures and not dispatched.
  void setPicturesWanted(bool wanted) { picturesWanted_ = wanted; }

  // One tag's data and its timestamp (a video tag's picture is shown later by the offset
  // its data carries).
  void audioTag(std::span<std::uint8_t> data, std::uint32_t timestampMs = 0);
  void videoTag(std::span<std::uint8_t> data, std::uint32_t timestampMs = 0);

 private:
  Dispatch dispatch_;
  PictureHandOver pictures_;
  std::unique_ptr<AacDecoder> aac_;
  std::unique_ptr<H264Decoder> h264_;
  FlvTagReader reader_;
  bool picturesWanted_ = true;
};

}  // namespace media
