#pragma once
// Writes a file on a small thread of its own, so that whoever produces the bytes (a
// stream's network thread, the encoder thread of the own stream) never waits for the disk.
// Blocks of bytes are queued up to a bound: when the disk falls that far behind, a block is
// refused rather than waited for, and the producer decides what to drop.

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace media {

class FileWriterThread {
 public:
  // Takes over `fd` (open for writing) and closes it when finished.
  FileWriterThread(int fd, std::size_t maxQueuedBytes);
  // finish() if not done yet.
  ~FileWriterThread();
  FileWriterThread(const FileWriterThread&) = delete;
  FileWriterThread& operator=(const FileWriterThread&) = delete;

  // Queues a block without waiting; false (nothing queued) when the queue would pass its
  // bound or the file failed. Any thread.
  bool write(std::vector<std::uint8_t> block);
  // Waits until everything queued is written, closes the file and ends the thread; true when
  // every byte queued reached the file.
  bool finish();
  std::size_t queuedBytes() const;

 private:
  void run();

  int fd_;
  const std::size_t maxQueuedBytes_;
  mutable std::mutex lock_;
  std::condition_variable wake_;
  std::deque<std::vector<std::uint8_t>> blocks_;
  std::size_t queuedBytes_ = 0;
  bool closing_ = false;
  bool failed_ = false;
  bool finished_ = false;
  std::thread thread_;
};

}  // namespace media
