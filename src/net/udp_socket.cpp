#include "net/udp_socket.h"

#include <arpa/inet.h>
#include <poll.h>
#include <sched.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/byte_order.h"

namespace net {
namespace {

std::string withCode(const char* format, int code) {
  char text[256];
  std::snprintf(text, sizeof text, format, code);
  return text;
}

void closeFd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

}  // namespace

UdpSocket::UdpSocket() = default;

UdpSocket::~UdpSocket() {
  setActive(false);
  closeFd(proxyFd_);
}

void UdpSocket::setOnReadOnRecvThread(ReadHandlerOnRecvThread h) {
  onRead_ = std::move(h);
}
void UdpSocket::setOnBatchOnRecvThread(ReceivedDatagram* slots, int count,
                                       BatchHandlerOnRecvThread h) {
  if (active_) return;
  batchSlots_ = slots;
  batchCount_ = count;
  onBatch_ = std::move(h);
}
void UdpSocket::setOnTimeoutOnRecvThread(TimeoutHandlerOnRecvThread h) {
  onTimeout_ = std::move(h);
}
void UdpSocket::setOnError(ErrorHandler h) {
  onError_ = std::move(h);
}
void UdpSocket::setPort(std::uint16_t port) {
  if (!active_) port_ = port;
}
void UdpSocket::setProxy(const ProxyInfo& proxy) {
  proxy_ = proxy;
}
void UdpSocket::setBroadcast(bool broadcast) {
  broadcast_ = broadcast;
}
void UdpSocket::setTimeoutMs(int timeoutMs) {
  timeoutMs_ = timeoutMs;
}

void UdpSocket::applyBufSize(int option, int bytes, const char* format) {
  if (fd_ >= 0 && ::setsockopt(fd_, SOL_SOCKET, option, &bytes, sizeof bytes) != 0)
    throw UdpException(withCode(format, errno));
}

void UdpSocket::enlargeRecvBuf() {
  // The system reports twice the size asked for (the other half is its bookkeeping).
  int current = 0;
  socklen_t len = sizeof current;
  if (minRecvBufBytes_ <= 0 || ::getsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &current, &len) != 0 ||
      current / 2 >= minRecvBufBytes_)
    return;
  // Best effort: a smaller buffer only loses more datagrams in a burst, which are resent.
  ::setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &minRecvBufBytes_, sizeof minRecvBufBytes_);
}

void UdpSocket::setRecvBufSize(int bytes) {
  if (bytes == recvBufSize_) return;
  applyBufSize(SO_RCVBUF, bytes, "设置接收缓冲区出错。错误码是%d");
  recvBufSize_ = bytes;
}

void UdpSocket::setSendBufSize(int bytes) {
  if (bytes == sendBufSize_) return;
  applyBufSize(SO_SNDBUF, bytes, "设置发送缓冲区错误。错误码是%d");
  sendBufSize_ = bytes;
}

void UdpSocket::setActive(bool active) {
  if (active == active_) return;
  if (active)
    open();
  else
    close();
}

void UdpSocket::raiseOpenError(int code, bool closeFirst) {
  if (closeFirst) closeFd(fd_);
  if (onError_) onError_(SocketErrorKind::Opening, code);
  if (code != 0) throw UdpException(withCode("初始化套接字发生错误，错误码是%d", code));
}

