#pragma once
// One IPv4 UDP socket with its receive thread, optionally sending and receiving through a
// SOCKS5 proxy's UDP relay (see socks5.h). The receive thread waits with poll() on the
// socket and an eventfd that stopping writes to, and calls the read handler once per
// readable datagram; the handler reads it with recvFrom(). An owner that takes datagrams in
// batches instead has the thread wait in the batched read itself (no poll between batches)
// whenever there is no relay and no wait limit; stopping then shuts the socket's receiving
// side down, which ends that wait. That thread runs as a batch thread: a datagram's arrival
// wakes it without taking the core from the thread that sent it.

#include <netinet/in.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "net/socks5.h"

namespace net {

// Set-up failures of the socket (and receive errors no handler swallowed).
class UdpException : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The sender of a datagram: IPv4 in network byte order, port in host order.
struct PeerAddr {
  std::uint32_t ip = 0;
  std::uint16_t port = 0;
};

enum class SocketErrorKind { Opening = 0, Sending = 1, Receiving = 2 };

// One slot of a batched read: the caller's buffer; the read fills len (0 for a datagram
// that was discarded) and peer.
struct ReceivedDatagram {
  std::uint8_t* data = nullptr;
  std::size_t capacity = 0;
  std::size_t len = 0;
  PeerAddr peer;
};

// One datagram of a batched send: ip in network order, port in host order.
struct OutgoingDatagram {
  const std::uint8_t* data = nullptr;
  std::size_t len = 0;
  std::uint32_t ip = 0;
  std::uint16_t port = 0;
};

class UdpSocket {
 public:
  // Called on the receive thread when a datagram can be read.
  using ReadHandlerOnRecvThread = std::function<void(UdpSocket&)>;
  // Called on the receive thread with the number of slots a batched read filled (at least
  // one; a slot of length 0 holds nothing).
  using BatchHandlerOnRecvThread = std::function<void(UdpSocket&, int filled)>;
  // Called on the receive thread when timeoutMs passes without a datagram.
  using TimeoutHandlerOnRecvThread = std::function<void(UdpSocket&)>;
  // Setting errorCode to 0 suppresses the exception that would follow. Receiving errors
  // arrive on the receive thread, the others on the caller's.
  using ErrorHandler = std::function<void(SocketErrorKind kind, int& errorCode)>;

  static constexpr int kDefaultBufSize = 8192;

  UdpSocket();
  ~UdpSocket();
  UdpSocket(const UdpSocket&) = delete;
  UdpSocket& operator=(const UdpSocket&) = delete;

  void setOnReadOnRecvThread(ReadHandlerOnRecvThread handler);
  void setOnTimeoutOnRecvThread(TimeoutHandlerOnRecvThread handler);
  // Only while inactive. Batches are read into `slots` (which must outlive the socket's
  // activity) and handed over; this replaces the read handler.
  void setOnBatchOnRecvThread(ReceivedDatagram* slots, int count, BatchHandlerOnRecvThread handler);
  void setOnError(ErrorHandler handler);

  // Only while inactive. 0 = any; after activation port() is the port actually bound.
  void setPort(std::uint16_t port);
  std::uint16_t port() const { return port_; }
  // Only while inactive. The local address to bind (network order); 0 = every interface.
  // A server binds loopback unless told otherwise.
  void setBindAddress(std::uint32_t ipNetworkOrder) { bindIP_ = ipNetworkOrder; }
  std::uint32_t bindAddress() const { return bindIP_; }
  void setProxy(const ProxyInfo& proxy);
  const ProxyInfo& proxy() const { return proxy_; }
  void setBroadcast(bool broadcast);
  // Receive thread wait limit; -1 waits without limit.
  void setTimeoutMs(int timeoutMs);

  // Only while inactive. At activation the receive buffer is made at least this large, as
  // far as the system lets an ordinary user (net.core.rmem_max); a larger system default
  // stays. 0 leaves the system's default alone.
  void setMinRecvBufBytes(int bytes) { minRecvBufBytes_ = bytes; }
  void setRecvBufSize(int bytes);
  void setSendBufSize(int bytes);
  int recvBufSize() const { return recvBufSize_; }
  int sendBufSize() const { return sendBufSize_; }

  // Opens (bind, relay set-up, receive thread) or closes. Throws UdpException on set-up
  // failure; the relay's failures are std::runtime_error with the proxy's texts.
  void setActive(bool active);
  bool active() const { return active_; }

  // Reads one datagram of at most `size` bytes; returns its length and records its sender
  // in `peer`. Returns 0 for would-block and connection-reset, for a datagram longer than
  // `size` (discarded), and through the relay for anything but a whole datagram from the
  // relay itself naming an IPv4 sender. Other errors go to the error handler and then throw.
  int recvFrom(std::uint8_t* buf, std::size_t size, PeerAddr& peer);
  // Reads up to `count` datagrams that are already waiting, in one call where the system
  // allows (never waits); returns how many slots were filled. Errors as recvFrom.
  int recvBatch(ReceivedDatagram* slots, int count);
  // Sends `count` datagrams in one call where the system allows; errors as sendTo, except
  // that a datagram to 255.255.255.255 is skipped.
  void sendBatch(const OutgoingDatagram* items, int count);

  // The sender of the last datagram read.
  PeerAddr peerAddr() const { return peerAddr_; }

  // Sends to `ip` (network order) and `port` (host order). Throws UdpException for
  // 255.255.255.255; other send errors go to the error handler and return false.
  bool sendTo(const std::uint8_t* data, std::size_t len, std::uint16_t port, std::uint32_t ip);

  // The relay's UDP address while the proxy is in use (network order).
  sockaddr_in relayAddr() const { return relayAddr_; }

 private:
  int receiveFailed(int code);
  void open();
  void close();
  void setUpRelay();
  int recvRelayed(std::uint8_t* buf, std::size_t size, PeerAddr& peer);
  void applyBufSize(int option, int bytes, const char* format);
  void enlargeRecvBuf();
  void receiveLoop();
  void receiveBatchesLoop();
  int readBatch(ReceivedDatagram* slots, int count, int flags);
  void raiseOpenError(int code, bool closeFirst);

  int fd_ = -1;
  int proxyFd_ = -1;
  int stopFd_ = -1;
  std::uint16_t port_ = 0;
  std::uint32_t bindIP_ = 0;
  int sendBufSize_ = kDefaultBufSize;
  int recvBufSize_ = kDefaultBufSize;
  int minRecvBufBytes_ = 0;
  int timeoutMs_ = -1;
  bool broadcast_ = false;
  bool active_ = false;
  ProxyInfo proxy_;
  sockaddr_in relayAddr_{};
  std::vector<std::uint8_t> relayBuf_;  // receive thread: a relayed datagram with its header
  PeerAddr peerAddr_;
  std::atomic<bool> stopping_{false};
  std::thread recvThread_;

  ReadHandlerOnRecvThread onRead_;
  BatchHandlerOnRecvThread onBatch_;
  ReceivedDatagram* batchSlots_ = nullptr;
  int batchCount_ = 0;
  TimeoutHandlerOnRecvThread onTimeout_;
  ErrorHandler onError_;
};

}  // namespace net
