#pragma once
// What the benchmarks that stand many clients up against one RoomServer share: a loopback
// address per client, a free port for the server, whether the server still runs, and one
// client's window (its channel, the transport's step, and a wait for one answer).

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <cstdint>
#include <optional>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "base/clock.h"
#include "net/message_channel.h"
#include "proto/hall_records.h"
#include "proto/message.h"
#include "proto/record.h"

extern char** environ;

namespace bench {

inline const std::uint32_t kLoopback = htonl(INADDR_LOOPBACK);

// Each client on a loopback address of his own (127.0.1.1, 127.0.1.2, ...), as members of a
// real room come from machines of their own.
inline std::uint32_t clientHost(int i) {
  return htonl(0x7F000000u | (static_cast<std::uint32_t>(i / 250 + 1) << 8) |
               static_cast<std::uint32_t>(i % 250 + 1));
}

inline std::uint16_t freeUdpPort() {
  int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = kLoopback;
  ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t len = sizeof a;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  ::close(fd);
  return ntohs(a.sin_port);
}

inline bool alive(pid_t pid) { return ::waitpid(pid, nullptr, WNOHANG) == 0; }

// One client's window on loopback. `stepEveryMs` is how often the transport takes its step
// (resends, acknowledgements): a room member's 500 ms, or faster where answers are timed.
class LoopbackWindow {
 public:
  using Clock = std::chrono::steady_clock;

  LoopbackWindow(const net::PacketCipher& cipher, std::uint32_t host, std::uint32_t stepEveryMs)
      : channel_(cipher, proto::isMessage), stepEveryMs_(stepEveryMs) {
    channel_.udp().setBindAddress(host);
    channel_.setActive(true);
  }
  void send(std::uint16_t port, const proto::Bytes& record) { channel_.send(kLoopback, port, record); }
  // Waits for one message of `command`, letting everything else go.
  std::optional<proto::Bytes> expect(std::uint32_t command, std::chrono::milliseconds wait) {
    auto until = Clock::now() + wait;
    while (Clock::now() < until) {
      step();
      if (auto m = channel_.waitForMessage(50); m && proto::isCommand(m->data, command)) return m->data;
    }
    return std::nullopt;
  }
  void step() {
    base::TickMs now = base::SystemClock::instance().now();
    if (base::elapsedMs(now, lastStep_) >= stepEveryMs_) {
      channel_.tick(now);
      lastStep_ = now;
    }
  }
  std::vector<net::InboundMessage> takeBatch(std::size_t max) { return channel_.takeBatch(max); }
  void drop() { channel_.clear(); }

 private:
  net::MessageChannel channel_;
  std::uint32_t stepEveryMs_;
  base::TickMs lastStep_ = base::SystemClock::instance().now();
};

// Starts `program --config config` with its output in `log` (a failed run shows its last
// lines there) and waits until the hall port answers a probe. False when it did not start
// or never answered; `pid` is the process either way once spawned.
inline bool startRoomServer(const std::string& program, const std::filesystem::path& config,
                            const std::filesystem::path& log, const net::PacketCipher& cipher,
                            std::uint16_t hallPort, pid_t& pid) {
  std::string path = program, configText = config.string();
  std::vector<char*> argv{path.data(), const_cast<char*>("--config"), configText.data(), nullptr};
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  const std::string logText = log.string();
  posix_spawn_file_actions_addopen(&files, 1, logText.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_adddup2(&files, 1, 2);
  const int spawned = ::posix_spawn(&pid, path.c_str(), &files, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&files);
  if (spawned != 0) return false;
  using namespace std::chrono_literals;
  LoopbackWindow probe(cipher, kLoopback, 500);
  for (int i = 0; i < 50; ++i) {
    probe.send(hallPort, proto::build(proto::HallProbe{0, 10001}));
    if (probe.expect(proto::cmdHallProbeAck, 200ms)) return true;
  }
  return false;
}

}  // namespace bench
