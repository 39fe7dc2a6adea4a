#include "media/rtmp/rtmp_work_thread.h"

#include <pthread.h>

#include <chrono>
#include <exception>

#include "media/rtmp/flv_tags.h"
#include "media/rtmp/lib_rtmp.h"
#include "media/log/media_log.h"

namespace media {

namespace {
constexpr MediaLogger kLog{"rtmp-publish"};
base::TickMs nowMs() { return base::SystemClock::instance().now(); }
}  // namespace

RtmpWorkThread::RtmpWorkThread(std::vector<std::string> servers, std::string streamName)
    : servers_(std::move(servers)), streamName_(std::move(streamName)) {
  queue_.setLockEnabled(false);  // queueLock_ covers header and payload together
}

RtmpWorkThread::~RtmpWorkThread() { stop(); }

std::string RtmpWorkThread::publishUrl(const std::string& server, const std::string& streamName) {
  return "rtmp://" + server + ":6665/live/" + streamName;
}

void RtmpWorkThread::start() {
  if (thread_.joinable()) return;
  stop_.reset();
  {
    std::lock_guard<std::mutex> g(queueLock_);
    stopping_ = false;
  }
  thread_ = std::thread([this] {
    pthread_setname_np(pthread_self(), "rtmp-publish");
    run();
  });
}

void RtmpWorkThread::stop() {
  stop_.raise();
  {
    std::lock_guard<std::mutex> g(queueLock_);
    stopping_ = true;
  }
  queued_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void RtmpWorkThread::enqueue(std::uint8_t type, std::span<const std::uint8_t> payload,
                             bool keyFrame) {
  PacketRecordHeader h;
  h.type = type;
  h.keyFrame = keyFrame ? 1 : 0;
  h.sizeBytes = static_cast<std::uint32_t>(payload.size());
  const auto header = encodePacketRecordHeader(h);
  {
    std::lock_guard<std::mutex> g(queueLock_);
    if (queue_.count() + header.size() + payload.size() > kQueueLimitBytes) {
      if (!dropNoticeLogged_) kLog.error("发送队列已满,丢弃数据");
      dropNoticeLogged_ = true;
      return;
    }
    dropNoticeLogged_ = false;
    queue_.write(header.data(), header.size());
    queue_.write(payload.data(), payload.size());
  }
  queued_.notify_one();
}

void RtmpWorkThread::setAvcSequenceHeader(std::vector<std::uint8_t> header) {
  std::lock_guard<std::mutex> g(queueLock_);
  avcHeader_ = std::move(header);
}

std::size_t RtmpWorkThread::queuedBytes() {
  std::lock_guard<std::mutex> g(queueLock_);
  return queue_.count();
}

std::string RtmpWorkThread::nextUrl() {
  const std::string url = publishUrl(servers_[serverIndex_], streamName_);
  serverIndex_ = (serverIndex_ + 1) % servers_.size();
  return url;
}

bool RtmpWorkThread::connectNext(bool reconnect) {
  const std::string url = nextUrl();
  if (reconnect) kLog.error("重新连接RTMP服务器:" + url);
  aacHeaderSent_ = false;
  avcHeaderSent_ = false;
  haveTimestampBase_ = false;
  lastAttempt_ = nowMs();
  attempted_ = true;
  // A fresh handle for every attempt: a librtmp handle that failed is not reused.
  connection_.reset();
  connection_ = std::make_unique<LibRtmp>(&stop_);
  const bool ok = connection_->connectPublish(url);
  if (ok) ++connections_;
  if (ok && reconnect) kLog.debug("RTMP重连成功!");
  if (ok && !reconnect) kLog.info("RTMP服务器连接成功:" + url);
  return ok;
}

bool RtmpWorkThread::waitForRecord() {
  std::unique_lock<std::mutex> g(queueLock_);
  queued_.wait(g, [this] { return stopping_ || queue_.count() > 0; });
  return !stopping_;
}

bool RtmpWorkThread::takeRecord(std::uint8_t& type, std::vector<std::uint8_t>& body) {
  std::lock_guard<std::mutex> g(queueLock_);
  std::uint8_t raw[kPacketRecordHeaderBytes];
  const std::size_t stored = queue_.count();
  if (stored == 0) return false;
  if (stored < kPacketRecordHeaderBytes) {
    // Records are written whole under this lock, so this means the queue is corrupt.
    kLog.errorf("读取数据长度错误1 %zu %zu", stored, kPacketRecordHeaderBytes);
    queue_.skip(stored);
    return false;
  }
  queue_.peek(raw, kPacketRecordHeaderBytes);
  queue_.skip(kPacketRecordHeaderBytes);
  const PacketRecordHeader h = decodePacketRecordHeader(std::span<const std::uint8_t, 9>(raw));
  if ((h.type != kFlvTagAudio && h.type != kFlvTagVideo) || h.sizeBytes > queue_.count() ||
      h.sizeBytes + 5 > kBodyBufferBytes) {
    kLog.error("读取的数据头数据错误");
    queue_.skip(std::min<std::size_t>(h.sizeBytes, queue_.count()));
    return false;
  }
  std::vector<std::uint8_t> payload(h.sizeBytes);
  queue_.peek(payload.data(), payload.size());
  queue_.skip(payload.size());
  type = h.type;
  if (type == kFlvTagAudio) {
    buildAudioBody(body, payload);
  } else {
    buildVideoBody(body, payload, h.keyFrame != 0);
  }
  return true;
}

bool RtmpWorkThread::send(std::span<const std::uint8_t> body, std::uint8_t type,
                          std::uint32_t timestampMs) {
  const bool ok = connection_->sendMediaPacket(body.data(), static_cast<std::uint32_t>(body.size()),
                                               type, timestampMs);
  if (ok && sentObserver_) sentObserver_(connections_, type, timestampMs, body);
  return ok;
}

void RtmpWorkThread::sendRecord(std::uint8_t type, const std::vector<std::uint8_t>& body) {
  const auto aacHeader = aacSequenceHeader();
  auto takeBase = [this] {
    if (!haveTimestampBase_) {
      timestampBase_ = nowMs();
      haveTimestampBase_ = true;
    }
  };
  auto timestamp = [this] { return base::elapsedMs(nowMs(), timestampBase_); };
  if (type == kFlvTagAudio) {
    if (!aacHeaderSent_) {
      kLog.debug("发送AAC");
      aacHeaderSent_ = send(aacHeader, kFlvTagAudio, 0);
      if (aacHeaderSent_) takeBase();
    }
    if (aacHeaderSent_) send(body, kFlvTagAudio, timestamp());
    return;
  }
  if (!avcHeaderSent_) {
    std::vector<std::uint8_t> avc;
    {
      std::lock_guard<std::mutex> g(queueLock_);
      avc = avcHeader_;
    }
    if (avc.empty()) return;  // no SPS/PPS yet: the frame cannot be decoded anyway
    kLog.debug("发送AVC");
    avcHeaderSent_ = send(avc, kFlvTagVideo, 0);
    if (avcHeaderSent_) {
      aacHeaderSent_ = send(aacHeader, kFlvTagAudio, 0);
      takeBase();
    }
  }
  if (avcHeaderSent_) send(body, kFlvTagVideo, timestamp());
}

void RtmpWorkThread::run() {
  if (servers_.empty()) {
    kLog.error("RTMP服务器列表为空");
    return;
  }
  // First connection: one server every 2 s, nothing taken from the queue meanwhile.
  bool connected = false;
  while (!connected) {
    if (attempted_) {
      const base::TickMs waited = base::elapsedMs(nowMs(), lastAttempt_);
      if (waited < kFirstConnectEveryMs &&
          stop_.waitFor(std::chrono::milliseconds(kFirstConnectEveryMs - waited)))
        break;
    }
    if (stop_.raised()) break;
    try {
      connected = connectNext(false);
    } catch (const std::exception& e) {
      kLog.error(std::string("重连服务器错误:") + e.what());
    }
  }
  std::vector<std::uint8_t> body;
  body.reserve(kBodyBufferBytes);
  while (connected && waitForRecord()) {
    std::uint8_t type = 0;
    if (!takeRecord(type, body)) continue;
    if (connection_ && connection_->connected()) {
      try {
        sendRecord(type, body);
      } catch (const std::exception& e) {
        kLog.error(std::string(type == kFlvTagAudio ? "发送音频数据出错:" : "发送视频数据出错:") + e.what());
      }
      continue;
    }
    // The connection broke: packets are dropped until a reconnect goes through, tried
    // with the first packet that comes 5 s or more after the last attempt.
    if (base::elapsedMs(nowMs(), lastAttempt_) < kReconnectEveryMs) continue;
    try {
      connectNext(true);
    } catch (const std::exception& e) {
      kLog.error(std::string("重连服务器错误:") + e.what());
    }
  }
  connection_.reset();
}

}  // namespace media
