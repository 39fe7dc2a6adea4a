#include "media/rtmp/publish_encoder.h"

#include <exception>
#include <stdexcept>
#include <string>

#include "media/log/media_log.h"
#include "media/rtmp/flv_tags.h"
#include "media/rtmp/rtmp_work_thread.h"

namespace media {

namespace {
constexpr MediaLogger kLog{"publish-encode"};
}  // namespace

PublishEncoder::PublishEncoder(int bitrateKbps) {
  if (!video_.open(kWidth, kHeight, kFps, bitrateKbps)) throw std::runtime_error("x264 encoder cannot be opened");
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

void PublishEncoder::encodeVideo(const std::uint8_t* data, std::size_t size, RtmpWorkThread& sender) {
  std::lock_guard<std::mutex> v(videoLock_);
  if (size != kFrameBytes) {
    // A camera that keeps another format: its frames cannot go to a 320 × 240 encoder.
    if (!badSizeLogged_) kLog.error("x264编码错误: 图像大小 " + std::to_string(size));
    badSizeLogged_ = true;
    return;
  }
  bool keyFrame = false;
  try {
    if (!video_.encode(data, size, videoOut_, keyFrame)) {
      kLog.error("x264编码错误2");
      return;
    }
  } catch (const std::exception& e) {
    kLog.error(std::string("x264编码错误:") + e.what());
    return;
  }
  if (sps_.empty() || pps_.empty()) {
    if (!video_.sps().empty() && !video_.pps().empty()) {
      sps_ = video_.sps();
      pps_ = video_.pps();
      sender.setAvcSequenceHeader(media::avcSequenceHeader(sps_, pps_));
    }
  }
  // While the encoder still looks ahead a frame gives no NAL units: nothing to send.
  if (!videoOut_.empty()) sender.enqueue(kFlvTagVideo, videoOut_, keyFrame);
}

void PublishEncoder::encodePcm(const std::uint8_t* data, std::size_t size, RtmpWorkThread& sender) {
  std::lock_guard<std::mutex> a(audioLock_);
  pcmRing_.write(data, size);
  const std::size_t chunkBytes = audio_.inputBytes();
  while (pcmRing_.count() >= chunkBytes) {
    pcmRing_.peek(pcmChunk_.data(), chunkBytes);
    pcmRing_.skip(chunkBytes);
    try {
      if (!audio_.encode(pcmChunk_.data(), pcmChunk_.size(), aacFrames_)) {
        kLog.error("AAC编码错误:encode failed");
        continue;
      }
    } catch (const std::exception& e) {
      kLog.error(std::string("AAC编码错误:") + e.what());
      continue;
    }
    for (const auto& frame : aacFrames_) sender.enqueue(kFlvTagAudio, frame, false);
  }
}

}  // namespace media
