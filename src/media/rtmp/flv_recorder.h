#pragma once
// Keeps a played stream as it arrives, without decoding or re-encoding: the FLV tags are
// written to a file that starts like a stream of its own (file header, the newest AVC and
// AAC sequence headers, then a key frame), with times counted from that key frame.
// remuxFlv (flv_remux.h) then turns the file into the recording the user keeps.

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <vector>

#include "media/rtmp/flv_tags.h"

namespace media {

class FlvRecorder {
 public:
  FlvRecorder();
  FlvRecorder(const FlvRecorder&) = delete;
  FlvRecorder& operator=(const FlvRecorder&) = delete;

  // The stream as read (RtmpLive::setOnStreamBytes): any thread. No bytes (size 0) marks a
  // new connection. Sequence headers are remembered also while nothing is recorded, so a
  // recording started in the middle of a stream can be decoded.
  void feed(const std::uint8_t* data, std::size_t size);

  // Starts writing to `file` (replaced if it exists); false when it cannot be created.
  bool start(const std::filesystem::path& file);
  // Closes the file; returns how many video tags it holds (0: nothing worth keeping).
  std::size_t stop();
  bool recording() const { return recording_.load(); }
  std::size_t videoTagsWritten() const { return videoTags_.load(); }

 private:
  void onTag(const FlvTag& tag);  // under lock_
  void writeTag(std::uint8_t type, std::uint32_t timestampMs, std::span<const std::uint8_t> data);

  std::mutex lock_;
  FlvTagReader reader_;
  std::vector<std::uint8_t> avcHeader_;
  std::vector<std::uint8_t> aacHeader_;
  std::vector<std::uint8_t> tagBytes_;  // the tag being written
  std::ofstream out_;
  bool keyFrameSeen_ = false;
  std::uint32_t baseMs_ = 0;
  std::atomic<bool> recording_{false};
  std::atomic<std::size_t> videoTags_{0};
};

// What the first bytes of a tag body say.
bool isAvcSequenceHeader(std::span<const std::uint8_t> videoBody);
bool isAvcKeyFrame(std::span<const std::uint8_t> videoBody);
bool isAacSequenceHeader(std::span<const std::uint8_t> audioBody);

}  // namespace media
