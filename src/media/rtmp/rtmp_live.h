#pragma once
// Plays one remote stream: a network thread keeps a play connection open and reads the
// FLV byte stream (blocking reads; stopping cuts them); a decoding thread walks its tags,
// decodes AAC to PCM and H.264 to bottom-up 24-bit pictures, and hands them on at their
// presentation times against one clock, so sound and pictures stay in step.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "base/clock.h"
#include "media/core/media_callback.h"
#include "media/core/stop_signal.h"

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
  // 24-bit DIBs: rows bottom-up, bytes blue, green, red; 230,400 bytes). Both run on the
  // decoding thread. May be set at any time from any thread: a setter waits for a call of
  // the callback it replaces to return, so once it returns the old one is never called
  // again. A callback must therefore neither call these setters nor wait for the thread
  // that does. While neither is set the stream is read but nothing is queued.
  void setOnAudio(DataCallback cb);
  void setOnVideo(DataCallback cb);
  // The FLV byte stream as read, before decoding (a recorder keeps it without re-encoding).
  // Runs on the network thread; a call with no bytes (nullptr, 0) marks a new connection,
  // whose stream starts over with a file header. Same rules as the two setters above.
  void setOnStreamBytes(DataCallback cb);

  void start(const std::vector<std::string>& servers, const std::string& streamName);
  // Ends both threads; no callback runs after it returns.
  void stop();
  bool active() const { return active_; }

  // Play URL for a server: "rtmp://%s:1935/live/%s".
  static std::string playUrl(const std::string& server, const std::string& streamName);

 private:
  void setCallback(DataCallback& slot, DataCallback cb);
  // Decoding thread.
  void dispatch(const std::uint8_t* data, std::uint32_t size, std::uint8_t type);
  // Network thread.
  void tapStream(const std::uint8_t* data, std::size_t size);

  std::mutex callbackLock_;  // held while a callback runs and while one is replaced
  DataCallback onAudio_;
  DataCallback onVideo_;
  std::mutex streamBytesLock_;  // held while onStreamBytes_ runs and while it is replaced
  DataCallback onStreamBytes_;
  std::atomic<bool> wanted_{false};  // either callback set: the network thread queues
  std::atomic<bool> picturesWanted_{false};  // a picture callback set: pictures are made
  std::unique_ptr<PlayThread> play_;
  std::unique_ptr<RtmpLiveWorkThread> network_;
  bool active_ = false;
};

// The network side: reconnects after 2 s without data, cycling through the servers. It
// blocks in socket reads (1 s time-out) and waits on the stop signal between attempts.
class RtmpLiveWorkThread {
 public:
  static constexpr base::TickMs kNoDataReconnectMs = 2000;
  // The stream is read in bursts: what came during one is read at once, then the thread
  // rests until this long after the burst began. Sound and pictures come about 60 times a
  // second, each on its own; a player woken for every one of them costs its machine more
  // in wake-ups than in decoding. A message waits this long at most, which the playing
  // schedule takes into its delay.
  static constexpr base::TickMs kReadBurstMs = 30;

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
  StopSignal stop_;
  std::thread thread_;
};

}  // namespace media
