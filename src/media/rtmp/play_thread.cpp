#include "media/rtmp/play_thread.h"

#include <pthread.h>

#include <span>

#include "media/log/media_log.h"

namespace media {

namespace {
constexpr MediaLogger kLog{"rtmp-decode"};
}  // namespace

PlayThread::PlayThread(TagDecoder::Dispatch dispatch, std::size_t queueLimitBytes)
    : queue_(queueLimitBytes), decoder_(std::move(dispatch)) {
  thread_ = std::thread([this] {
    pthread_setname_np(pthread_self(), "rtmp-decode");
    run();
  });
}

PlayThread::~PlayThread() {
  {
    std::lock_guard<std::mutex> g(lock_);
    stopping_ = true;
  }
  changed_.notify_all();
  thread_.join();
}

void PlayThread::pushData(const std::uint8_t* data, std::uint32_t length) {
  std::size_t droppedBefore = 0, droppedAfter = 0;
  {
    std::lock_guard<std::mutex> g(lock_);
    droppedBefore = queue_.droppedChunks();
    queue_.push(std::span<const std::uint8_t>(data, data ? length : 0));
    droppedAfter = queue_.droppedChunks();
  }
  changed_.notify_one();
  if (droppedAfter != droppedBefore)
    kLog.debugf("缓冲已满,丢弃 %zu 个数据块 (共 %zu)", droppedAfter - droppedBefore, droppedAfter);
}

std::size_t PlayThread::queuedCostBytes() {
  std::lock_guard<std::mutex> g(lock_);
  return queue_.costBytes();
}

std::size_t PlayThread::droppedChunks() {
  std::lock_guard<std::mutex> g(lock_);
  return queue_.droppedChunks();
}

void PlayThread::run() {
  std::unique_lock<std::mutex> g(lock_);
  // Pre-buffer once so that the first pictures do not stutter.
  changed_.wait(g, [this] { return stopping_ || queue_.dataBytes() > kPrebufferBytes; });
  bool warned = false;
  while (!stopping_) {
    changed_.wait(g, [this] { return stopping_ || !queue_.empty(); });
    if (stopping_) break;
    const std::size_t queued = queue_.dataBytes();
    if (queued > kQueueWarnBytes && !warned) kLog.debugf("缓冲数据过大:%zu", queued);
    warned = queued > kQueueWarnBytes;
    std::optional<PlayQueue::Chunk> chunk = queue_.pop();
    g.unlock();
    if (chunk->kind == PlayQueue::Kind::NewStream) {
      decoder_.newStream();
    } else {
      decoder_.pushChunk(chunk->bytes);
    }
    g.lock();
  }
}

}  // namespace media
