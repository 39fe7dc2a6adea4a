/*
 * Moves file writes off the caller's thread. write() queues blocks under a byte cap, and a single
 * worker thread writes them to the descriptor in order and then closes it. finish(), which the
 * destructor also runs, lets the worker drain the queue, joins it and reports whether every write
 * and the close succeeded.
 */
#include "media/core/file_writer_thread.h"

#include <unistd.h>

#include <cerrno>

namespace media {

FileWriterThread::FileWriterThread(int fd, std::size_t maxQueuedBytes)
    : fd_(fd), maxQueuedBytes_(maxQueuedBytes), thread_([this] { run(); }) {}

FileWriterThread::~FileWriterThread() { finish(); }

bool FileWriterThread::write(std::vector<std::uint8_t> block) {
  {
    std::lock_guard<std::mutex> g(lock_);
    // A block is refused rather than queued once finishing has begun, after a failure, or when it
    // would pass the cap.
    if (closing_ || failed_ || queuedBytes_ + block.size() > maxQueuedBytes_) return false;
    queuedBytes_ += block.size();
    blocks_.push_back(std::move(block));
  }
  wake_.notify_one();
  return true;
}

std::size_t FileWriterThread::queuedBytes() const {
  std::lock_guard<std::mutex> g(lock_);
  return queuedBytes_;
}

bool FileWriterThread::finish() {
  {
    std::lock_guard<std::mutex> g(lock_);
    if (finished_) return !failed_;
    finished_ = true;
    closing_ = true;
  }
  wake_.notify_one();
  thread_.join();
  std::lock_guard<std::mutex> g(lock_);
  return !failed_;
}

void FileWriterThread::run() {
  for (;;) {
    std::vector<std::uint8_t> block;
    {
      std::unique_lock<std::mutex> g(lock_);
      wake_.wait(g, [this] { return closing_ || !blocks_.empty(); });
      // This is reached only when closing with an empty queue, so every block queued before
      // finish() is written first.
      if (blocks_.empty()) break;
      block = std::move(blocks_.front());
      blocks_.pop_front();
    }
    bool ok = true;
    for (std::size_t done = 0; ok && done < block.size();) {
      const ssize_t n = ::write(fd_, block.data() + done, block.size() - done);
      if (n > 0) {
        done += static_cast<std::size_t>(n);
      } else if (n == 0 || errno != EINTR) {
        ok = false;
      }
    }
    std::lock_guard<std::mutex> g(lock_);
    queuedBytes_ -= block.size();
    if (!ok) {
      // A full or broken disk: what is still queued is lost too.
      failed_ = true;
      for (const auto& b : blocks_) queuedBytes_ -= b.size();
      blocks_.clear();
    }
  }
  if (::close(fd_) != 0) {
    std::lock_guard<std::mutex> g(lock_);
    failed_ = true;
  }
}

}  // namespace media
