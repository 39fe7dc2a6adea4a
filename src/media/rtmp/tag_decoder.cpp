/*
 * Decodes a player's FLV stream. Pushed chunks go through FlvTagReader, which hands each tag to
 * audioTag or videoTag. In an AAC tag, packet type 0 re-configures the decoder and type 1 decodes
 * to PCM. In an AVC tag, packet type 0 feeds the parameter sets to the decoder in Annex B form.
 * Packet type 1 decodes a picture shown at the tag's timestamp plus its composition offset. An
 * exception thrown while decoding one tag is logged, and the next tag decodes as usual.
 */
#include "media/rtmp/tag_decoder.h"

#include <exception>

#include "media/codec/aac_decoder.h"
#include "media/codec/h264_decoder.h"
#include "media/log/media_log.h"

namespace media {

namespace {
constexpr std::uint8_t kSoundFormatAac = 10;
constexpr std::uint8_t kCodecAvc = 7;
constexpr MediaLogger kLog{"rtmp-decode"};
}  // namespace

TagDecoder::TagDecoder(Dispatch dispatch, PictureHandOver pictures)
    : dispatch_(std::move(dispatch)),
      pictures_(std::move(pictures)),
      aac_(std::make_unique<AacDecoder>()),
      h264_(std::make_unique<H264Decoder>(320, 240)),
      reader_([this](FlvTag& tag) {
        // Every tag that is not audio is treated as video; videoTag then rejects codecs other than
        // AVC.
        if (tag.type == kFlvTagAudio) {
          audioTag(tag.data, tag.timestampMs);
        } else {
          videoTag(tag.data, tag.timestampMs);
        }
      }) {}

TagDecoder::~TagDecoder() = default;

void TagDecoder::audioTag(std::span<std::uint8_t> data, std::uint32_t timestampMs) {
  // Needs the format byte and the AAC packet type.
  if (data.size() < 2) return;
  const int format = data[0] >> 4;
  if (format != kSoundFormatAac) {
    kLog.errorf("Audio Format not is AAC! %d", format);
    return;
  }
  try {
    if (data[1] == 0) {
      // Our own publisher's header matches the decoder's set-up; another publisher's
      // (another rate or channel count) re-configures it.
      aac_->configure(data.subspan(2));
      return;
    }
    if (data[1] != 1) return;
    const auto pcm = aac_->decode(data.subspan(2));
    // The size is given in bytes, two for each element of pcm.
    if (!pcm.empty() && dispatch_)
      dispatch_(reinterpret_cast<const std::uint8_t*>(pcm.data()),
                static_cast<std::uint32_t>(pcm.size() * 2), kFlvTagAudio, timestampMs);
  } catch (const std::exception&) {
    kLog.error("ProcessAudioTag:解码音频错误");
  }
}

void TagDecoder::videoTag(std::span<std::uint8_t> data, std::uint32_t timestampMs) {
  if (data.empty()) return;
  const int codec = data[0] & 0x0F;
  if (codec != kCodecAvc) {
    kLog.errorf("Video Format not is X264! %d", codec);
    return;
  }
  // An AVC tag carries the codec byte, the packet type and the three-byte composition offset
  // before any NAL data.
  if (data.size() < 5) return;
  try {
    if (data[1] == 0) {
      // Publishers that send SPS and PPS only here (not before every IDR picture) would
      // otherwise never decode: hand them to the decoder in-band.
      const auto params = avcConfigToAnnexB(data.subspan(5));
      if (!params.empty()) h264_->decode(params);
      return;
    }
    if (data[1] != 1) return;
    const std::int64_t shownAt = std::int64_t{timestampMs} + videoCompositionMs(data);
    auto nal = data.subspan(5);
    // Only the leading bytes that form whole NAL units go to the decoder; a cut tail is left out.
    const std::size_t whole = avccToAnnexB(nal);
    const auto picture = h264_->decode(nal.first(whole), shownAt, picturesWanted_);
    if (picture.empty()) return;
    // The hand-over receives the decoder's own buffer, while dispatch gets the decoded copy.
    if (pictures_)
      pictures_(h264_->pictureBuffer(), h264_->pictureTime());
    else if (dispatch_)
      dispatch_(picture.data(), static_cast<std::uint32_t>(picture.size()), kFlvTagVideo, h264_->pictureTime());
  } catch (const std::exception&) {
    kLog.error("ProcessVideoTag: X264解码错误!");
  }
}

}  // namespace media
