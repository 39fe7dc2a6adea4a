/*
 * Gives the loopback tests shared test equipment: a Collector that the receive callback feeds and
 * the test thread waits on, a RawPeer UDP socket for hand-made datagrams, and free functions that
 * build and read datagrams byte by byte. The Collector's mutex and condition variable are the only
 * state shared between the receive thread and the test. fragment() and ack() lay bytes out
 * little-endian in the same field order as the fragment helper of the engine test, so a test can
 * inject datagrams that the transport takes for its own.
 */
#pragma once
// Helpers of the loopback tests: a thread-safe collector of deliveries and a plain UDP
// socket standing in for a peer that speaks the wire format by hand.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <vector>

namespace net::testing {

// Network byte order, the form that sin_addr and the delivery ip fields carry.
inline const std::uint32_t kLoopback = htonl(INADDR_LOOPBACK);

struct Delivery {
  std::uint32_t ip;
  std::uint16_t port;
  std::vector<std::uint8_t> data;
};

class Collector {
 public:
  // Copies the n bytes into an owned vector, because d need not outlive the callback; waiters are
  // woken while the lock is held.
  void add(std::uint32_t ip, std::uint16_t port, const std::uint8_t* d, std::size_t n) {
    std::lock_guard g(m_);
    items_.push_back({ip, port, {d, d + n}});
    cv_.notify_all();
  }
  // Waits until at least `n` deliveries arrived (or the time is up); returns a copy.
  std::vector<Delivery> waitFor(std::size_t n, int timeoutMs = 5000) {
    std::unique_lock l(m_);
    // wait_for also returns when the time is up, so the returned copy may hold fewer than n
    // deliveries; the caller must check its size.
    cv_.wait_for(l, std::chrono::milliseconds(timeoutMs), [&] { return items_.size() >= n; });
    return items_;
  }
  std::vector<Delivery> snapshot() {
    std::lock_guard g(m_);
    return items_;
  }

 private:
  std::mutex m_;
  std::condition_variable cv_;
  std::vector<Delivery> items_;
};

// A loopback address other than 127.0.0.1, in network order: 127.0.0.n.
inline std::uint32_t loopbackHost(std::uint8_t n) {
  return htonl(0x7F000000u | n);
}

class RawPeer {
 public:
  // Bound to `bindIp` (network order), any port.
  explicit RawPeer(std::uint32_t bindIp = kLoopback) {
    fd_ = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = bindIp;
    // When fd_ < 0 the || stops before bind, so bind never sees a failed descriptor.
    if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0)
      throw std::runtime_error("raw peer socket");
    // sin_port was left zero by a{}, so the kernel chose the port; getsockname reads that choice
    // back.
    socklen_t sz = sizeof a;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &sz);
    port_ = ntohs(a.sin_port);
  }
  ~RawPeer() { ::close(fd_); }
  std::uint16_t port() const { return port_; }

  void sendTo(std::uint16_t port, const std::vector<std::uint8_t>& d,
              std::uint32_t ip = kLoopback) {
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = ip;
    to.sin_port = htons(port);
    ::sendto(fd_, d.data(), d.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
  }

  // Waits up to timeoutMs; a timeout, a poll error or a failed recv gives nullopt, and a datagram
  // longer than 4096 bytes comes back cut to 4096.
  std::optional<std::vector<std::uint8_t>> receive(int timeoutMs) {
    pollfd p{fd_, POLLIN, 0};
    if (::poll(&p, 1, timeoutMs) <= 0) return std::nullopt;
    std::vector<std::uint8_t> buf(4096);
    ssize_t n = ::recv(fd_, buf.data(), buf.size(), 0);
    if (n < 0) return std::nullopt;
    buf.resize(std::size_t(n));
    return buf;
  }

 private:
  int fd_ = -1;
  std::uint16_t port_ = 0;
};

inline std::vector<std::uint8_t> pattern(std::size_t n, std::uint8_t seed = 3) {
  std::vector<std::uint8_t> v(n);
  // Without the i >> 9 term, bytes 512 apart would be equal, since 13 * 512 is a multiple of 256;
  // with it they differ by one, so a part copied to the wrong 512-byte block shows.
  for (std::size_t i = 0; i < n; ++i) v[i] = std::uint8_t(seed + i * 13 + (i >> 9));
  return v;
}

inline std::uint16_t get16(const std::vector<std::uint8_t>& b, std::size_t o) {
  // Little-endian; the caller must keep o + 1 (o + 3 for get32) inside b, since nothing checks it.
  return std::uint16_t(b[o] | b[o + 1] << 8);
}
inline std::uint32_t get32(const std::vector<std::uint8_t>& b, std::size_t o) {
  return std::uint32_t(b[o]) | std::uint32_t(b[o + 1]) << 8 | std::uint32_t(b[o + 2]) << 16 |
         std::uint32_t(b[o + 3]) << 24;
}

inline std::vector<std::uint8_t> fragment(std::uint32_t fragId, std::uint16_t msgNo,
                                          std::uint16_t msgLen, std::uint16_t offset,
                                          const std::vector<std::uint8_t>& data) {
  // Marker, then the fragment kind, as the first six bytes of every fragment.
  std::vector<std::uint8_t> f{0xFF, 0xFF, 0xFF, 0xFF, 0xE8, 0x03};
  auto put16 = [&](std::uint16_t v) {
    f.push_back(std::uint8_t(v));
    f.push_back(std::uint8_t(v >> 8));
  };
  // Fragment id at offset 6, low byte first like every field here.
  for (int i = 0; i < 4; ++i) f.push_back(std::uint8_t(fragId >> (8 * i)));
  put16(msgNo);
  put16(msgLen);
  put16(offset);
  // The length field is data.size() cut to 16 bits; with the 18-byte header the datagram is 18 +
  // data.size() bytes.
  put16(std::uint16_t(data.size()));
  f.insert(f.end(), data.begin(), data.end());
  return f;
}

inline std::vector<std::uint8_t> ack(std::uint32_t fragId) {
  // An acknowledgement is the marker, its own kind and the fragment id: ten bytes in all.
  std::vector<std::uint8_t> a{0xFF, 0xFF, 0xFF, 0xFF, 0xE9, 0x03};
  for (int i = 0; i < 4; ++i) a.push_back(std::uint8_t(fragId >> (8 * i)));
  return a;
}

}  // namespace net::testing
