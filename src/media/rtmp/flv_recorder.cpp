#include "media/rtmp/flv_recorder.h"

namespace media {

namespace {
constexpr std::uint8_t kAacFormat = 10;
}  // namespace

bool isAvcSequenceHeader(std::span<const std::uint8_t> b) {
  return b.size() >= 2 && (b[0] & 0x0F) == 7 && b[1] == 0;
}
bool isAvcKeyFrame(std::span<const std::uint8_t> b) {
  return b.size() >= 2 && b[0] == kAvcKeyFrameByte && b[1] == 1;
}
bool isAacSequenceHeader(std::span<const std::uint8_t> b) {
  return b.size() >= 2 && (b[0] >> 4) == kAacFormat && b[1] == 0;
}

FlvRecorder::FlvRecorder() : reader_([this](FlvTag& tag) { onTag(tag); }) {}

void FlvRecorder::feed(const std::uint8_t* data, std::size_t size) {
  std::lock_guard<std::mutex> g(lock_);
  if (size == 0) {
    reader_.reset();
    return;
  }
  reader_.feed(std::span<const std::uint8_t>(data, size));
}

bool FlvRecorder::start(const std::filesystem::path& file) {
  std::lock_guard<std::mutex> g(lock_);
  out_ = std::ofstream(file, std::ios::binary | std::ios::trunc);
  if (!out_) return false;
  out_.write(reinterpret_cast<const char*>(kFlvFileHeader.data()), kFlvFileHeader.size());
  if (!avcHeader_.empty()) writeTag(kFlvTagVideo, 0, avcHeader_);
  if (!aacHeader_.empty()) writeTag(kFlvTagAudio, 0, aacHeader_);
  keyFrameSeen_ = false;
  videoTags_ = 0;
  recording_ = true;
  return true;
}

std::size_t FlvRecorder::stop() {
  std::lock_guard<std::mutex> g(lock_);
  if (recording_) out_.close();
  recording_ = false;
  return videoTags_;
}

void FlvRecorder::onTag(const FlvTag& tag) {
  const std::span<const std::uint8_t> body(tag.data.data(), tag.data.size());
  const bool header = tag.type == kFlvTagVideo ? isAvcSequenceHeader(body) : isAacSequenceHeader(body);
  if (header) {
    auto& kept = tag.type == kFlvTagVideo ? avcHeader_ : aacHeader_;
    kept.assign(body.begin(), body.end());
  }
  if (!recording_) return;
  if (!keyFrameSeen_) {
    // A header that arrives now still belongs in front of the first picture.
    if (header) {
      writeTag(tag.type, 0, body);
      return;
    }
    if (tag.type != kFlvTagVideo || !isAvcKeyFrame(body)) return;
    keyFrameSeen_ = true;
    baseMs_ = tag.timestampMs;
  }
  // Sound older than the first picture has nothing to go with: a file starts at its key frame.
  if (tag.timestampMs < baseMs_) return;
  writeTag(tag.type, tag.timestampMs - baseMs_, body);
  if (tag.type == kFlvTagVideo && !header) ++videoTags_;
}

void FlvRecorder::writeTag(std::uint8_t type, std::uint32_t timestampMs, std::span<const std::uint8_t> data) {
  tagBytes_.clear();
  appendFlvTag(tagBytes_, type, timestampMs, data);
  out_.write(reinterpret_cast<const char*>(tagBytes_.data()), static_cast<std::streamsize>(tagBytes_.size()));
}

}  // namespace media
