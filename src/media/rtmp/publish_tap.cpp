#include "media/rtmp/publish_tap.h"

#include "media/rtmp/flv_tags.h"

namespace media {

void PublishTap::setListener(DataCallback listener) {
  {
    std::lock_guard<std::mutex> g(lock_);
    std::swap(listener_, listener);
    // The new listener's stream starts with the next frame, on a capture thread.
    streamStarted_ = false;
  }
  // The replaced listener goes out of scope only now, outside the lock: its captures may be
  // anything.
}

void PublishTap::setAvcSequenceHeader(std::vector<std::uint8_t> header) {
  std::lock_guard<std::mutex> g(lock_);
  avcHeader_ = std::move(header);
  if (!listener_ || !streamStarted_) return;
  // New parameter sets while a stream runs: they go in front of the next picture.
  handOn(kFlvTagVideo, 0, avcHeader_);
}

void PublishTap::enqueue(std::uint8_t type, std::span<const std::uint8_t> payload, bool keyFrame,
                         const PacketTiming& timing) {
  std::lock_guard<std::mutex> g(lock_);
  if (!listener_) return;
  // A picture without parameter sets cannot be decoded by anybody: it is not handed on.
  if (type == kFlvTagVideo && avcHeader_.empty()) return;
  startStreamIfDue();
  std::int32_t compositionMs = 0;
  const std::uint32_t timestampMs = timestamps_.next(type, timing, compositionMs);
  if (type == kFlvTagAudio) {
    buildAudioBody(body_, payload);
  } else {
    buildVideoBody(body_, payload, keyFrame, compositionMs);
  }
  handOn(type, timestampMs, body_);
}

void PublishTap::startStreamIfDue() {
  if (streamStarted_) return;
  streamStarted_ = true;
  timestamps_.reset();
  listener_(nullptr, 0);
  bytes_.assign(kFlvFileHeader.begin(), kFlvFileHeader.end());
  if (!avcHeader_.empty()) appendFlvTag(bytes_, kFlvTagVideo, 0, avcHeader_);
  appendFlvTag(bytes_, kFlvTagAudio, 0, aacSequenceHeader());
  listener_(bytes_.data(), bytes_.size());
}

void PublishTap::handOn(std::uint8_t type, std::uint32_t timestampMs, std::span<const std::uint8_t> body) {
  bytes_.clear();
  appendFlvTag(bytes_, type, timestampMs, body);
  listener_(bytes_.data(), bytes_.size());
}

}  // namespace media
