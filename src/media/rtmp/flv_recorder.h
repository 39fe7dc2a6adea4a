#pragma once
// Keeps a played stream as it arrives, without decoding or re-encoding: the FLV tags are
// written to a file that starts like a stream of its own (file header, the newest AVC and
// AAC sequence headers, then a key frame), with times counted from that key frame.
// remuxFlv (flv_remux.h) then turns the file into the recording the user keeps.
//
// feed() runs on the thread that reads or encodes the stream and never waits for the disk:
// tags go to a writer thread (FileWriterThread). When the disk falls more than
// kMaxQueuedBytes behind, tags are dropped up to the next key frame, so the file stays
// playable with a jump instead of stalling the stream.

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <vector>

#include "media/rtmp/flv_tags.h"

namespace media {

class FileWriterThread;

class FlvRecorder {
 public:
  static constexpr std::size_t kDefaultMaxQueuedBytes = 32 * 1024 * 1024;

  explicit FlvRecorder(std::size_t maxQueuedBytes = kDefaultMaxQueuedBytes);
  ~FlvRecorder();
  FlvRecorder(const FlvRecorder&) = delete;
  FlvRecorder& operator=(const FlvRecorder&) = delete;

  // The stream as read (RtmpLive::setOnStreamBytes): any thread. No bytes (size 0) marks a
  // new connection. Sequence headers are remembered also while nothing is recorded, so a
  // recording started in the middle of a stream can be decoded.
  void feed(const std::uint8_t* data, std::size_t size);

  // Starts writing to `file` (replaced if it exists); false when it cannot be created.
  bool start(const std::filesystem::path& file);
  // Waits for the writer to write out what it holds and closes the file; returns how many
  // video tags it holds (0: nothing worth keeping, or the disk failed).
  std::size_t stop();
  bool recording() const { return recording_.load(); }
  // Video tags taken into the running recording (written or on their way).
  std::size_t videoTagsWritten() const { return videoTags_.load(); }
  // Tags left out because the disk was too far behind.
  std::size_t tagsDropped() const { return dropped_.load(); }
  // Bytes waiting for the writer.
  std::size_t queuedBytes() const;

 private:
  void onTag(const FlvTag& tag);  // under lock_
  // Queues one tag; false when the writer refused it.
  bool writeTag(std::uint8_t type, std::uint32_t timestampMs, std::span<const std::uint8_t> data);

  mutable std::mutex lock_;
  FlvTagReader reader_;
  std::vector<std::uint8_t> avcHeader_;
  std::vector<std::uint8_t> aacHeader_;
  const std::size_t maxQueuedBytes_;
  std::unique_ptr<FileWriterThread> writer_;
  bool keyFrameSeen_ = false;
  bool resync_ = false;  // tags were dropped: wait for the next key frame
  std::uint32_t baseMs_ = 0;
  std::atomic<bool> recording_{false};
  std::atomic<std::size_t> videoTags_{0};
  std::atomic<std::size_t> dropped_{0};
};

// What the first bytes of a tag body say.
bool isAvcSequenceHeader(std::span<const std::uint8_t> videoBody);
bool isAvcKeyFrame(std::span<const std::uint8_t> videoBody);
bool isAacSequenceHeader(std::span<const std::uint8_t> audioBody);

}  // namespace media
