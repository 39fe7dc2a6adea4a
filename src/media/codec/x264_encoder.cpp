/*
 * Wraps x264 for bottom-up BGR frames. open() sets up the encoder and a swscale context writing
 * into an owned I420 buffer. encode() converts each frame into that buffer, hands it to x264 and
 * collects the length-prefixed NAL units. encode() fails until an open() has succeeded; close()
 * releases both contexts, and open() calls it first so the encoder can be reopened at another
 * size.
 */
#include "media/codec/x264_encoder.h"

#include <cstring>

extern "C" {
#include <libswscale/swscale.h>
#include <x264.h>
}

namespace media {

X264Encoder::X264Encoder() = default;

X264Encoder::~X264Encoder() { close(); }

bool X264Encoder::open(int width, int height, int fps, int kbps, EncoderTuning tuning) {
  close();
  // Odd sizes are refused because I420 halves width and height for the chroma planes. The buffer
  // holds w·h luma bytes plus two quarter planes, so 320 × 240 gives 115,200 bytes.
  if (width <= 0 || height <= 0 || width % 2 || height % 2 || fps <= 0 || kbps <= 0) return false;
  width_ = width;
  height_ = height;
  yuv_.assign(static_cast<std::size_t>(width) * height * 3 / 2, 0);

  x264_param_t p;
  if (tuning == EncoderTuning::LowLatency) {
    if (x264_param_default_preset(&p, nullptr, "zerolatency") < 0) return false;
  } else {
    x264_param_default(&p);
  }
  p.i_threads = 1;
  p.i_width = width;
  p.i_height = height;
  p.i_csp = X264_CSP_I420;
  p.i_frame_total = 0;
  p.i_fps_num = static_cast<std::uint32_t>(fps);
  p.i_fps_den = 1;
  p.i_frame_reference = 2;
  // Equal minimum and maximum keyframe intervals put an IDR picture exactly every fps frames,
  // which is once a second.
  p.i_keyint_max = fps;
  p.i_keyint_min = fps;
  p.rc.i_rc_method = X264_RC_ABR;
  p.rc.i_bitrate = kbps;
  // Length-prefixed NAL units instead of start codes: that is the form FLV carries.
  p.b_annexb = 0;
  p.i_log_level = X264_LOG_NONE;
  encoder_ = x264_encoder_open(&p);
  if (!encoder_) return false;

  toYuv_ = sws_getContext(width, height, AV_PIX_FMT_BGR24, width, height, AV_PIX_FMT_YUV420P,
                          SWS_BILINEAR, nullptr, nullptr, nullptr);
  if (!toYuv_) {
    close();
    return false;
  }
  fps_ = fps;
  delayFrames_ = x264_encoder_maximum_delayed_frames(encoder_);
  frameCounter_ = 0;
  lastPts_ = lastDts_ = 0;
  return true;
}

void X264Encoder::close() {
  if (encoder_) x264_encoder_close(encoder_);
  encoder_ = nullptr;
  if (toYuv_) sws_freeContext(toYuv_);
  toYuv_ = nullptr;
  yuv_.clear();
}

bool X264Encoder::encode(const std::uint8_t* rgb, std::size_t sizeBytes,
                         std::vector<std::uint8_t>& out, bool& keyFrame) {
  out.clear();
  keyFrame = false;
  const std::size_t rowBytes = static_cast<std::size_t>(width_) * 3;
  if (!encoder_ || !rgb || sizeBytes < rowBytes * static_cast<std::size_t>(height_)) return false;

  // Rows arrive bottom-up: start at the last row and walk backwards so the picture is
  // coded upright.
  const std::uint8_t* src[1] = {rgb + rowBytes * static_cast<std::size_t>(height_ - 1)};
  const int srcStride[1] = {-static_cast<int>(rowBytes)};
  std::uint8_t* y = yuv_.data();
  std::uint8_t* u = y + static_cast<std::size_t>(width_) * height_;
  std::uint8_t* v = u + static_cast<std::size_t>(width_ / 2) * (height_ / 2);
  std::uint8_t* dst[3] = {y, u, v};
  const int dstStride[3] = {width_, width_ / 2, width_ / 2};
  sws_scale(toYuv_, src, srcStride, 0, height_, dst, dstStride);

  x264_picture_t in;
  x264_picture_init(&in);
  in.img.i_csp = X264_CSP_I420;
  in.img.i_plane = 3;
  for (int i = 0; i < 3; ++i) {
    in.img.plane[i] = dst[i];
    in.img.i_stride[i] = dstStride[i];
  }
  in.i_type = X264_TYPE_AUTO;
  // Frame numbers start at 1 and serve as pts, which is why lastPts() counts frames.
  in.i_pts = ++frameCounter_;

  x264_picture_t pic;
  x264_nal_t* nals = nullptr;
  int nalCount = 0;
  const int bytes = x264_encoder_encode(encoder_, &nals, &nalCount, &in, &pic);
  if (bytes < 0) return false;
  for (int i = 0; i < nalCount; ++i) {
    const x264_nal_t& n = nals[i];
    out.insert(out.end(), n.p_payload, n.p_payload + n.i_payload);
    if (n.i_payload > 4 && (n.i_type == NAL_SPS || n.i_type == NAL_PPS)) {
      auto& keep = n.i_type == NAL_SPS ? sps_ : pps_;
      // With b_annexb off, each payload begins with its 4-byte length, which the kept copy leaves
      // out. Only the first SPS and PPS seen are kept.
      if (keep.empty()) keep.assign(n.p_payload + 4, n.p_payload + n.i_payload);
    }
  }
  // bytes is 0 while the encoder holds the frame back; the key flag then stays false and both
  // times keep their previous values.
  keyFrame = bytes > 0 && pic.b_keyframe && pic.i_type == X264_TYPE_IDR;
  if (bytes > 0) {
    lastPts_ = pic.i_pts;
    lastDts_ = pic.i_dts;
  }
  return true;
}

}  // namespace media
