#pragma once
// A client of the server on loopback for end-to-end tests: one MessageChannel, bound to a
// chosen loopback address (127.0.0.2 and up play other hosts), that keeps messages it was
// not asked for yet.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <vector>

#include "fixtures/free_port.h"
#include "net/message_channel.h"
#include "proto/record.h"
#include "proto/message.h"

namespace server {

inline const std::uint32_t kLoopback = htonl(INADDR_LOOPBACK);

// 127.0.0.n in network order.
inline std::uint32_t loopbackHost(std::uint8_t n) { return htonl(0x7f000000u | n); }

inline std::uint16_t freeUdpPort() { return test_ports::udp(); }

// One client endpoint: a hall window or a room window.
class Client {
 public:
  explicit Client(const net::PacketCipher& cipher, std::uint32_t bindIP = kLoopback) : channel_(cipher, proto::isMessage) {
    channel_.udp().setBindAddress(bindIP);
    channel_.setActive(true);
  }
  void send(std::uint16_t port, const proto::Bytes& record) { channel_.send(kLoopback, port, record); }
  // The next message of `command`; others that arrive first are kept for later calls.
  // While waiting it runs the transport's 500 ms step as a client does, so a datagram the
  // kernel dropped under a flood is sent again.
  std::optional<proto::Bytes> expect(std::uint32_t command,
                                     std::chrono::milliseconds wait = std::chrono::seconds(3)) {
    auto until = std::chrono::steady_clock::now() + wait;
    for (;;) {
      for (auto it = kept_.begin(); it != kept_.end(); ++it) {
        if (proto::isCommand(*it, command)) {
          proto::Bytes found = std::move(*it);
          kept_.erase(it);
          return found;
        }
      }
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          until - std::chrono::steady_clock::now());
      if (left.count() <= 0) return std::nullopt;
      base::TickMs now = base::SystemClock::instance().now();
      if (base::elapsedMs(now, lastStep_) >= 500) {
        channel_.tick(now);
        lastStep_ = now;
      }
      int slice = static_cast<int>(std::min<long long>(left.count(), 100));
      if (auto m = channel_.waitForMessage(slice)) kept_.push_back(m->data);
    }
  }
  bool silentFor(std::uint32_t command,
                 std::chrono::milliseconds wait = std::chrono::milliseconds(400)) {
    return !expect(command, wait);
  }
  // Forgets what was kept (a flood's answers).
  void drop() {
    kept_.clear();
    channel_.clear();
  }

 private:
  net::MessageChannel channel_;
  std::vector<proto::Bytes> kept_;
  base::TickMs lastStep_ = base::SystemClock::instance().now();
};

}  // namespace server
