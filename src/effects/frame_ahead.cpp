/*
 * Runs a worker thread that fills ready_ from the source until depth_ frames wait, while take()
 * and finished() on the GUI thread read the same queue under mutex_. The worker ends when the
 * source returns nothing or when the destructor sets stopping_.
 */
#include "effects/frame_ahead.h"

namespace effects {

FrameAhead::FrameAhead(std::unique_ptr<FrameSource> source, std::size_t depth)
    : source_(std::move(source)), size_(source_->size()), depth_(depth == 0 ? 1 : depth) {
  // Started last, once every member the worker touches is set.
  worker_ = std::thread([this] { run(); });
}

FrameAhead::~FrameAhead() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  room_.notify_all();
  // If the worker is inside source_->next(), the join waits for that frame to finish rendering.
  worker_.join();
}

void FrameAhead::run() {
  for (;;) {
    {
      std::unique_lock lock(mutex_);
      room_.wait(lock, [this] { return stopping_ || ready_.size() < depth_; });
      if (stopping_) return;
    }
    // Rendering happens outside the lock: the GUI thread can take frames meanwhile.
    std::optional<Frame> frame = source_->next();
    std::lock_guard lock(mutex_);
    if (!frame) {
      sourceDone_ = true;
      return;
    }
    ready_.push_back(std::move(*frame));
  }
}

std::optional<Frame> FrameAhead::take() {
  std::optional<Frame> frame;
  {
    std::lock_guard lock(mutex_);
    if (ready_.empty()) return std::nullopt;
    frame = std::move(ready_.front());
    ready_.pop_front();
  }
  room_.notify_one();
  return frame;
}

bool FrameAhead::finished() const {
  std::lock_guard lock(mutex_);
  return sourceDone_ && ready_.empty();
}

}  // namespace effects
