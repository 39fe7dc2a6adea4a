#pragma once
// Renders a source's frames ahead of time on a worker thread, a few frames deep, so the GUI
// thread only ever paints a frame that is already finished. The worker waits while the queue
// is full; the GUI thread takes the next finished frame without waiting.

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "effects/frame_source.h"

namespace effects {

class FrameAhead {
 public:
  FrameAhead(std::unique_ptr<FrameSource> source, std::size_t depth = 3);
  ~FrameAhead();
  FrameAhead(const FrameAhead&) = delete;
  FrameAhead& operator=(const FrameAhead&) = delete;

  QSize size() const { return size_; }
  // GUI thread: the next finished frame, if there is one yet.
  std::optional<Frame> take();
  // True once the source has run out and every frame has been taken.
  bool finished() const;

 private:
  void run();

  std::unique_ptr<FrameSource> source_;
  QSize size_;
  std::size_t depth_;
  mutable std::mutex mutex_;
  std::condition_variable room_;  // the worker waits here for a free slot
  std::deque<Frame> ready_;
  bool sourceDone_ = false;
  bool stopping_ = false;
  std::thread worker_;
};

}  // namespace effects
