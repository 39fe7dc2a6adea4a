#include "media/rtmp/lib_rtmp.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <librtmp/log.h>
#include <librtmp/rtmp.h>

#include <cerrno>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "base/byte_order.h"
#include "base/clock.h"
#include "media/core/stop_signal.h"
#include "media/log/media_log.h"
#include "media/rtmp/flv_tags.h"

namespace media {

std::string urlForLog(const std::string& url) { return url.substr(0, url.find('?')); }

namespace {

constexpr MediaLogger kLibraryLog{"librtmp"};
constexpr MediaLogger kLog{"rtmp"};

constexpr int kBufferMs = 300;
constexpr int kDefaultPort = 1935;
char kFlashVer[] = "WIN 11,7,700,169";
char kSwfUrlOpt[] = "swfUrl";
char kPageUrlOpt[] = "pageUrl";
char kSwfUrl[] = "http://127.0.0.1/librtmp.swf";
char kPageUrl[] = "http://127.0.0.1/librtmp.html";

AVal aval(char* s) { return AVal{s, static_cast<int>(std::strlen(s))}; }

void librtmpLog(int level, const char* fmt, va_list args) {
  char text[512];
  std::vsnprintf(text, sizeof text, fmt, args);
  if (level <= RTMP_LOGERROR) {
    kLibraryLog.error(text);
  } else {
    kLibraryLog.debug(text);
  }
}

void setTimeout(int fd, int option, int ms) {
  timeval tv{};
  tv.tv_sec = ms / 1000;
  tv.tv_usec = (ms % 1000) * 1000;
  setsockopt(fd, SOL_SOCKET, option, &tv, sizeof tv);
}

}  // namespace

namespace {

// A body librtmp gave us, unless it still belongs to the channel's half-read message:
// that one librtmp frees itself when the connection closes.
void releasePacket(RTMP* r, RTMPPacket& packet) {
  if (!packet.m_body) return;
  const int ch = packet.m_nChannel;
  const bool ownedByChannel = r->m_vecChannelsIn && ch >= 0 && ch < r->m_channelsAllocatedIn &&
                              r->m_vecChannelsIn[ch] && r->m_vecChannelsIn[ch]->m_body == packet.m_body;
  if (!ownedByChannel) RTMPPacket_Free(&packet);
}

// RTMP_ReadPacket loses memory on malformed input: a failed read leaves the body it
// allocated with the caller (freed by releasePacket), and a full header arriving on a
// channel whose message is still half read overwrites the half-read body. A server that
// sends noise could make us lose up to 16 MiB a message that way, so the half-read
// bodies are noted before each read and freed here when librtmp dropped them.
bool readPacket(RTMP* r, RTMPPacket& packet) {
  std::vector<std::pair<int, char*>> halfRead;
  for (int ch = 0; r->m_vecChannelsIn && ch < r->m_channelsAllocatedIn; ++ch) {
    if (r->m_vecChannelsIn[ch] && r->m_vecChannelsIn[ch]->m_body)
      halfRead.emplace_back(ch, r->m_vecChannelsIn[ch]->m_body);
  }
  if (!RTMP_ReadPacket(r, &packet)) {
    releasePacket(r, packet);
    packet.m_body = nullptr;
    return false;
  }
  for (const auto& [ch, body] : halfRead) {
    const bool stillThere = r->m_vecChannelsIn && ch < r->m_channelsAllocatedIn && r->m_vecChannelsIn[ch] &&
                            r->m_vecChannelsIn[ch]->m_body == body;
    if (!stillThere && packet.m_body != body) {
      RTMPPacket dropped;
      std::memset(&dropped, 0, sizeof dropped);
      dropped.m_body = body;
      RTMPPacket_Free(&dropped);
    }
  }
  return true;
}

}  // namespace

void initRtmpLibrary() {
  static std::once_flag once;
  std::call_once(once, [] {
    std::signal(SIGPIPE, SIG_IGN);
    RTMP_LogSetLevel(RTMP_LOGERROR);
    RTMP_LogSetCallback(librtmpLog);
    // The library makes its TLS context on the first RTMP_Init, without a lock: two streams
    // that start at once on their own threads would each make one and lose the other. One
    // set-up here, before any stream's thread, makes it once.
    RTMP* setUp = RTMP_Alloc();
    RTMP_Init(setUp);
    RTMP_Free(setUp);
  });
}

LibRtmp::LibRtmp(StopSignal* stop) : stop_(stop) {
  initRtmpLibrary();
  rtmp_ = RTMP_Alloc();
  RTMP_Init(rtmp_);
  RTMP_SetBufferMS(rtmp_, kBufferMs);
}

LibRtmp::~LibRtmp() {
  close();
  RTMP_Free(rtmp_);
}

// Our own TCP connect in place of librtmp's blocking one: it gives up after
// kConnectTimeoutMs or as soon as the owner is being stopped, and arms the socket's
// receive and send time-outs before the handshake starts. From then on the stop signal
// watches the socket: stopping shuts it down, which ends any blocking read or write.
bool LibRtmp::connectSocket() {
  const AVal& hostVal = rtmp_->Link.hostname;
  if (hostVal.av_len <= 0) return false;
  const std::string host(hostVal.av_val, static_cast<std::size_t>(hostVal.av_len));
  const int port = rtmp_->Link.port ? rtmp_->Link.port : kDefaultPort;

  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0 || !found) {
    kLog.error("cannot resolve " + host);
    return false;
  }
  int fd = -1;
  for (addrinfo* a = found; a && fd < 0; a = a->ai_next) {
    fd = socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
    if (fd < 0) continue;
    int rc = ::connect(fd, a->ai_addr, a->ai_addrlen);
    if (rc != 0 && errno == EINPROGRESS) {
      const base::TickMs start = base::SystemClock::instance().now();
      rc = -1;
      for (;;) {
        const base::TickMs waited = base::elapsedMs(base::SystemClock::instance().now(), start);
        if (waited >= static_cast<base::TickMs>(kConnectTimeoutMs)) break;
        pollfd p[2] = {{fd, POLLOUT, 0}, {stop_ ? stop_->fd() : -1, POLLIN, 0}};
        const int ready = poll(p, 2, static_cast<int>(kConnectTimeoutMs - waited));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0 || (p[1].revents & POLLIN)) break;
        int err = 0;
        socklen_t len = sizeof err;
        getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len);
        rc = err == 0 ? 0 : -1;
        break;
      }
    }
    if (rc != 0) {
      ::close(fd);
      fd = -1;
    }
  }
  freeaddrinfo(found);
  if (fd < 0) return false;

  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  const int timeoutMs = rtmp_->Link.timeout * 1000;
  setTimeout(fd, SO_RCVTIMEO, timeoutMs);
  setTimeout(fd, SO_SNDTIMEO, timeoutMs);
  int on = 1;
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);

  if (stop_) {
    watchedFd_ = fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (watchedFd_ >= 0) stop_->watch(watchedFd_);
  }
  // What RTMP_Connect0 would have set on a socket of its own.
  rtmp_->m_sb.sb_socket = fd;
  rtmp_->m_sb.sb_timedout = 0;
  rtmp_->m_pausing = 0;
  rtmp_->m_fDuration = 0.0;
  rtmp_->m_bSendCounter = 1;
  return RTMP_Connect1(rtmp_, nullptr) != 0;
}