void UdpSocket::open() {
  fd_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd_ < 0) return raiseOpenError(errno, false);
  int one = 1, broadcast = broadcast_ ? 1 : 0;
  // Address reuse only for a port asked for by number. Linux lets sockets that all have it
  // share an address and port, and its choice of a free port for port 0 skips only ports
  // held without it: with it, a socket asking for any port may get one another socket of
  // this host already holds, and then only one of the two receives what is sent there
  // (many windows on one address lose answers that way).
  if (port_ != 0) ::setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  ::setsockopt(fd_, SOL_SOCKET, SO_BROADCAST, &broadcast, sizeof broadcast);
  sockaddr_in local{};
  local.sin_family = AF_INET;
  local.sin_addr.s_addr = bindIP_;
  local.sin_port = htons(port_);
  if (::bind(fd_, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0)
    return raiseOpenError(errno, true);
  socklen_t sz = sizeof local;
  ::getsockname(fd_, reinterpret_cast<sockaddr*>(&local), &sz);
  port_ = ntohs(local.sin_port);

  if (proxy_.enabled) {
    try {
      setUpRelay();
    } catch (...) {
      closeFd(fd_);
      throw;
    }
  }

  enlargeRecvBuf();
  active_ = true;
  try {
    // The stored sizes start as 8192 without being applied: the system's defaults (far
    // larger here) stay in force unless the owner asked for other sizes.
    if (recvBufSize_ != kDefaultBufSize)
      applyBufSize(SO_RCVBUF, recvBufSize_, "设置接收缓冲区出错。错误码是%d");
    if (sendBufSize_ != kDefaultBufSize)
      applyBufSize(SO_SNDBUF, sendBufSize_, "设置发送缓冲区错误。错误码是%d");
    stopFd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (stopFd_ < 0) throw UdpException(withCode("创建套接字事件句柄出错。错误码是%d", errno));
    stopping_ = false;
    recvThread_ = std::thread([this] { receiveLoop(); });
  } catch (...) {
    close();
    throw UdpException("建立监听线程发生错误!");
  }
}

void UdpSocket::close() {
  if (recvThread_.joinable()) {
    stopping_ = true;
    std::uint64_t one = 1;
    [[maybe_unused]] ssize_t n = ::write(stopFd_, &one, sizeof one);
    // Ends a wait inside a batched read (the call reports "not connected" for an
    // unconnected datagram socket, and still wakes the reader).
    ::shutdown(fd_, SHUT_RD);
    recvThread_.join();
  }
  closeFd(stopFd_);
  closeFd(fd_);
  closeFd(proxyFd_);
  active_ = false;
}

void UdpSocket::receiveBatchesLoop() {
  // Each datagram that lands while this thread waits wakes it, and an ordinary thread woken
  // that way takes the core from the thread producing the datagrams: a batch of 32
  // acknowledgements sent by a peer on the same core then costs 32 round trips through the
  // scheduler, each reading one datagram. As a batch thread it runs once the producer's
  // turn ends (at once on an idle core) and takes the whole batch in one read. Best effort:
  // without it the thread only reads smaller batches.
  sched_param normal{};
  ::sched_setscheduler(0, SCHED_BATCH, &normal);
  while (!stopping_) {
    try {
      const int n = readBatch(batchSlots_, batchCount_, MSG_WAITFORONE);
      if (stopping_) break;
      if (n > 0) onBatch_(*this, n);
    } catch (...) {
      // A datagram that fails to be read or handled is lost; the thread goes on.
    }
  }
}

void UdpSocket::receiveLoop() {
  const bool relayed = proxy_.enabled && proxyFd_ >= 0;
  if (onBatch_ && !relayed && timeoutMs_ < 0) return receiveBatchesLoop();
  pollfd fds[2] = {{fd_, POLLIN, 0}, {stopFd_, POLLIN, 0}};
  while (!stopping_) {
    fds[0].revents = fds[1].revents = 0;
    int r = ::poll(fds, 2, timeoutMs_ < 0 ? -1 : timeoutMs_);
    if (stopping_) break;
    if (r < 0) continue;  // EINTR
    try {
      if (r == 0) {
        if (onTimeout_) onTimeout_(*this);
      } else if (fds[0].revents & (POLLIN | POLLERR)) {
        if (onBatch_) {
          const int n = recvBatch(batchSlots_, batchCount_);
          if (n > 0) onBatch_(*this, n);
        } else if (onRead_) {
          onRead_(*this);
        } else {
          std::uint8_t discard[1];
          PeerAddr peer;
          recvFrom(discard, sizeof discard, peer);
        }
      }
    } catch (...) {
      // A datagram that fails to be read or handled is lost; the thread goes on.
    }
  }
}

int UdpSocket::recvFrom(std::uint8_t* buf, std::size_t size, PeerAddr& peer) {
  const bool relayed = proxy_.enabled && proxyFd_ >= 0;
  if (relayed) return recvRelayed(buf, size, peer);
  sockaddr_in from{};
  iovec iov{buf, size};
  msghdr msg{};
  msg.msg_name = &from;
  msg.msg_namelen = sizeof from;
  msg.msg_iov = &iov;
  msg.msg_iovlen = 1;
  const ssize_t n = ::recvmsg(fd_, &msg, MSG_DONTWAIT);
  if (n < 0) {
    return receiveFailed(errno);
  }
  if (msg.msg_flags & MSG_TRUNC) return 0;  // longer than the buffer: discarded
  peer.ip = from.sin_addr.s_addr;
  peer.port = ntohs(from.sin_port);
  peerAddr_ = peer;
  return int(n);
}

