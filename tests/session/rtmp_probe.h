#pragma once
// A player that plays from a loopback address of the test's choosing (127.0.0.2 and up play
// other hosts): librtmp, the client's own RTMP library, over a socket bound before it
// connects. ffmpeg and the client's player always leave from 127.0.0.1; this is how a play
// URL handed on to somebody elsewhere is tried.

#include <arpa/inet.h>
#include <librtmp/rtmp.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <string>

namespace session::test {

struct ProbeResult {
  bool playing = false;   // nginx let the play through
  std::size_t bytes = 0;  // FLV bytes of the stream that came
};

// Plays rtmp://`server`:1935/live/`playName` from `localAddress` for up to `seconds`.
inline ProbeResult probePlay(const std::string& localAddress, const std::string& server,
                             const std::string& playName, int seconds) {
  ProbeResult result;
  std::string url = "rtmp://" + server + ":1935/live/" + playName + " live=1";
  RTMP* rtmp = RTMP_Alloc();
  RTMP_Init(rtmp);
  if (!RTMP_SetupURL(rtmp, url.data())) {
    RTMP_Free(rtmp);
    return result;
  }
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in local{};
  local.sin_family = AF_INET;
  inet_pton(AF_INET, localAddress.c_str(), &local.sin_addr);
  sockaddr_in remote{};
  remote.sin_family = AF_INET;
  remote.sin_port = htons(1935);
  inet_pton(AF_INET, server.c_str(), &remote.sin_addr);
  timeval timeout{2, 0};
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
  setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
  if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
      ::connect(fd, reinterpret_cast<sockaddr*>(&remote), sizeof remote) != 0) {
    if (fd >= 0) ::close(fd);
    RTMP_Free(rtmp);
    return result;
  }
  // What RTMP_Connect0 would have done with a socket of its own.
  rtmp->m_sb.sb_socket = fd;
  rtmp->m_bSendCounter = 1;
  if (RTMP_Connect1(rtmp, nullptr) && RTMP_ConnectStream(rtmp, 0)) {
    result.playing = true;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    char buffer[64 * 1024];
    while (std::chrono::steady_clock::now() < until && RTMP_IsConnected(rtmp)) {
      // nginx closing the play ends the reads.
      const int got = RTMP_Read(rtmp, buffer, sizeof buffer);
      if (got <= 0) break;
      result.bytes += static_cast<std::size_t>(got);
    }
  }
  RTMP_Close(rtmp);
  RTMP_Free(rtmp);
  return result;
}

}  // namespace session::test
