#pragma once
// The player's decoding thread: takes the chunks the network thread queued, walks their
// FLV tags and decodes them. It sleeps on the queue while nothing is queued; stopping
// wakes it.

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

#include "media/rtmp/play_queue.h"
#include "media/rtmp/tag_decoder.h"

namespace media {

class PlayThread {
 public:
  static constexpr std::size_t kPrebufferBytes = 10240;
  static constexpr std::size_t kQueueWarnBytes = 51200;

  explicit PlayThread(TagDecoder::Dispatch dispatch,
                      std::size_t queueLimitBytes = PlayQueue::kDefaultLimitBytes);
  ~PlayThread();  // stops and joins

  // Network thread: queues one chunk and wakes the decoding thread. A chunk of no bytes
  // marks the start of a new connection's stream.
  void pushData(const std::uint8_t* data, std::uint32_t length);

  // What is queued and what the limit dropped so far (tests, diagnostics).
  std::size_t queuedCostBytes();
  std::size_t droppedChunks();

 private:
  void run();

  std::mutex lock_;  // guards queue_ and stopping_
  std::condition_variable changed_;
  PlayQueue queue_;
  bool stopping_ = false;
  TagDecoder decoder_;
  std::thread thread_;
};

}  // namespace media
