/*
 * Measures the least a message exchange over loopback can cost. The calling thread sends each
 * message's fragment datagrams and counts acknowledgements, while a second thread answers every
 * datagram it reads with one fixed acknowledgement. At most `window` messages are unacknowledged
 * at a time, and a second of silence writes off whatever is outstanding. The clocks restart once
 * the warm-up messages are settled, so the returned figures cover only `count` messages. The stop
 * flag and a read shutdown end the receiving thread.
 */
#include "plain_udp_floor.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include "net/wire.h"

namespace bench {
namespace {

using SteadyClock = std::chrono::steady_clock;
// The most datagrams one recvmmsg or sendmmsg call handles, and the number of buffers each side
// keeps.
constexpr int kBatch = 64;

// Binds to port 0 on loopback, so the kernel picks a free port and getsockname writes it back into
// `bound`; any failure ends the process.
int openLoopbackSocket(sockaddr_in& bound) {
  const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  bound = {};
  bound.sin_family = AF_INET;
  bound.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof bound;
  if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&bound), sizeof bound) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &len) != 0) {
    std::fprintf(stderr, "transport: the floor's sockets could not be opened\n");
    std::exit(1);
  }
  // A lost datagram would stall the floor for good: a second without one ends the run.
  timeval limit{1, 0};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
  return fd;
}

// Sends `n` datagrams, all of them, however many calls that takes.
void sendAll(int fd, mmsghdr* msgs, int n) {
  // A call that sends nothing or fails is simply made again from the same place.
  for (int sent = 0; sent < n;) {
    const int r = ::sendmmsg(fd, msgs + sent, unsigned(n - sent), 0);
    if (r > 0) sent += r;
  }
}

// The receiving side: every datagram read in batches, and one acknowledgement per datagram
// sent back to its sender in one call per batch.
void receiveAndAcknowledge(int fd, const std::atomic<bool>& stop) {
  std::vector<std::uint8_t> buffers(std::size_t(kBatch) * net::kMaxDatagramBytes);
  std::uint8_t ackBytes[net::kAckBytes] = {0xFF, 0xFF, 0xFF, 0xFF, 0xE9, 0x03};
  mmsghdr in[kBatch], out[kBatch];
  iovec inIov[kBatch], outIov[kBatch];
  sockaddr_in from[kBatch];
  for (int i = 0; i < kBatch; ++i) {
    inIov[i] = {buffers.data() + std::size_t(i) * net::kMaxDatagramBytes, net::kMaxDatagramBytes};
    outIov[i] = {ackBytes, sizeof ackBytes};
  }
  // The flag is checked only between reads, so a thread blocked in recvmmsg needs the socket shut
  // down to see it.
  while (!stop.load(std::memory_order_relaxed)) {
    // The headers are rebuilt each pass because recvmmsg overwrites msg_namelen and msg_len.
    for (int i = 0; i < kBatch; ++i) {
      in[i] = {};
      in[i].msg_hdr.msg_name = &from[i];
      in[i].msg_hdr.msg_namelen = sizeof from[i];
      in[i].msg_hdr.msg_iov = &inIov[i];
      in[i].msg_hdr.msg_iovlen = 1;
    }
    const int n = ::recvmmsg(fd, in, kBatch, MSG_WAITFORONE, nullptr);
    if (n <= 0) continue;
    for (int i = 0; i < n; ++i) {
      out[i] = {};
      // Each acknowledgement goes to the address its datagram came from, which is the sender's
      // socket.
      out[i].msg_hdr.msg_name = &from[i];
      out[i].msg_hdr.msg_namelen = sizeof from[i];
      out[i].msg_hdr.msg_iov = &outIov[i];
      out[i].msg_hdr.msg_iovlen = 1;
    }
    sendAll(fd, out, n);
  }
}

}  // namespace

