/*
 * Turns the byte stream of a live source into a standalone FLV file. feed() parses bytes into tags
 * under lock_. onTag() remembers the newest sequence headers and, while a recording runs, queues
 * each tag to a FileWriterThread with times relative to the first key frame. start() and stop()
 * bracket a recording under the same lock, so a tag is never queued without a writer.
 */
#include "media/rtmp/flv_recorder.h"

#include <fcntl.h>
#include <unistd.h>

#include "media/core/file_writer_thread.h"

namespace media {

namespace {
// FLV sound format number for AAC, held in the high four bits of an audio tag's first byte.
constexpr std::uint8_t kAacFormat = 10;
}  // namespace

bool isAvcSequenceHeader(std::span<const std::uint8_t> b) {
  // Checks the codec in the low four bits of the first byte and a packet type of 0 in the second.
  return b.size() >= 2 && (b[0] & 0x0F) == 7 && b[1] == 0;
}
bool isAvcKeyFrame(std::span<const std::uint8_t> b) {
  return b.size() >= 2 && b[0] == kAvcKeyFrameByte && b[1] == 1;
}
bool isAacSequenceHeader(std::span<const std::uint8_t> b) {
  return b.size() >= 2 && (b[0] >> 4) == kAacFormat && b[1] == 0;
}

FlvRecorder::FlvRecorder(std::size_t maxQueuedBytes)
    : reader_([this](FlvTag& tag) { onTag(tag); }), maxQueuedBytes_(maxQueuedBytes) {}

FlvRecorder::~FlvRecorder() { stop(); }

void FlvRecorder::feed(const std::uint8_t* data, std::size_t size) {
  std::lock_guard<std::mutex> g(lock_);
  if (size == 0) {
    // An empty feed drops a partly received tag and makes the reader look for an FLV file header
    // again.
    reader_.reset();
    return;
  }
  reader_.feed(std::span<const std::uint8_t>(data, size));
}

bool FlvRecorder::start(const std::filesystem::path& file) {
  std::lock_guard<std::mutex> g(lock_);
  if (writer_) return false;
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  writer_ = std::make_unique<FileWriterThread>(fd, maxQueuedBytes_);
  writer_->write(std::vector<std::uint8_t>(kFlvFileHeader.begin(), kFlvFileHeader.end()));
  // Written at time 0 ahead of any picture; their write results are not checked.
  if (!avcHeader_.empty()) writeTag(kFlvTagVideo, 0, avcHeader_);
  if (!aacHeader_.empty()) writeTag(kFlvTagAudio, 0, aacHeader_);
  keyFrameSeen_ = false;
  resync_ = false;
  videoTags_ = 0;
  dropped_ = 0;
  recording_ = true;
  return true;
}

std::size_t FlvRecorder::stop() {
  std::unique_ptr<FileWriterThread> writer;
  {
    std::lock_guard<std::mutex> g(lock_);
    recording_ = false;
    // recording_ turns false under the same lock that onTag() runs under, so onTag() returns
    // before it could reach the now empty writer_.
    writer = std::move(writer_);
  }
  // Outside the lock: the stream's thread goes on feeding while the disk catches up.
  if (writer && !writer->finish()) return 0;
  // videoTags_ keeps its count until the next start().
  return videoTags_;
}

std::size_t FlvRecorder::queuedBytes() const {
  std::lock_guard<std::mutex> g(lock_);
  return writer_ ? writer_->queuedBytes() : 0;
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
    // Everything but a video key frame is dropped until the first one arrives, and its timestamp
    // becomes the file's zero. For example, a key frame at 5000 ms is written at 0 and sound at
    // 5023 ms at 23.
    if (tag.type != kFlvTagVideo || !isAvcKeyFrame(body)) return;
    keyFrameSeen_ = true;
    baseMs_ = tag.timestampMs;
  }
  // Sound older than the first picture has nothing to go with: a file starts at its key frame.
  if (tag.timestampMs < baseMs_) return;
  // After a gap only a key frame can be decoded again.
  if (resync_ && !header && !(tag.type == kFlvTagVideo && isAvcKeyFrame(body))) {
    ++dropped_;
    return;
  }
  if (!writeTag(tag.type, tag.timestampMs - baseMs_, body)) {
    ++dropped_;
    // A refused tag leaves a hole, so everything but headers is dropped up to the next key frame.
    resync_ = true;
    return;
  }
  if (!header) resync_ = false;
  // Counts pictures only, the first key frame included; sequence headers do not count.
  if (tag.type == kFlvTagVideo && !header) ++videoTags_;
}

bool FlvRecorder::writeTag(std::uint8_t type, std::uint32_t timestampMs, std::span<const std::uint8_t> data) {
  std::vector<std::uint8_t> bytes;
  // 15 extra bytes: the 11-byte tag header and the 4-byte previous-tag size that appendFlvTag
  // adds.
  bytes.reserve(data.size() + 15);
  appendFlvTag(bytes, type, timestampMs, data);
  return writer_->write(std::move(bytes));
}

}  // namespace media
