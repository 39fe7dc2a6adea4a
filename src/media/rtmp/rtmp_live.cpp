/*
 * Joins a network thread and a decoding thread into one player. RtmpLiveWorkThread reads chunks
 * and passes each one to the PlayThread, when a callback wants it, and to the stream-bytes tap.
 * The PlayThread sends its output back through dispatch() to the sound and picture callbacks.
 * Setters swap a callback under the same lock its caller holds and update atomic flags that the
 * worker threads read without locking. start() stops any running pair first, and stop() destroys
 * the network thread before the decoding thread.
 */
#include "media/rtmp/rtmp_live.h"

#include <pthread.h>

#include <chrono>

#include "media/rtmp/lib_rtmp.h"
#include "media/core/timer_slack.h"
#include "media/log/media_log.h"
#include "media/rtmp/play_thread.h"
#include "media/rtmp/flv_tags.h"

namespace media {

namespace {
constexpr MediaLogger kLog{"rtmp-live"};
base::TickMs nowMs() { return base::SystemClock::instance().now(); }
}  // namespace

std::string RtmpLive::playUrl(const std::string& server, const std::string& streamName) {
  return "rtmp://" + server + ":1935/live/" + streamName;
}

RtmpLive::RtmpLive() = default;

RtmpLive::~RtmpLive() { stop(); }

void RtmpLive::setOnAudio(DataCallback cb) { setCallback(onAudio_, std::move(cb)); }
void RtmpLive::setOnVideo(DataCallback cb) { setCallback(onVideo_, std::move(cb)); }

void RtmpLive::setOnStreamBytes(DataCallback cb) {
  {
    std::lock_guard<std::mutex> g(streamBytesLock_);
    // cb now holds the replaced callback; it is destroyed when the function returns, after the
    // lock was released.
    std::swap(onStreamBytes_, cb);
  }
}

void RtmpLive::tapStream(const std::uint8_t* data, std::size_t size) {
  std::lock_guard<std::mutex> g(streamBytesLock_);
  if (onStreamBytes_) onStreamBytes_(data, size);
}

void RtmpLive::setCallback(DataCallback& slot, DataCallback cb) {
  // The replaced callback is destroyed outside the lock: its captures may be anything.
  {
    std::lock_guard<std::mutex> g(callbackLock_);
    std::swap(slot, cb);
    // Both flags are recomputed from the slots under the lock. The network thread reads wanted_
    // without locking, and the decoding thread reads picturesWanted_ the same way.
    wanted_ = onAudio_ || onVideo_;
    picturesWanted_ = static_cast<bool>(onVideo_);
  }
}

void RtmpLive::dispatch(const std::uint8_t* data, std::uint32_t size, std::uint8_t type) {
  std::lock_guard<std::mutex> g(callbackLock_);
  if (type == kFlvTagAudio && onAudio_) onAudio_(data, size);
  if (type == kFlvTagVideo && onVideo_) onVideo_(data, size);
}

void RtmpLive::start(const std::vector<std::string>& servers, const std::string& streamName) {
  stop();
  // The PlayThread is made first because the network thread's callbacks hold a raw pointer to it.
  play_ = std::make_unique<PlayThread>(
      [this](const std::uint8_t* data, std::uint32_t size, std::uint8_t type) { dispatch(data, size, type); },
      PlayQueue::kDefaultLimitBytes, base::SystemClock::instance(), [this] { return picturesWanted_.load(); });
  PlayThread* play = play_.get();
  network_ = std::make_unique<RtmpLiveWorkThread>(
      servers, streamName,
      [this, play](const std::uint8_t* data, std::size_t n) {
        // While no callback is set, chunks are not queued for decoding, but the tap still gets
        // them.
        if (wanted_) play->pushData(data, static_cast<std::uint32_t>(n));
        tapStream(data, n);
      },
      [this, play] {
        // The new-stream mark is queued even while wanted_ is false, so the decoding side always
        // learns that a stream restarted.
        play->pushData(nullptr, 0);
        tapStream(nullptr, 0);
      });
  active_ = true;
}

void RtmpLive::stop() {
  if (!active_) return;
  // The network thread feeds the decoding thread, so it ends first.
  network_.reset();
  play_.reset();
  active_ = false;
  kLog.debug("停止RtmpLive");
}

RtmpLiveWorkThread::RtmpLiveWorkThread(std::vector<std::string> servers, std::string streamName,
                                       std::function<void(const std::uint8_t*, std::size_t)> onChunk,
                                       std::function<void()> onNewStream)
    : servers_(std::move(servers)),
      streamName_(std::move(streamName)),
      onChunk_(std::move(onChunk)),
      onNewStream_(std::move(onNewStream)) {
  // The thread starts in the constructor body, after every member it uses has been initialised.
  thread_ = std::thread([this] {
    pthread_setname_np(pthread_self(), "rtmp-live");
    allowPlayerTimerSlack();
    run();
  });
}

RtmpLiveWorkThread::~RtmpLiveWorkThread() {
  // The connection was given &stop_, so raising it cuts a blocking read and lets join() return.
  stop_.raise();
  thread_.join();
}

void RtmpLiveWorkThread::run() {
  // Without this return, the modulo below would divide by zero on an empty list.
  if (servers_.empty()) {
    kLog.error("RTMP服务器列表为空");
    return;
  }
  std::vector<std::uint8_t> tags;
  std::unique_ptr<LibRtmp> connection;
  std::size_t serverIndex = 0;
  bool attempted = false;
  base::TickMs lastAttempt = 0;
  base::TickMs lastData = 0;
  bool inBurst = false;
  base::TickMs burstBegan = 0;
  while (!stop_.raised()) {
    if (connection && connection->connected()) {
      // Blocks until a message comes, the receive time-out runs out or a stop cuts it.
      if (connection->readTags(tags)) {
        lastData = nowMs();
        if (!inBurst) burstBegan = lastData;
        inBurst = true;
        onChunk_(tags.data(), tags.size());
        // Bytes already received are read at once as part of the same burst.
        if (connection->hasUnreadBytes()) continue;
        inBurst = false;
        const base::TickMs burstTook = base::elapsedMs(nowMs(), burstBegan);
        // Example: a burst that took 8 ms rests 22 ms. waitFor() returns true when stop is raised,
        // which ends the loop.
        if (burstTook < kReadBurstMs && stop_.waitFor(std::chrono::milliseconds(kReadBurstMs - burstTook))) break;
        continue;
      }
      inBurst = false;
      // A false readTags() means a time-out or a failure; the connection is closed only after 2000
      // ms without data, and connected() then sends the loop to reconnect.
      if (base::elapsedMs(nowMs(), lastData) >= kNoDataReconnectMs) {
        connection->close();
        attempted = false;  // the next server is tried at once
      }
      continue;
    }
    if (attempted) {
      // Attempts start at least kNoDataReconnectMs apart, counted from the start of the previous
      // attempt, including after a failed connectPlay().
      const base::TickMs waited = base::elapsedMs(nowMs(), lastAttempt);
      if (waited < kNoDataReconnectMs && stop_.waitFor(std::chrono::milliseconds(kNoDataReconnectMs - waited)))
        break;
    }
    if (stop_.raised()) break;
    attempted = true;
    lastAttempt = nowMs();
    const std::string url = RtmpLive::playUrl(servers_[serverIndex], streamName_);
    // Servers are tried in turn, wrapping to the first one.
    serverIndex = (serverIndex + 1) % servers_.size();
    // Never reuse a handle that failed: a fresh one for every attempt.
    connection.reset();
    connection = std::make_unique<LibRtmp>(&stop_);
    if (connection->connectPlay(url)) {
      kLog.debug("重新连接RTMP服务器成功:" + urlForLog(url));
      // The fresh connection gets the full 2 s before the no-data check closes it, and
      // onNewStream_ runs before its first chunk.
      lastData = nowMs();
      onNewStream_();
    }
  }
}

}  // namespace media
