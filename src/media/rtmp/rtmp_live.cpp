#include "media/rtmp_live.h"

#include <pthread.h>

#include <chrono>

#include "media/lib_rtmp.h"
#include "media/media_log.h"
#include "media/play_thread.h"

namespace media {

namespace {
base::TickMs nowMs() { return base::SystemClock::instance().now(); }
}  // namespace

std::string RtmpLive::playUrl(const std::string& server, const std::string& streamName) {
  return "rtmp://" + server + ":1935/live/" + streamName;
}

RtmpLive::RtmpLive() = default;

RtmpLive::~RtmpLive() { stop(); }

void RtmpLive::start(const std::vector<std::string>& servers, const std::string& streamName) {
  stop();
  play_ = std::make_unique<PlayThread>(
      [this](const std::uint8_t* data, std::uint32_t size, std::uint8_t type) {
        if (type == 8 && onAudio_) onAudio_(data, size);
        if (type == 9 && onVideo_) onVideo_(data, size);
      });
  PlayThread* play = play_.get();
  const bool wanted = onAudio_ || onVideo_;
  network_ = std::make_unique<RtmpLiveWorkThread>(
      servers, streamName,
      [play, wanted](const std::uint8_t* data, std::size_t n) {
        if (wanted) play->pushData(data, static_cast<std::uint32_t>(n));
      },
      [play, wanted] {
        if (wanted) play->pushData(nullptr, 0);
      });
  active_ = true;
}

void RtmpLive::stop() {
  if (!active_) return;
  // The network thread feeds the decoding thread, so it ends first.
  network_.reset();
  play_.reset();
  active_ = false;
  logDebug("停止RtmpLive");
}

RtmpLiveWorkThread::RtmpLiveWorkThread(std::vector<std::string> servers, std::string streamName,
                                       std::function<void(const std::uint8_t*, std::size_t)> onChunk,
                                       std::function<void()> onNewStream)
    : servers_(std::move(servers)),
      streamName_(std::move(streamName)),
      onChunk_(std::move(onChunk)),
      onNewStream_(std::move(onNewStream)) {
  thread_ = std::thread([this] {
    pthread_setname_np(pthread_self(), "rtmp-live");
    run();
  });
}

RtmpLiveWorkThread::~RtmpLiveWorkThread() {
  stop_ = true;
  thread_.join();
}

void RtmpLiveWorkThread::run() {
  if (servers_.empty()) {
    logError("RTMP服务器列表为空");
    return;
  }
  std::vector<std::uint8_t> tags;
  std::unique_ptr<LibRtmp> connection;
  std::size_t serverIndex = 0;
  bool attempted = false;
  base::TickMs lastAttempt = 0;
  base::TickMs lastData = 0;
  while (!stop_) {
    if (connection && connection->connected()) {
      if (connection->readTags(tags)) {
        lastData = nowMs();
        onChunk_(tags.data(), tags.size());
        continue;
      }
      if (base::elapsedMs(nowMs(), lastData) >= kNoDataReconnectMs) {
        connection->close();
        attempted = false;  // the next server is tried at once
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      continue;
    }
    if (attempted && base::elapsedMs(nowMs(), lastAttempt) < kNoDataReconnectMs) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      continue;
    }
    attempted = true;
    lastAttempt = nowMs();
    const std::string url = RtmpLive::playUrl(servers_[serverIndex], streamName_);
    serverIndex = (serverIndex + 1) % servers_.size();
    // Never reuse a handle that failed: a fresh one for every attempt.
    connection.reset();
    connection = std::make_unique<LibRtmp>(&stop_);
    if (connection->connectPlay(url)) {
      logDebug("重新连接RTMP服务器成功:" + url);
      lastData = nowMs();
      onNewStream_();
    }
  }
}

}  // namespace media
