#include "media/codec/h264_decoder.h"

#include <stdexcept>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libswscale/swscale.h>
}
#include "media/codec/annex_b.h"
#include "media/codec/codec_log.h"
#include "media/log/media_log.h"

namespace media {

namespace {
constexpr MediaLogger kLog{"h264"};
}  // namespace

H264Decoder::H264Decoder(int width, int height)
    : width_(width), height_(height),
      picture_(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3, 0) {
  routeCodecLogToMediaLog();
  const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_H264);
  if (!codec) throw std::runtime_error("H.264 decoder not available");
  ctx_ = avcodec_alloc_context3(codec);
  frame_ = av_frame_alloc();
  packet_ = av_packet_alloc();
  if (!ctx_ || !frame_ || !packet_) throw std::runtime_error("H.264 decoder: out of memory");
  // Pictures go out as soon as they are complete: live video, no frame threading delay.
  ctx_->thread_count = 1;
  ctx_->flags |= AV_CODEC_FLAG_LOW_DELAY;
  // The decoder's own bound too, for whatever size reaches it by another path.
  ctx_->max_pixels = static_cast<std::int64_t>(kMaxPictureSide) * kMaxPictureSide;
  if (avcodec_open2(ctx_, codec, nullptr) < 0) throw std::runtime_error("H.264 decoder cannot be opened");
}

H264Decoder::~H264Decoder() {
  sws_freeContext(toRgb_);
  av_packet_free(&packet_);
  av_frame_free(&frame_);
  avcodec_free_context(&ctx_);
}

std::span<const std::uint8_t> H264Decoder::decode(std::span<const std::uint8_t> annexB, std::int64_t pts,
                                                  bool convert) {
  if (annexB.empty()) return {};
  for (const auto nal : splitAnnexB(annexB)) {
    const auto size = spsPictureSize(nal);
    if (size && (size->width > kMaxPictureSide || size->height > kMaxPictureSide)) {
      ++refused_;
      kLog.errorf("图像太大,不解码: %dx%d (最大 %dx%d)", size->width, size->height, kMaxPictureSide,
                  kMaxPictureSide);
      return {};
    }
  }
  // libavcodec reads a little past the end of a packet: give it its own padded copy.
  if (av_new_packet(packet_, static_cast<int>(annexB.size())) < 0) return {};
  std::copy(annexB.begin(), annexB.end(), packet_->data);
  packet_->pts = pts;
  const int sent = avcodec_send_packet(ctx_, packet_);
  av_packet_unref(packet_);
  if (sent < 0 && sent != AVERROR(EAGAIN)) return {};
  bool got = false;
  while (avcodec_receive_frame(ctx_, frame_) == 0) {
    if (convert && frame_->width > 0 && frame_->height > 0) {
      toRgb_ = sws_getCachedContext(toRgb_, frame_->width, frame_->height,
                                    static_cast<AVPixelFormat>(frame_->format), width_, height_,
                                    AV_PIX_FMT_BGR24, SWS_BILINEAR, nullptr, nullptr, nullptr);
      if (toRgb_) {
        // The buffer may have been swapped for one of another size since the last picture.
        picture_.resize(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_) * 3);
        // Write the top row last: the picture comes out bottom-up.
        const int rowBytes = width_ * 3;
        std::uint8_t* dst[1] = {picture_.data() + static_cast<std::size_t>(rowBytes) * (height_ - 1)};
        const int dstStride[1] = {-rowBytes};
        sws_scale(toRgb_, frame_->data, frame_->linesize, 0, frame_->height, dst, dstStride);
        got = true;
        pictureTime_ = frame_->pts != AV_NOPTS_VALUE ? frame_->pts : pts;
      }
    }
    av_frame_unref(frame_);
  }
  if (!got) return {};
  return picture_;
}

}  // namespace media