// What a failed receive means: nothing waiting (or a peer's ICMP noise) reads as no
// datagram; anything else is reported and, unless the handler cleared it, thrown.
int UdpSocket::receiveFailed(int code) {
  if (code == EAGAIN || code == EWOULDBLOCK || code == ECONNREFUSED || code == ECONNRESET ||
      code == EINTR)
    return 0;
  if (onError_) onError_(SocketErrorKind::Receiving, code);
  if (code == 0) return 0;
  throw UdpException(withCode("接收数据出错。错误码是%d", code));
}

int UdpSocket::recvBatch(ReceivedDatagram* slots, int count) {
  return readBatch(slots, count, MSG_DONTWAIT);
}

int UdpSocket::readBatch(ReceivedDatagram* slots, int count, int flags) {
  constexpr int kMaxBatch = 64;
  count = std::min(count, kMaxBatch);
  if (count <= 0) return 0;
  if (proxy_.enabled && proxyFd_ >= 0) {
    // Through the relay each datagram has a header of its own to check: one at a time.
    int n = 0;
    for (; n < count; ++n) {
      const int len = recvFrom(slots[n].data, slots[n].capacity, slots[n].peer);
      if (len <= 0) break;
      slots[n].len = std::size_t(len);
    }
    return n;
  }
  mmsghdr msgs[kMaxBatch];
  iovec iov[kMaxBatch];
  sockaddr_in from[kMaxBatch];
  for (int i = 0; i < count; ++i) {
    iov[i] = {slots[i].data, slots[i].capacity};
    msgs[i] = {};
    msgs[i].msg_hdr.msg_name = &from[i];
    msgs[i].msg_hdr.msg_namelen = sizeof from[i];
    msgs[i].msg_hdr.msg_iov = &iov[i];
    msgs[i].msg_hdr.msg_iovlen = 1;
  }
  const int n = ::recvmmsg(fd_, msgs, unsigned(count), flags, nullptr);
  if (n < 0) {
    return receiveFailed(errno);
  }
  for (int i = 0; i < n; ++i) {
    // Longer than the buffer: discarded.
    slots[i].len = (msgs[i].msg_hdr.msg_flags & MSG_TRUNC) ? 0 : msgs[i].msg_len;
    slots[i].peer.ip = from[i].sin_addr.s_addr;
    slots[i].peer.port = ntohs(from[i].sin_port);
  }
  if (n > 0) peerAddr_ = slots[n - 1].peer;
  return n;
}

void UdpSocket::sendBatch(const OutgoingDatagram* items, int count) {
  constexpr int kMaxBatch = 64;
  if (proxy_.enabled && proxyFd_ >= 0) {
    for (int i = 0; i < count; ++i)
      if (items[i].ip != INADDR_NONE)
        sendTo(items[i].data, items[i].len, items[i].port, items[i].ip);
    return;
  }
  if (fd_ < 0) return;
  while (count > 0) {
    const int n = std::min(count, kMaxBatch);
    mmsghdr msgs[kMaxBatch];
    iovec iov[kMaxBatch];
    sockaddr_in to[kMaxBatch];
    int used = 0;
    for (int i = 0; i < n; ++i) {
      if (items[i].ip == INADDR_NONE) continue;
      iov[used] = {const_cast<std::uint8_t*>(items[i].data), items[i].len};
      to[used] = {};
      to[used].sin_family = AF_INET;
      to[used].sin_addr.s_addr = items[i].ip;
      to[used].sin_port = htons(items[i].port);
      msgs[used] = {};
      msgs[used].msg_hdr.msg_name = &to[used];
      msgs[used].msg_hdr.msg_namelen = sizeof to[used];
      msgs[used].msg_hdr.msg_iov = &iov[used];
      msgs[used].msg_hdr.msg_iovlen = 1;
      ++used;
    }
    for (int sent = 0; sent < used;) {
      const int r = ::sendmmsg(fd_, msgs + sent, unsigned(used - sent), MSG_NOSIGNAL);
      if (r > 0) {
        sent += r;
        continue;
      }
      int code = errno;
      if (code == EINTR) continue;
      if (code != EAGAIN && code != EWOULDBLOCK && onError_)
        onError_(SocketErrorKind::Sending, code);
      ++sent;  // that one is lost, like any datagram; the rest still go
    }
    items += n;
    count -= n;
  }
}