Figures runPlainUdpFloor(std::size_t size, std::size_t count, std::size_t window) {
  sockaddr_in senderAddr, receiverAddr;
  const int sender = openLoopbackSocket(senderAddr);
  const int receiver = openLoopbackSocket(receiverAddr);

  // One message's datagrams: 800-byte fragments behind their 18-byte headers.
  const std::size_t fragments = (size + net::kFragmentDataBytes - 1) / net::kFragmentDataBytes;
  std::vector<std::vector<std::uint8_t>> wires(fragments);
  std::vector<mmsghdr> message(fragments);
  std::vector<iovec> messageIov(fragments);
  for (std::size_t i = 0; i < fragments; ++i) {
    // The last fragment takes the remainder: with 800 data bytes, a size of 2000 gives 800, 800
    // and 400. Each datagram is filled with its index.
    const std::size_t len = std::min(net::kFragmentDataBytes, size - i * net::kFragmentDataBytes);
    wires[i].assign(net::kFragmentHeaderBytes + len, std::uint8_t(i));
    messageIov[i] = {wires[i].data(), wires[i].size()};
  }

  std::atomic<bool> stop{false};
  std::thread receiving([&] { receiveAndAcknowledge(receiver, stop); });

  // Acknowledgements are only counted, so their bytes are never read.
  std::uint8_t ackBuffers[kBatch][64];
  mmsghdr acks[kBatch];
  iovec ackIov[kBatch];
  for (int i = 0; i < kBatch; ++i) ackIov[i] = {ackBuffers[i], sizeof ackBuffers[i]};

  // For example, a count of 1000 adds 200 warm-up messages, so 1200 are sent.
  const std::size_t warmUp = count / 5;
  const std::size_t total = warmUp + count;
  std::size_t sent = 0, acknowledged = 0, lost = 0;
  auto start = SteadyClock::now();
  double cpuStart = cpuSeconds();
  bool measuring = warmUp == 0;
  while (acknowledged + lost < total * fragments) {
    // Outstanding messages are those sent minus the fully settled ones: with 3 fragments, 7
    // settled datagrams count as 2 messages.
    while (sent < total && sent - (acknowledged + lost) / fragments < window) {
      for (std::size_t i = 0; i < fragments; ++i) {
        // sendmmsg writes msg_len into each header, so they are reset before every message.
        message[i] = {};
        message[i].msg_hdr.msg_name = &receiverAddr;
        message[i].msg_hdr.msg_namelen = sizeof receiverAddr;
        message[i].msg_hdr.msg_iov = &messageIov[i];
        message[i].msg_hdr.msg_iovlen = 1;
      }
      sendAll(sender, message.data(), int(fragments));
      ++sent;
    }
    for (int i = 0; i < kBatch; ++i) {
      acks[i] = {};
      acks[i].msg_hdr.msg_iov = &ackIov[i];
      acks[i].msg_hdr.msg_iovlen = 1;
    }
    const int n = ::recvmmsg(sender, acks, kBatch, MSG_WAITFORONE, nullptr);
    if (n > 0) {
      acknowledged += std::size_t(n);
    } else {
      // Nothing for a second: whatever is outstanding is not coming.
      lost = sent * fragments - acknowledged;
    }
    // Once the warm-up messages are settled, the timers start again.
    if (!measuring && (acknowledged + lost) / fragments >= warmUp) {
      measuring = true;
      start = SteadyClock::now();
      cpuStart = cpuSeconds();
    }
  }
  Figures f;
  f.seconds = std::chrono::duration<double>(SteadyClock::now() - start).count();
  f.cpuSeconds = cpuSeconds() - cpuStart;
  // The full count is reported even when datagrams were lost.
  f.delivered = count;
  if (lost) std::printf("  (floor: %zu datagrams lost)\n", lost);

  stop = true;
  // Wakes the receiving thread out of its read.
  ::shutdown(receiver, SHUT_RD);
  receiving.join();
  ::close(sender);
  ::close(receiver);
  return f;
}

}  // namespace bench
