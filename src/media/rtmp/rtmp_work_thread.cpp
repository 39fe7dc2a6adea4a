/*
 * Sends the encoded stream over RTMP from a thread of its own. Encoder threads append whole
 * records (header, timing, payload) to a circular byte queue under queueLock_. run() first tries
 * the servers in turn, one every 2 s, until one accepts. It then takes records one by one and puts
 * the sequence headers in front on each new connection. While the link is down it drops records
 * and tries the next server at most every 5 s. stop() raises the stop signal, which ends the
 * waits, sets stopping_ and joins.
 */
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
  // The buffer's own lock is off because every access already holds queueLock_.
  queue_.setLockEnabled(false);  // queueLock_ covers header and payload together
}

RtmpWorkThread::~RtmpWorkThread() { stop(); }

std::string RtmpWorkThread::publishUrl(const std::string& server, const std::string& streamName) {
  return "rtmp://" + server + ":6665/live/" + streamName;
}

void RtmpWorkThread::start() {
  // Calling start() again while the thread runs changes nothing.
  if (thread_.joinable()) return;
  // The stop signal is cleared so a restart after stop() can wait on it again.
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
                             bool keyFrame, const PacketTiming& timing) {
  PacketRecordHeader h;
  h.type = type;
  h.keyFrame = keyFrame ? 1 : 0;
  h.sizeBytes = static_cast<std::uint32_t>(payload.size());
  const auto header = encodePacketRecordHeader(h);
  const auto when = encodePacketTiming(timing);
  {
    std::lock_guard<std::mutex> g(queueLock_);
    // The whole record is checked against the limit, so either all of it is written or none, and
    // takeRecord never meets half a record. A run of drops logs one error, and the next write that
    // fits re-arms the message.
    if (queue_.count() + header.size() + when.size() + payload.size() > kQueueLimitBytes) {
      if (!dropNoticeLogged_) kLog.error("发送队列已满,丢弃数据");
      dropNoticeLogged_ = true;
      return;
    }
    dropNoticeLogged_ = false;
    queue_.write(header.data(), header.size());
    queue_.write(when.data(), when.size());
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
  // run() returns early on an empty list, so the modulo never divides by zero; with three servers
  // the index goes 0, 1, 2, 0.
  const std::string url = publishUrl(servers_[serverIndex_], streamName_);
  serverIndex_ = (serverIndex_ + 1) % servers_.size();
  return url;
}

bool RtmpWorkThread::connectNext(bool reconnect) {
  const std::string url = nextUrl();
  if (reconnect) kLog.error("重新连接RTMP服务器:" + urlForLog(url));
  // A new connection must send both sequence headers again, and its timestamps start over from its
  // first frame.
  aacHeaderSent_ = false;
  avcHeaderSent_ = false;
  timestamps_.reset();
  // The stamp is taken before connecting, so the retry interval counts from the start of the
  // attempt, not its end.
  lastAttempt_ = nowMs();
  attempted_ = true;
  // A fresh handle for every attempt: a librtmp handle that failed is not reused.
  connection_.reset();
  // The handle gets the stop signal, so stop() can break off a blocking connect.
  connection_ = std::make_unique<LibRtmp>(&stop_);
  const bool ok = connection_->connectPublish(url);
  if (ok) ++connections_;
  if (ok && reconnect) kLog.debug("RTMP重连成功!");
  if (ok && !reconnect) kLog.info("RTMP服务器连接成功:" + urlForLog(url));
  return ok;
}

bool RtmpWorkThread::waitForRecord() {
  std::unique_lock<std::mutex> g(queueLock_);
  // Returns false on stop even when records are still queued; those records are never sent.
  queued_.wait(g, [this] { return stopping_ || queue_.count() > 0; });
  return !stopping_;
}

bool RtmpWorkThread::takeRecord(Record& record) {
  std::lock_guard<std::mutex> g(queueLock_);
  constexpr std::size_t kPrefixBytes = kPacketRecordHeaderBytes + kPacketTimingBytes;
  std::uint8_t raw[kPrefixBytes];
  const std::size_t stored = queue_.count();
  if (stored == 0) return false;
  if (stored < kPrefixBytes) {
    // Records are written whole under this lock, so this means the queue is corrupt.
    kLog.errorf("读取数据长度错误1 %zu %zu", stored, kPrefixBytes);
    queue_.skip(stored);
    return false;
  }
  queue_.peek(raw, kPrefixBytes);
  queue_.skip(kPrefixBytes);
  const PacketRecordHeader h =
      decodePacketRecordHeader(std::span<const std::uint8_t, kPacketRecordHeaderBytes>(raw, kPacketRecordHeaderBytes));
  // Rejects a type other than audio or video, a payload larger than what is stored, and a payload
  // over 102395 bytes (with 5 bytes added it must fit kBodyBufferBytes).
  if ((h.type != kFlvTagAudio && h.type != kFlvTagVideo) || h.sizeBytes > queue_.count() ||
      h.sizeBytes + 5 > kBodyBufferBytes) {
    kLog.error("读取的数据头数据错误");
    // Skipping the claimed payload, capped at what is stored, drops the bad record together with
    // its body.
    queue_.skip(std::min<std::size_t>(h.sizeBytes, queue_.count()));
    return false;
  }
  record.header = h;
  record.timing = decodePacketTiming(
      std::span<const std::uint8_t, kPacketTimingBytes>(raw + kPacketRecordHeaderBytes, kPacketTimingBytes));
  record.payload.resize(h.sizeBytes);
  queue_.peek(record.payload.data(), record.payload.size());
  queue_.skip(record.payload.size());
  return true;
}

bool RtmpWorkThread::send(std::span<const std::uint8_t> body, std::uint8_t type,
                          std::uint32_t timestampMs) {
  const bool ok = connection_->sendMediaPacket(body.data(), static_cast<std::uint32_t>(body.size()),
                                               type, timestampMs);
  if (ok && sentObserver_) sentObserver_(connections_, type, timestampMs, body);
  return ok;
}

void RtmpWorkThread::sendRecord(const Record& record) {
  const auto aacHeader = aacSequenceHeader();
  std::int32_t compositionMs = 0;
  if (record.header.type == kFlvTagAudio) {
    if (!aacHeaderSent_) {
      kLog.debug("发送AAC");
      // The AAC header goes out at timestamp 0 before the first audio; if it fails, this record is
      // dropped and the next audio record tries again.
      aacHeaderSent_ = send(aacHeader, kFlvTagAudio, 0);
    }
    if (!aacHeaderSent_) return;
    buildAudioBody(body_, record.payload);
    send(body_, kFlvTagAudio, timestamps_.next(kFlvTagAudio, record.timing, compositionMs));
    return;
  }
  // The header is copied under the queue lock because the encoder thread may replace it at any
  // time.
  if (!avcHeaderSent_) {
    std::vector<std::uint8_t> avc;
    {
      std::lock_guard<std::mutex> g(queueLock_);
      avc = avcHeader_;
    }
    if (avc.empty()) return;  // no SPS/PPS yet: the frame cannot be decoded anyway
    kLog.debug("发送AVC");
    avcHeaderSent_ = send(avc, kFlvTagVideo, 0);
    // Right after the AVC header the AAC header is sent again, and its result decides whether
    // audio goes on.
    if (avcHeaderSent_) aacHeaderSent_ = send(aacHeader, kFlvTagAudio, 0);
  }
  if (!avcHeaderSent_) return;
  // next() must run first, since it yields the composition offset the video body carries.
  const std::uint32_t ts = timestamps_.next(kFlvTagVideo, record.timing, compositionMs);
  buildVideoBody(body_, record.payload, record.header.keyFrame != 0, compositionMs);
  send(body_, kFlvTagVideo, ts);
}

void RtmpWorkThread::run() {
  // With no servers the thread ends at once, and enqueue keeps filling the queue up to its limit.
  if (servers_.empty()) {
    kLog.error("RTMP服务器列表为空");
    return;
  }
  // First connection: one server every 2 s, nothing taken from the queue meanwhile.
  bool connected = false;
  while (!connected) {
    if (attempted_) {
      // The first attempt starts at once; later ones wait what is left of 2 s. An attempt that
      // failed after 1500 ms waits 500 ms more, and a stop raised during the wait ends the loop.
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
  body_.reserve(kBodyBufferBytes);
  Record record;
  // If the first loop ended on a stop, connected is false and nothing is sent.
  while (connected && waitForRecord()) {
    if (!takeRecord(record)) continue;
    if (connection_ && connection_->connected()) {
      try {
        sendRecord(record);
      } catch (const std::exception& e) {
        kLog.error(std::string(record.header.type == kFlvTagAudio ? "发送音频数据出错:" : "发送视频数据出错:") +
                   e.what());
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
  // The connection is freed on this thread, before stop() returns from the join.
  connection_.reset();
}

}  // namespace media