int UdpSocket::recvRelayed(std::uint8_t* buf, std::size_t size, PeerAddr& peer) {
  if (relayBuf_.size() < size + socks5::kMaxRelayHeaderBytes)
    relayBuf_.resize(size + socks5::kMaxRelayHeaderBytes);
  sockaddr_in from{};
  socklen_t fromLen = sizeof from;
  const ssize_t n = ::recvfrom(fd_, relayBuf_.data(), relayBuf_.size(), MSG_DONTWAIT | MSG_TRUNC,
                               reinterpret_cast<sockaddr*>(&from), &fromLen);
  if (n < 0) {
    int code = errno;
    if (code == EAGAIN || code == EWOULDBLOCK || code == ECONNREFUSED || code == ECONNRESET ||
        code == EINTR)
      return 0;
    if (onError_) onError_(SocketErrorKind::Receiving, code);
    if (code == 0) return 0;
    throw std::runtime_error(withCode("接收数据错误!错误号是%d", code));
  }
  // Only whole datagrams from the relay itself carry a datagram for us; pieces of a
  // fragmented one are refused, as is a sender named other than by an IPv4 address.
  socks5::RelayedSender sender;
  if (std::size_t(n) > relayBuf_.size() || from.sin_addr.s_addr != relayAddr_.sin_addr.s_addr ||
      from.sin_port != relayAddr_.sin_port ||
      !socks5::readRelayHeader(relayBuf_.data(), std::size_t(n), sender))
    return 0;
  const std::size_t len = std::size_t(n) - sender.headerBytes;
  if (len > size) return 0;  // longer than the buffer: discarded
  std::memcpy(buf, relayBuf_.data() + sender.headerBytes, len);
  peer.ip = sender.ip;
  peer.port = sender.port;
  peerAddr_ = peer;
  return int(len);
}

bool UdpSocket::sendTo(const std::uint8_t* data, std::size_t len, std::uint16_t port,
                       std::uint32_t ip) {
  if (ip == INADDR_NONE) throw UdpException("无效的远程主机地址!");
  if (fd_ < 0) return false;
  ssize_t n;
  if (proxy_.enabled && proxyFd_ >= 0) {
    std::uint8_t header[socks5::kIPv4HeaderBytes] = {0, 0, 0, 1};
    std::memcpy(header + 4, &ip, 4);
    base::storeBe16(header + 8, port);
    iovec iov[2] = {{header, sizeof header}, {const_cast<std::uint8_t*>(data), len}};
    msghdr msg{};
    sockaddr_in to = relayAddr_;
    msg.msg_name = &to;
    msg.msg_namelen = sizeof to;
    msg.msg_iov = iov;
    msg.msg_iovlen = 2;
    n = ::sendmsg(fd_, &msg, MSG_NOSIGNAL);
    if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)
      throw std::runtime_error(withCode("发送数据错误!错误号是%d", errno));
    return n >= 0;
  }
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_addr.s_addr = ip;
  to.sin_port = htons(port);
  n = ::sendto(fd_, data, len, MSG_NOSIGNAL, reinterpret_cast<sockaddr*>(&to), sizeof to);
  if (n >= 0) return true;
  int code = errno;
  if (code != EAGAIN && code != EWOULDBLOCK && onError_) onError_(SocketErrorKind::Sending, code);
  return false;
}

void UdpSocket::setUpRelay() {
  // The UDP socket's own address as the system reports it (0.0.0.0 when bound to any).
  sockaddr_in local{};
  socklen_t sz = sizeof local;
  ::getsockname(fd_, reinterpret_cast<sockaddr*>(&local), &sz);
  relayAddr_ = socks5::associate(proxyFd_, proxy_, local.sin_addr.s_addr, port_);
}

}  // namespace net
