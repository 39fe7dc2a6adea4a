#pragma once
// A small UDP relay between two endpoints that loses, duplicates and reorders datagrams
// with a seeded generator. Endpoint A sends to portForA(), endpoint B to portForB(); each
// side sees the relay as its peer.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <mutex>
#include <random>
#include <stdexcept>
#include <thread>
#include <vector>

namespace net::testing {

struct RelayOdds {
  double loss = 0.10;
  double duplicate = 0.05;
  double hold = 0.05;  // held back and sent after a few later datagrams: reordering
};

class LossyRelay {
 public:
  // `idleMs`: after this long without a datagram, held ones are let go.
  LossyRelay(std::uint16_t portOfB, RelayOdds odds, std::uint32_t seed, int idleMs = 20)
      : odds_(odds), rng_(seed), idleMs_(idleMs) {
    fdA_ = openSocket(portA_);
    fdB_ = openSocket(portB_);
    b_.sin_family = AF_INET;
    b_.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    b_.sin_port = htons(portOfB);
    thread_ = std::thread([this] { run(); });
  }
  ~LossyRelay() {
    stop_ = true;
    thread_.join();
    ::close(fdA_);
    ::close(fdB_);
  }

  std::uint16_t portForA() const { return portA_; }
  std::uint16_t portForB() const { return portB_; }
  std::uint64_t dropped() const { return dropped_; }
  std::uint64_t duplicated() const { return duplicated_; }
  std::uint64_t held() const { return held_; }
  // Datagrams received plus datagrams sent on: unchanged for longer than idleMs means
  // nothing is in flight through the relay.
  std::uint64_t activity() const { return activity_; }

  // Returns once nothing went through for three idle periods: held datagrams have been let
  // go and whatever they caused has come back. A test ticks its timer only then, so a
  // busy machine slows the test down instead of making it lose messages.
  void waitQuiet() const {
    std::uint64_t last = activity_;
    auto since = std::chrono::steady_clock::now();
    for (;;) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      const std::uint64_t now = activity_;
      if (now != last) {
        last = now;
        since = std::chrono::steady_clock::now();
      } else if (std::chrono::steady_clock::now() - since >
                 std::chrono::milliseconds(3 * idleMs_)) {
        return;
      }
    }
  }

 private:
  struct Held {
    int fd;
    sockaddr_in to;
    std::vector<std::uint8_t> bytes;
    int countdown;
  };

  static int openSocket(std::uint16_t& port) {
    int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0)
      throw std::runtime_error("relay socket");
    int big = 4 << 20;
    ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &big, sizeof big);
    socklen_t sz = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &sz);
    port = ntohs(a.sin_port);
    return fd;
  }

  void emit(int fd, const sockaddr_in& to, const std::vector<std::uint8_t>& b) {
    ++activity_;
    ::sendto(fd, b.data(), b.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
  }

  void forward(int fd, const sockaddr_in& to, std::vector<std::uint8_t> bytes) {
    std::uniform_real_distribution<double> p(0, 1);
    // Release held datagrams whose turn has come.
    for (auto it = held_list_.begin(); it != held_list_.end();) {
      if (--it->countdown <= 0) {
        emit(it->fd, it->to, it->bytes);
        it = held_list_.erase(it);
      } else {
        ++it;
      }
    }
    if (p(rng_) < odds_.loss) {
      ++dropped_;
      return;
    }
    const bool twice = p(rng_) < odds_.duplicate;
    if (twice) ++duplicated_;
    if (p(rng_) < odds_.hold) {
      ++held_;
      held_list_.push_back({fd, to, bytes, 1 + int(rng_() % 4)});
      if (twice) emit(fd, to, bytes);
      return;
    }
    emit(fd, to, bytes);
    if (twice) emit(fd, to, bytes);
  }

  void run() {
    pollfd fds[2] = {{fdA_, POLLIN, 0}, {fdB_, POLLIN, 0}};
    std::vector<std::uint8_t> buf(4096);
    while (!stop_) {
      fds[0].revents = fds[1].revents = 0;
      if (::poll(fds, 2, idleMs_) == 0) {
        // Quiet: let held datagrams go so nothing waits for ever.
        for (auto& h : held_list_) emit(h.fd, h.to, h.bytes);
        held_list_.clear();
        continue;
      }
      for (int i = 0; i < 2; ++i) {
        if (!(fds[i].revents & POLLIN)) continue;
        sockaddr_in from{};
        socklen_t sz = sizeof from;
        ssize_t n = ::recvfrom(fds[i].fd, buf.data(), buf.size(), 0,
                               reinterpret_cast<sockaddr*>(&from), &sz);
        if (n < 0) continue;
        ++activity_;
        std::vector<std::uint8_t> bytes(buf.begin(), buf.begin() + n);
        if (i == 0) {
          a_ = from;  // A is whoever talks to the A side
          haveA_ = true;
          forward(fdB_, b_, std::move(bytes));
        } else if (haveA_) {
          forward(fdA_, a_, std::move(bytes));
        }
      }
    }
  }

  RelayOdds odds_;
  std::mt19937 rng_;
  int idleMs_;
  int fdA_ = -1, fdB_ = -1;
  std::uint16_t portA_ = 0, portB_ = 0;
  sockaddr_in a_{}, b_{};
  bool haveA_ = false;
  std::deque<Held> held_list_;
  std::atomic<bool> stop_{false};
  std::atomic<std::uint64_t> dropped_{0}, duplicated_{0}, held_{0}, activity_{0};
  std::thread thread_;
};

}  // namespace net::testing