bool LibRtmp::connectPlay(const std::string& url) {
  url_ = url;
  AVal empty{nullptr, 0};
  AVal flashVer = aval(kFlashVer);
  RTMP_SetupStream(rtmp_, RTMP_PROTOCOL_RTMP, &empty, kDefaultPort, &empty, &empty, &empty,
                   &empty, &empty, &empty, &empty, &empty, 0, &flashVer, &empty, &empty, 0, 0,
                   /*bLiveStream=*/1, kPlayTimeoutSeconds);
  if (!RTMP_SetupURL(rtmp_, url_.data())) return false;
  rtmp_->Link.lFlags |= RTMP_LF_LIVE;
  rtmp_->Link.timeout = kPlayTimeoutSeconds;
  if (!connectSocket()) return false;
  if (!connectStream()) return false;
  connected_ = true;
  return true;
}

bool LibRtmp::connectPublish(const std::string& url) {
  url_ = url;
  AVal swfOpt = aval(kSwfUrlOpt), swfUrl = aval(kSwfUrl);
  AVal pageOpt = aval(kPageUrlOpt), pageUrl = aval(kPageUrl);
  RTMP_SetOpt(rtmp_, &swfOpt, &swfUrl);
  RTMP_SetOpt(rtmp_, &pageOpt, &pageUrl);
  if (RTMP_SetupURL(rtmp_, url_.data()) <= 0) return false;
  rtmp_->Link.timeout = kPublishTimeoutSeconds;
  RTMP_EnableWrite(rtmp_);
  if (!connectSocket()) return false;
  if (!connectStream()) return false;
  rtmp_->m_outChunkSize = static_cast<int>(kPublishChunkSizeBytes);
  setChunkSize(kPublishChunkSizeBytes);
  connected_ = true;
  return true;
}


