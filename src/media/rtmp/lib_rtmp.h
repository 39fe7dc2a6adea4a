#pragma once
// One RTMP connection with exactly the operations the publisher and the player need.
// Used by one worker thread only. A failed connection is never reused: owners free the
// object and make a new one for every reconnect, since a librtmp handle that went
// through a failure does not always connect cleanly again.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct RTMP;

namespace media {

class StopSignal;

// A URL as it may be logged: its query carries a mic's publish key or a viewer's ticket,
// which are credentials, so it is cut off.
std::string urlForLog(const std::string& url);

class LibRtmp {
 public:
  // The largest message we send fits in one chunk of this size.
  static constexpr std::uint32_t kPublishChunkSizeBytes = 0x200000;
  static constexpr int kPlayTimeoutSeconds = 1;
  static constexpr int kPublishTimeoutSeconds = 3;
  static constexpr int kConnectTimeoutMs = 3000;

  // `stop` (optional) ends a TCP connect that waits for an unreachable server and cuts
  // blocking reads and writes on the connection, so an owner being stopped is not held up.
  explicit LibRtmp(StopSignal* stop = nullptr);
  ~LibRtmp();
  LibRtmp(const LibRtmp&) = delete;
  LibRtmp& operator=(const LibRtmp&) = delete;

  bool connectPlay(const std::string& url);
  bool connectPublish(const std::string& url);
  // The next media message as FLV tags (an aggregate message gives several) replacing
  // `tags`; false when nothing came (time-out, or the connection failed or its stream
  // could not be read, which also clears connected()). librtmp's own RTMP_Read loses the partly read message of a
  // broken connection (up to 16 MiB each time), so messages are read here one by one.
  bool readTags(std::vector<std::uint8_t>& tags);
  // One audio (8) or video (9) message with an absolute timestamp; a failure clears
  // connected().
  bool sendMediaPacket(const std::uint8_t* data, std::uint32_t sizeBytes, std::uint8_t type,
                       std::uint32_t timestampMs);
  void setChunkSize(std::uint32_t sizeBytes);
  // Bytes received and not read yet, in librtmp's buffer or the socket's: a read now would
  // not wait for the network.
  bool hasUnreadBytes() const;
  void close();

  bool connected() const { return connected_; }

 private:
  bool connectSocket();
  bool connectStream();

  RTMP* rtmp_ = nullptr;
  std::string url_;  // librtmp keeps pointers into the URL text it was set up with
  StopSignal* stop_;
  // Our own descriptor of the socket, watched by stop_ until close(). librtmp closes its
  // descriptor by itself when the connection fails; this one keeps the number from being
  // reused by another socket that a stop would then shut down.
  int watchedFd_ = -1;
  bool connected_ = false;
};

// Process-wide set-up done once before the first connection: writes to a closed socket
// must fail with EPIPE instead of ending the process, and librtmp's own messages go to
// the media log.
void initRtmpLibrary();

}  // namespace media
