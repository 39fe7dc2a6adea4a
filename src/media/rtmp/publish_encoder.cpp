/*
 * Encodes camera frames to H.264 and PCM to AAC, each on its own thread under its own lock, and
 * passes every coded frame to a PacketSink stamped with the capture tick of its content. For
 * video, each input's capture tick is stored in a ring indexed by the encoder's frame number. It
 * is looked up again by the output's PTS, so frames the encoder holds back keep their own tick.
 * For audio, each call records an anchor that maps sample numbers to ticks, and each AAC frame's
 * PTS in samples is converted through it.
 */
#include "media/rtmp/publish_encoder.h"

#include <exception>
#include <stdexcept>
#include <string>

#include "media/log/media_log.h"
#include "media/rtmp/flv_tags.h"

namespace media {

namespace {
constexpr MediaLogger kLog{"publish-encode"};
}  // namespace

PublishEncoder::PublishEncoder(int bitrateKbps, EncoderTuning tuning) {
  if (!video_.open(kWidth, kHeight, kFps, bitrateKbps, tuning))
    throw std::runtime_error("x264 encoder cannot be opened");
  // The ring must outlast the encoder's delay plus the frame going in; otherwise a slot would be
  // overwritten before its frame came out.
  if (static_cast<std::size_t>(video_.delayFrames()) + 1 >= captureTicks_.size())
    throw std::runtime_error("x264 encoder holds back more frames than are tracked");
  videoOut_.reserve(kFrameBytes);
  if (!audio_.open(kSampleRateHz, kChannels, kAacBitRatePerChannel))
    throw std::runtime_error("AAC encoder cannot be opened");
  pcmChunk_.resize(audio_.inputSamples());
}

std::vector<std::uint8_t> PublishEncoder::avcSequenceHeader() {
  std::lock_guard<std::mutex> v(videoLock_);
  if (sps_.empty() || pps_.empty()) return {};
  return media::avcSequenceHeader(sps_, pps_);
}

void PublishEncoder::encodeVideo(const std::uint8_t* data, std::size_t size, base::TickMs capturedMs,
                                 PacketSink& sender) {
  std::lock_guard<std::mutex> v(videoLock_);
  if (size != kFrameBytes) {
    // A camera that keeps another format: its frames cannot go to a 320 × 240 encoder.
    if (!badSizeLogged_) kLog.error("x264编码错误: 图像大小 " + std::to_string(size));
    badSizeLogged_ = true;
    return;
  }
  bool keyFrame = false;
  try {
    // The encoder numbers the frames it takes 1, 2, ...: this one gets the next number.
    const std::int64_t frame = video_.framesIn() + 1;
    // Example: frame 257 uses slot 1, the same slot frame 1 used, and the constructor's check
    // ensures frame 1 has left the encoder by then.
    captureTicks_[static_cast<std::size_t>(frame) % captureTicks_.size()] = capturedMs;
    if (!video_.encode(data, size, videoOut_, keyFrame)) {
      kLog.error("x264编码错误2");
      return;
    }
  } catch (const std::exception& e) {
    kLog.error(std::string("x264编码错误:") + e.what());
    return;
  }
  // SPS and PPS are copied once, from the first encode that has both, and the sequence header goes
  // to the sender only then.
  if (sps_.empty() || pps_.empty()) {
    if (!video_.sps().empty() && !video_.pps().empty()) {
      sps_ = video_.sps();
      pps_ = video_.pps();
      sender.setAvcSequenceHeader(media::avcSequenceHeader(sps_, pps_));
    }
  }
  // While the encoder still looks ahead a frame gives no NAL units: nothing to send.
  if (videoOut_.empty()) return;
  PacketTiming timing;
  timing.compositionMs = compositionOffsetMs(video_.lastPts(), video_.lastDts(), video_.fps());
  const std::size_t shown = static_cast<std::size_t>(video_.lastPts()) % captureTicks_.size();
  // The decoding tick plus the composition offset gives back the capture tick, for example 9933 +
  // 67 = 10000.
  timing.decodeTickMs = captureTicks_[shown] - static_cast<base::TickMs>(timing.compositionMs);
  sender.enqueue(kFlvTagVideo, videoOut_, keyFrame, timing);
}

void PublishEncoder::encodePcm(const std::uint8_t* data, std::size_t size, base::TickMs recordedMs,
                               PacketSink& sender) {
  std::lock_guard<std::mutex> a(audioLock_);
  // These are frames per channel: 4 bytes each, so 17640 bytes make 4410 frames, which is 100 ms.
  const std::int64_t frames = static_cast<std::int64_t>(size / (2 * kChannels));
  // This is the sample number of this call's first sample, taken before the count grows.
  anchorSample_ = samplesIn_;
  // Example: recordedMs 50000 with 4410 frames gives anchorTick_ 49900, the tick of the first
  // sample.
  anchorTick_ = recordedMs - static_cast<base::TickMs>(frames * 1000 / kSampleRateHz);
  samplesIn_ += frames;
  pcmRing_.write(data, size);
  const std::size_t chunkBytes = audio_.inputBytes();
  // Only whole encoder blocks are taken; a remainder waits in the ring for the next call.
  while (pcmRing_.count() >= chunkBytes) {
    pcmRing_.peek(pcmChunk_.data(), chunkBytes);
    pcmRing_.skip(chunkBytes);
    try {
      if (!audio_.encode(pcmChunk_.data(), pcmChunk_.size(), aacFrames_, &aacFramePts_)) {
        kLog.error("AAC编码错误:encode failed");
        // The failed block was already skipped from the ring, so its sound is lost.
        continue;
      }
    } catch (const std::exception& e) {
      kLog.error(std::string("AAC编码错误:") + e.what());
      continue;
    }
    for (std::size_t i = 0; i < aacFrames_.size(); ++i) {
      PacketTiming timing;
      // A frame from PCM fed in an earlier call has a PTS before the anchor: 1024 samples before
      // it gives -23 ms.
      const std::int64_t sinceAnchorMs = (aacFramePts_[i] - anchorSample_) * 1000 / kSampleRateHz;
      timing.decodeTickMs = anchorTick_ + static_cast<base::TickMs>(sinceAnchorMs);
      sender.enqueue(kFlvTagAudio, aacFrames_[i], false, timing);
    }
  }
}

}  // namespace media
