#pragma once
// The publisher's sending side: owns the RTMP connection, drains the packet queue the
// encoder fills, puts the sequence headers in front on every new connection and
// reconnects on its own, cycling through the server list. The thread sleeps on the queue
// while nothing is queued and on the stop signal between connection attempts.

#include <cstdint>
#include <functional>
#include <memory>
#include <condition_variable>
#include <mutex>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "base/clock.h"
#include "media/core/circular_buffer.h"
#include "media/core/stop_signal.h"
#include "media/rtmp/packet_sink.h"
#include "media/rtmp/stream_timestamps.h"

namespace media {

class LibRtmp;

class RtmpWorkThread final : public PacketSink {
 public:
  static constexpr std::size_t kQueueStartBytes = 0x80000;
  // Before the first connection nothing is taken from the queue; past this much a
  // publisher without a server drops new packets instead of growing without end.
  static constexpr std::size_t kQueueLimitBytes = 16 * 1024 * 1024;
  static constexpr std::size_t kBodyBufferBytes = 102400;
  static constexpr base::TickMs kFirstConnectEveryMs = 2000;
  static constexpr base::TickMs kReconnectEveryMs = 5000;

  // Sees every message that went out: the number of the connection it went out on
  // (1 for the first), type (8/9), timestamp and body. Runs on the work thread; for the
  // wire-order checks of tests and the benchmark.
  using SentObserver = std::function<void(std::uint32_t connection, std::uint8_t type,
                                          std::uint32_t timestampMs,
                                          std::span<const std::uint8_t> body)>;

  RtmpWorkThread(std::vector<std::string> servers, std::string streamName);
  ~RtmpWorkThread() override;  // stops and joins
  RtmpWorkThread(const RtmpWorkThread&) = delete;
  RtmpWorkThread& operator=(const RtmpWorkThread&) = delete;

  void setSentObserver(SentObserver observer) { sentObserver_ = std::move(observer); }
  void start();
  void stop();

  // Encoder threads: one record (type, key frame, size, timing, payload) under the queue
  // lock; wakes the work thread.
  void enqueue(std::uint8_t type, std::span<const std::uint8_t> payload, bool keyFrame,
               const PacketTiming& timing) override;
  // Encoder thread: the AVC sequence header once SPS and PPS are known.
  void setAvcSequenceHeader(std::vector<std::uint8_t> header) override;

  std::size_t queuedBytes();
  // Publish URL for a server: "rtmp://%s:6665/live/%s".
  static std::string publishUrl(const std::string& server, const std::string& streamName);

 private:
  void run();
  bool connectNext(bool reconnect);
  // Waits until a record is queued or the thread is stopped (false).
  bool waitForRecord();
  struct Record {
    PacketRecordHeader header;
    PacketTiming timing;
    std::vector<std::uint8_t> payload;
  };
  bool takeRecord(Record& record);
  void sendRecord(const Record& record);
  bool send(std::span<const std::uint8_t> body, std::uint8_t type, std::uint32_t timestampMs);
  std::string nextUrl();

  std::vector<std::string> servers_;
  std::string streamName_;
  std::size_t serverIndex_ = 0;
  SentObserver sentObserver_;

  std::mutex queueLock_;  // guards queue_, avcHeader_ and stopping_
  std::condition_variable queued_;
  bool stopping_ = false;
  CircularBuffer queue_{kQueueStartBytes};
  std::vector<std::uint8_t> avcHeader_;
  bool dropNoticeLogged_ = false;

  StopSignal stop_;  // before connection_, which hands it its socket until it is freed
  std::unique_ptr<LibRtmp> connection_;
  bool aacHeaderSent_ = false;
  bool avcHeaderSent_ = false;
  StreamTimestamps timestamps_;
  std::vector<std::uint8_t> body_;
  base::TickMs lastAttempt_ = 0;
  bool attempted_ = false;
  std::uint32_t connections_ = 0;

  std::thread thread_;
};

}  // namespace media
