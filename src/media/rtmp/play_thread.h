#pragma once
// The player's decoding thread: takes the chunks the network thread queued, walks their
// FLV tags and decodes them, and hands sound and pictures on at their presentation times
// (PlayoutSchedule), so they reach the viewer in step. It sleeps on the queue until a
// chunk comes or the next item is due; stopping wakes it. The schedule's delay replaces
// a fixed pre-buffer: it holds back only as much as the stream's own timing needs.

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

#include "base/clock.h"
#include "media/rtmp/play_queue.h"
#include "media/rtmp/playout_schedule.h"
#include "media/rtmp/tag_decoder.h"

namespace media {

class PlayThread {
 public:
  static constexpr std::size_t kQueueWarnBytes = 51200;
  // A chunk that comes while the decoding thread is to wake this soon anyway for a
  // hand-over waits for that wake-up instead of causing one: the chunk is decoded at most
  // this much later, which the schedule takes into its delay like any other lateness.
  // Sound comes every 23 ms, so most chunks wake nobody.
  static constexpr std::int64_t kCoalesceMs = 20;

  // (data, size, tag type 8 or 9) at the time each is due; runs on the decoding thread.
  using Deliver = std::function<void(const std::uint8_t*, std::uint32_t, std::uint8_t)>;

  // `picturesWanted`, asked on the decoding thread before each chunk, says whether anyone
  // looks at the pictures (unset: always); while not, none are made.
  explicit PlayThread(Deliver deliver, std::size_t queueLimitBytes = PlayQueue::kDefaultLimitBytes,
                      const base::Clock& clock = base::SystemClock::instance(),
                      std::function<bool()> picturesWanted = {});
  ~PlayThread();  // stops and joins

  // Network thread: queues one chunk and wakes the decoding thread. A chunk of no bytes
  // marks the start of a new connection's stream.
  void pushData(const std::uint8_t* data, std::uint32_t length);

  // What is queued and what the limit dropped so far (tests, diagnostics).
  std::size_t queuedCostBytes();
  std::size_t droppedChunks();

 private:
  void run();
  void deliverDue();

  std::mutex lock_;  // guards queue_, stopping_ and the decoding thread's wait below
  std::condition_variable changed_;
  PlayQueue queue_;
  bool stopping_ = false;
  bool waiting_ = false;        // the decoding thread sleeps on changed_
  bool waitHasDeadline_ = false;  // ... and wakes by itself at waitDeadline_
  base::TickMs waitDeadline_ = 0;
  Deliver deliver_;
  const base::Clock& clock_;
  std::function<bool()> picturesWanted_;
  PlayoutSchedule schedule_;  // decoding thread only
  TagDecoder decoder_;
  std::thread thread_;
};

}  // namespace media
