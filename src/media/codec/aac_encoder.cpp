/*
 * Encodes interleaved 16-bit PCM into raw AAC LC packets with libavcodec's aac encoder. open()
 * builds the codec context, a reusable planar float frame and a packet. Each encode() takes
 * exactly one codec frame of input, converts and sends it, then collects whatever packets are
 * ready. Timestamps count samples per channel from zero since the last open.
 */
#include "media/codec/aac_encoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
}
#include "media/codec/codec_log.h"

namespace media {

AacEncoder::~AacEncoder() { close(); }

bool AacEncoder::open(int sampleRateHz, int channels, int bitRatePerChannel) {
  // Reopening releases any earlier encoder first; close() also accepts the null members a failed
  // open leaves.
  close();
  routeCodecLogToMediaLog();
  const AVCodec* codec = avcodec_find_encoder_by_name("aac");
  if (!codec || channels < 1 || channels > 2) return false;
  ctx_ = avcodec_alloc_context3(codec);
  if (!ctx_) return false;
  ctx_->sample_fmt = AV_SAMPLE_FMT_FLTP;
  ctx_->sample_rate = sampleRateHz;
  ctx_->time_base = AVRational{1, sampleRateHz};  // frame and packet times in samples
  av_channel_layout_default(&ctx_->ch_layout, channels);
  // 64,000 per channel with two channels asks for 128,000 bit/s.
  ctx_->bit_rate = static_cast<std::int64_t>(bitRatePerChannel) * channels;
  ctx_->profile = FF_PROFILE_AAC_LOW;
  ctx_->cutoff = 0;
  av_opt_set_int(ctx_->priv_data, "aac_tns", 0, 0);
  if (avcodec_open2(ctx_, codec, nullptr) < 0) {
    close();
    return false;
  }
  frame_ = av_frame_alloc();
  packet_ = av_packet_alloc();
  if (!frame_ || !packet_) {
    close();
    return false;
  }
  frame_->format = ctx_->sample_fmt;
  frame_->nb_samples = ctx_->frame_size;
  frame_->sample_rate = sampleRateHz;
  av_channel_layout_copy(&frame_->ch_layout, &ctx_->ch_layout);
  if (av_frame_get_buffer(frame_, 0) < 0) {
    close();
    return false;
  }
  // A frame_size of 1024 in stereo means each encode() call must pass exactly 2048 samples.
  inputSamples_ = static_cast<std::size_t>(ctx_->frame_size) * static_cast<std::size_t>(channels);
  pts_ = 0;
  sampleRateHz_ = sampleRateHz;
  return true;
}

void AacEncoder::close() {
  av_packet_free(&packet_);
  av_frame_free(&frame_);
  avcodec_free_context(&ctx_);
  inputSamples_ = 0;
}

bool AacEncoder::encode(const std::int16_t* pcm, std::size_t samples,
                        std::vector<std::vector<std::uint8_t>>& frames,
                        std::vector<std::int64_t>* framePts) {
  frames.clear();
  if (framePts) framePts->clear();
  if (!ctx_ || !pcm || samples != inputSamples_) return false;
  // The encoder may still hold the previous frame's buffers, so writable ones are ensured before
  // overwriting.
  if (av_frame_make_writable(frame_) < 0) return false;
  const int channels = ctx_->ch_layout.nb_channels;
  const int perChannel = ctx_->frame_size;
  for (int c = 0; c < channels; ++c) {
    auto* plane = reinterpret_cast<float*>(frame_->data[c]);
    // Interleaved samples are split into one plane per channel and scaled to [-1, 1): 16384
    // becomes 0.5, -32768 becomes -1.0.
    for (int i = 0; i < perChannel; ++i) plane[i] = pcm[i * channels + c] / 32768.0f;
  }
  frame_->pts = pts_;
  // Advances by samples per channel, 1024 per frame for example, matching the 1/sampleRate time
  // base.
  pts_ += perChannel;
  if (avcodec_send_frame(ctx_, frame_) < 0) return false;
  for (;;) {
    const int rc = avcodec_receive_packet(ctx_, packet_);
    // EAGAIN means the encoder wants more input, so a call may return true with no packets.
    if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF) break;
    if (rc < 0) return false;
    frames.emplace_back(packet_->data, packet_->data + packet_->size);
    if (framePts) framePts->push_back(packet_->pts);
    av_packet_unref(packet_);
  }
  return true;
}

}  // namespace media
