// Many sockets of one host, each asking the system for any free port: every one must get a
// port of its own and receive what is sent to it. Many windows behind one address (a room
// filled from one machine, users behind one NAT address) depend on it.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <set>
#include <thread>
#include <vector>

#include "net/udp_socket.h"

namespace {

const std::uint32_t kLoopback = htonl(INADDR_LOOPBACK);

struct CountingSocket {
  net::UdpSocket socket;
  std::atomic<int> received{0};

  CountingSocket() {
    socket.setBindAddress(kLoopback);
    socket.setOnReadOnRecvThread([this](net::UdpSocket& s) {
      std::array<std::uint8_t, 64> buf{};
      net::PeerAddr peer;
      if (s.recvFrom(buf.data(), buf.size(), peer) > 0) ++received;
    });
    socket.setActive(true);
  }
};

TEST(UdpSocketTest, ManyAnyPortSocketsOfOneAddressEachGetTheirOwnPortAndDatagrams) {
  // Enough sockets that a system choosing among ports already held would almost surely
  // hand one out twice (about 28,000 ports to choose from).
  // Each socket holds two descriptors (itself and its stop signal): raise the soft limit
  // where the hard one allows, and never ask for more than the limit holds.
  rlimit files{};
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &files), 0);
  if (files.rlim_cur != RLIM_INFINITY && files.rlim_cur < 4096) {
    files.rlim_cur = files.rlim_max == RLIM_INFINITY ? 4096 : std::min<rlim_t>(files.rlim_max, 4096);
    ::setrlimit(RLIMIT_NOFILE, &files);
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &files), 0);
  }
  const int kSockets =
      files.rlim_cur == RLIM_INFINITY ? 1000 : std::min<int>(1000, (static_cast<int>(files.rlim_cur) - 64) / 2);
  std::vector<std::unique_ptr<CountingSocket>> sockets;
  for (int i = 0; i < kSockets; ++i) sockets.push_back(std::make_unique<CountingSocket>());

  std::set<std::uint16_t> ports;
  for (const auto& s : sockets) ports.insert(s->socket.port());
  EXPECT_EQ(ports.size(), static_cast<std::size_t>(kSockets)) << "a port was handed out twice";

  net::UdpSocket sender;
  sender.setBindAddress(kLoopback);
  sender.setActive(true);
  const std::uint8_t hello[] = {'h', 'i'};
  for (const auto& s : sockets) ASSERT_TRUE(sender.sendTo(hello, sizeof hello, s->socket.port(), kLoopback));

  auto allArrived = [&] {
    int total = 0;
    for (const auto& s : sockets) total += s->received.load();
    return total >= kSockets;
  };
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!allArrived() && std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  int missing = 0, doubled = 0;
  for (const auto& s : sockets) {
    missing += s->received.load() == 0;
    doubled += s->received.load() > 1;
  }
  EXPECT_EQ(missing, 0);
  EXPECT_EQ(doubled, 0);
}

}  // namespace
