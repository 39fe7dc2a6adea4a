#pragma once
// Plays one remote stream: a network thread keeps a play connection open and reads the
// FLV byte stream; a decoding thread walks its tags, decodes AAC to PCM and H.264 to
// bottom-up 24-bit pictures, and hands them on as soon as they are decoded.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "base/clock.h"
#include "media/circular_buffer.h"
#include "media/media_callback.h"

namespace media {

class PlayThread;
class RtmpLiveWorkThread;

class RtmpLive {
 public:
  RtmpLive();
  ~RtmpLive();
  RtmpLive(const RtmpLive&) = delete;
  RtmpLive& operator=(const RtmpLive&) = delete;

  // Decoded PCM (16-bit interleaved, channels as in the stream) and pictures (320 × 240
  // 24-bit DIBs: rows bottom-up, bytes blue, green, red; 230,400 bytes). Both run on the decoding thread. Set before
  // start(); with neither set nothing is queued.
  void setOnAudio(DataCallback cb) { onAudio_ = std::move(cb); }
  void setOnVideo(DataCallback cb) { onVideo_ = std::move(cb); }

  void start(const std::vector<std::string>& servers, const std::string& streamName);
  // Ends both threads; no callback runs after it returns.
  void stop();
  bool active() const { return active_; }

  // Play URL for a server: "rtmp://%s:1935/live/%s".
  static std::string playUrl(const std::string& server, const std::string& streamName);

 private:
  DataCallback onAudio_;
  DataCallback onVideo_;
  std::unique_ptr<PlayThread> play_;
  std::unique_ptr<RtmpLiveWorkThread> network_;
  bool active_ = false;
};

// The network side: reconnects after 2 s without data, cycling through the servers.
class RtmpLiveWorkThread {
 public:
  static constexpr base::TickMs kNoDataReconnectMs = 2000;

  // `onChunk` gets every chunk read (the FLV tags of one message); `onNewStream` is called after every connection that
  // went through, before its first chunk. Both run on this thread.
  RtmpLiveWorkThread(std::vector<std::string> servers, std::string streamName,
                     std::function<void(const std::uint8_t*, std::size_t)> onChunk,
                     std::function<void()> onNewStream);
  ~RtmpLiveWorkThread();

 private:
  void run();

  std::vector<std::string> servers_;
  std::string streamName_;
  std::function<void(const std::uint8_t*, std::size_t)> onChunk_;
  std::function<void()> onNewStream_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

}  // namespace media
