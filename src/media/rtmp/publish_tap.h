#pragma once
// A copy of the own stream as the encoders give it, for keeping it without re-encoding:
// the coded frames become an FLV byte stream (what FlvRecorder::feed takes), counted from
// the first frame after the listener was set. Independent of the sending thread, so the
// copy has every frame whether or not a server takes them.
//
// Each listener's stream starts like a stream of its own: a new-stream mark (no bytes),
// the file header and the sequence headers known so far, so that a recording started in
// the middle of publishing still decodes. The listener runs on the capture threads.

#include <cstdint>
#include <mutex>
#include <span>
#include <vector>

#include "media/core/media_callback.h"
#include "media/rtmp/packet_sink.h"
#include "media/rtmp/stream_timestamps.h"

namespace media {

class PublishTap final : public PacketSink {
 public:
  // May be called at any time from any thread: it waits for a running call of the listener
  // it replaces to return, so once it returns the old one is never called again. A listener
  // must therefore neither call this nor wait for a capture thread.
  void setListener(DataCallback listener);

  // The encoders' side (capture threads).
  void enqueue(std::uint8_t type, std::span<const std::uint8_t> payload, bool keyFrame,
               const PacketTiming& timing) override;
  void setAvcSequenceHeader(std::vector<std::uint8_t> header) override;

 private:
  // Under lock_, with a listener set.
  void startStreamIfDue();
  void handOn(std::uint8_t type, std::uint32_t timestampMs, std::span<const std::uint8_t> body);

  std::mutex lock_;  // held while the listener runs and while it is replaced
  DataCallback listener_;
  bool streamStarted_ = false;
  std::vector<std::uint8_t> avcHeader_;
  StreamTimestamps timestamps_;
  std::vector<std::uint8_t> body_;
  std::vector<std::uint8_t> bytes_;
};

}  // namespace media