// RTMP_ConnectStream, but without losing the half-read message of a server that breaks
// off (or answers with noise) while the stream is being set up.
bool LibRtmp::connectStream() {
  rtmp_->m_mediaChannel = 0;
  while (!rtmp_->m_bPlaying && RTMP_IsConnected(rtmp_)) {
    RTMPPacket packet;
    std::memset(&packet, 0, sizeof packet);
    if (!readPacket(rtmp_, packet)) break;
    if (packet.m_nBytesRead == packet.m_nBodySize && packet.m_nBodySize > 0) {
      const auto type = packet.m_packetType;
      if (type != RTMP_PACKET_TYPE_AUDIO && type != RTMP_PACKET_TYPE_VIDEO && type != RTMP_PACKET_TYPE_INFO)
        RTMP_ClientPacket(rtmp_, &packet);
      RTMPPacket_Free(&packet);
    }
  }
  return rtmp_->m_bPlaying != 0;
}

bool LibRtmp::readTags(std::vector<std::uint8_t>& tags) {
  tags.clear();
  if (!connected_) return false;
  // One message at a time until a media message is there: control messages are answered
  // by librtmp; a read that times out ends the call with nothing.
  rtmp_->m_sb.sb_timedout = 0;
  while (tags.empty() && RTMP_IsConnected(rtmp_)) {
    RTMPPacket packet;
    std::memset(&packet, 0, sizeof packet);
    if (!readPacket(rtmp_, packet)) {
      // Not a time-out: the message framing is lost (librtmp closes the socket itself only
      // when the read failed). Reading on would fail at once, again and again.
      if (!rtmp_->m_sb.sb_timedout) close();
      break;
    }
    if (packet.m_nBytesRead != packet.m_nBodySize || packet.m_nBodySize == 0) continue;
    if (RTMP_ClientPacket(rtmp_, &packet) && packet.m_body) {
      if (packet.m_packetType == RTMP_PACKET_TYPE_FLASH_VIDEO) {
        // An aggregate message already holds FLV tags.
        tags.assign(packet.m_body, packet.m_body + packet.m_nBodySize);
      } else {
        appendFlvTag(tags, packet.m_packetType, packet.m_nTimeStamp,
                     std::span(reinterpret_cast<const std::uint8_t*>(packet.m_body), packet.m_nBodySize));
      }
    }
    RTMPPacket_Free(&packet);
  }
  if (!RTMP_IsConnected(rtmp_)) connected_ = false;
  return !tags.empty();
}

bool LibRtmp::hasUnreadBytes() const {
  if (!connected_) return false;
  if (rtmp_->m_sb.sb_size > 0) return true;
  int queued = 0;
  return ioctl(rtmp_->m_sb.sb_socket, FIONREAD, &queued) == 0 && queued > 0;
}

bool LibRtmp::sendMediaPacket(const std::uint8_t* data, std::uint32_t sizeBytes,
                              std::uint8_t type, std::uint32_t timestampMs) {
  RTMPPacket packet;
  RTMPPacket_Reset(&packet);
  if (!RTMPPacket_Alloc(&packet, sizeBytes)) {
    connected_ = false;
    return false;
  }
  packet.m_headerType = RTMP_PACKET_SIZE_LARGE;
  packet.m_nChannel = 4;
  packet.m_packetType = type;
  packet.m_nTimeStamp = timestampMs;
  packet.m_hasAbsTimestamp = 1;
  packet.m_nInfoField2 = rtmp_->m_stream_id;
  packet.m_nBodySize = sizeBytes;
  if (sizeBytes) std::memcpy(packet.m_body, data, sizeBytes);
  const int ok = connected_ ? RTMP_SendPacket(rtmp_, &packet, 0) : 0;
  RTMPPacket_Free(&packet);
  connected_ = ok != 0;
  return connected_;
}

void LibRtmp::setChunkSize(std::uint32_t sizeBytes) {
  RTMPPacket packet;
  RTMPPacket_Reset(&packet);
  if (!RTMPPacket_Alloc(&packet, 4)) return;
  packet.m_headerType = RTMP_PACKET_SIZE_LARGE;
  packet.m_nChannel = 2;
  packet.m_packetType = RTMP_PACKET_TYPE_CHUNK_SIZE;
  packet.m_nTimeStamp = 0;
  packet.m_nInfoField2 = 0;
  packet.m_nBodySize = 4;
  base::storeBe32(reinterpret_cast<std::uint8_t*>(packet.m_body), sizeBytes);
  RTMP_SendPacket(rtmp_, &packet, 0);
  RTMPPacket_Free(&packet);
}

void LibRtmp::close() {
  if (watchedFd_ >= 0) {
    stop_->unwatch(watchedFd_);
    ::close(watchedFd_);
    watchedFd_ = -1;
  }
  RTMP_Close(rtmp_);
  connected_ = false;
}

}  // namespace media
