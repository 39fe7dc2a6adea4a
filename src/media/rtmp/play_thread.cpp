/*
 * Runs the player's decoding thread. pushData, called on the network thread, adds chunks to queue_
 * under lock_, and run pops them one by one and decodes them with the lock released. The decoder's
 * callbacks place sound and pictures into schedule_ with their display times, and deliverDue hands
 * out every item that is due. schedule_ is touched only on the decoding thread, so it needs no
 * lock. run sleeps until either the schedule's next deadline or a new chunk, whichever comes
 * first.
 */
#include "media/rtmp/play_thread.h"

#include <pthread.h>

#include <chrono>
#include <span>

#include "media/core/timer_slack.h"
#include "media/log/media_log.h"
#include "media/rtmp/flv_tags.h"

namespace media {

namespace {
constexpr MediaLogger kLog{"rtmp-decode"};
}  // namespace

PlayThread::PlayThread(Deliver deliver, std::size_t queueLimitBytes, const base::Clock& clock,
                       std::function<bool()> picturesWanted)
    : queue_(queueLimitBytes),
      deliver_(std::move(deliver)),
      clock_(clock),
      picturesWanted_(std::move(picturesWanted)),
      decoder_(
          [this](const std::uint8_t* data, std::uint32_t size, std::uint8_t type, std::int64_t shownAtMs) {
            // This runs inside decoder_.pushChunk on the decoding thread.
            schedule_.push(type, shownAtMs, std::span<const std::uint8_t>(data, size), clock_.now());
          },
          // A picture is 230 KB: the schedule keeps the decoder's buffer rather than a copy.
          [this](std::vector<std::uint8_t>& picture, std::int64_t shownAtMs) {
            schedule_.pushPicture(shownAtMs, picture, clock_.now());
          }) {
  // Started last, in the body, so run sees every member already initialised.
  thread_ = std::thread([this] {
    pthread_setname_np(pthread_self(), "rtmp-decode");
    allowPlayerTimerSlack();
    run();
  });
}

PlayThread::~PlayThread() {
  {
    std::lock_guard<std::mutex> g(lock_);
    // Set under the lock so the wait predicate in run cannot miss it. The join happens before any
    // member is destroyed.
    stopping_ = true;
  }
  changed_.notify_all();
  thread_.join();
}

void PlayThread::pushData(const std::uint8_t* data, std::uint32_t length) {
  std::size_t droppedBefore = 0, droppedAfter = 0;
  bool wake = false;
  {
    std::lock_guard<std::mutex> g(lock_);
    droppedBefore = queue_.droppedChunks();
    // A null pointer pushes an empty chunk, which is the new-stream marker.
    queue_.push(std::span<const std::uint8_t>(data, data ? length : 0));
    droppedAfter = queue_.droppedChunks();
    if (waiting_) {
      // Skips the wake-up when run will soon wake at its own deadline anyway (within kCoalesceMs),
      // so chunks are gathered into fewer wake-ups. The difference is cast to a signed 32-bit
      // value so that a deadline already passed comes out negative.
      const auto untilDeadline = static_cast<std::int32_t>(waitDeadline_ - clock_.now());
      wake = !waitHasDeadline_ || untilDeadline > kCoalesceMs;
    }
  }
  if (wake) changed_.notify_one();
  // Logged after the lock is released, so the network thread does not hold lock_ while writing.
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

void PlayThread::deliverDue() {
  // Pictures close to their time leave together with sound handed on now.
  std::int64_t pictureEarlyMs = 0;
  // The allowance starts at 0, so a picture leaves only once it is due. After one sound item has
  // been delivered, pictures up to kPictureSlackMs early go with it.
  while (auto item = schedule_.popDue(clock_.now(), pictureEarlyMs)) {
    if (item->type == kFlvTagAudio) pictureEarlyMs = PlayoutSchedule::kPictureSlackMs;
    if (deliver_) deliver_(item->bytes.data(), static_cast<std::uint32_t>(item->bytes.size()), item->type);
    // Gives the buffer back to the schedule for reuse.
    schedule_.recycle(item->type, std::move(item->bytes));
  }
}

void PlayThread::run() {
  std::unique_lock<std::mutex> g(lock_);
  bool warned = false;
  while (!stopping_) {
    const auto ready = [this] { return stopping_ || !queue_.empty(); };
    const base::TickMs now = clock_.now();
    const auto waitMs = schedule_.waitMs(now, PlayoutSchedule::kPictureSlackMs);
    waiting_ = true;
    waitHasDeadline_ = waitMs.has_value();
    waitDeadline_ = now + static_cast<base::TickMs>(waitMs.value_or(0));
    if (waitMs) {
      // A time-out leaves the queue empty, so pop returns nothing and only deliverDue runs.
      changed_.wait_for(g, std::chrono::milliseconds(*waitMs), ready);
    } else {
      changed_.wait(g, ready);
    }
    waiting_ = false;
    if (stopping_) break;
    std::optional<PlayQueue::Chunk> chunk = queue_.pop();
    if (chunk) {
      const std::size_t queued = queue_.dataBytes();
      // Logs once on crossing kQueueWarnBytes and is armed again after the queue drops back below
      // it.
      if (queued > kQueueWarnBytes && !warned) kLog.debugf("缓冲数据过大:%zu", queued);
      warned = queued > kQueueWarnBytes;
    }
    // Decoding runs without the lock, so pushData is not held up while a chunk is decoded.
    g.unlock();
    if (chunk && chunk->kind == PlayQueue::Kind::NewStream) {
      decoder_.newStream();
      // Items still scheduled from the previous connection are discarded along with the decoder's
      // state.
      schedule_.reset();
    } else if (chunk) {
      // With no callback, pictures are always wanted. The callback is asked again for every chunk.
      decoder_.setPicturesWanted(!picturesWanted_ || picturesWanted_());
      decoder_.pushChunk(chunk->bytes);
    }
    deliverDue();
    g.lock();
  }
}

}  // namespace media
