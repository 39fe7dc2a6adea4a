#pragma once
// The reliable datagram endpoint: a PackEngine in a thin threaded shell that owns the UDP
// socket. The receive thread waits in a batched read of up to 32 datagrams of 2048 bytes
// each, which returns what is waiting once there is anything; it feeds them to the engine
// one by one and sends the acknowledgements they drew in one call before it reads again.
// The owner sends from its own thread, the fragments of one message in one call, and calls
// tick(now) every 500 ms. Nothing here waits for time to pass.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>

#include "base/clock.h"
#include "net/pack_engine.h"
#include "net/udp_socket.h"

namespace net {

class PackUdp {
 public:
  // `clock` stamps sends and received fragments; it must outlive the endpoint.
  explicit PackUdp(const base::Clock& clock = base::SystemClock::instance(),
                   PackEngineLimits limits = {});
  ~PackUdp();
  PackUdp(const PackUdp&) = delete;
  PackUdp& operator=(const PackUdp&) = delete;

  // Complete messages and raw datagrams, called on the receive thread: copy and return.
  // Set it before activating.
  void setOnDataOnRecvThread(DatagramFn handler);

  // Port to bind at the next activation (0 = any).
  void setLocalPort(std::uint16_t port) { localPort_ = port; }
  std::uint16_t localPort() const { return localPort_; }
  // Local address to bind at the next activation (network order; 0 = every interface).
  void setBindAddress(std::uint32_t ipNetworkOrder) { socket_.setBindAddress(ipNetworkOrder); }
  void setProxy(const ProxyInfo& proxy);

  // True binds and starts the receive thread (throws on set-up failure); false stops it,
  // forgets every pending fragment, partial message and remembered key and restarts the
  // counters.
  void setActive(bool active);
  bool active() const { return active_; }
  // The port actually bound while active.
  std::uint16_t boundPort() const;

  // ip in network byte order, port in host order. Failures never reach the caller.
  void sendData(std::uint32_t ip, std::uint16_t port, const std::uint8_t* data, std::size_t len,
                bool reliable);

  // The owner's 500 ms step (resends and clean-up).
  void tick(base::TickMs now);

  PackEngine& engine() { return engine_; }
  const PackEngine& engine() const { return engine_; }

 private:
  static constexpr int kBatch = 32;
  // The system's default receive buffer (about 200 KB) holds about a hundred fragments: one
  // 64 KB message is 82 of them, and a receive thread that the scheduler keeps waiting for a
  // few milliseconds, or a stranger's flood, overflows it and costs each lost fragment a
  // resend 700 ms later. A few megabytes ride out such gaps; the memory is taken only while
  // datagrams wait.
  static constexpr int kMinRecvBufBytes = 4 << 20;
  static constexpr int kFragmentsPerMessage =
      int((kMaxMessageBytes + kFragmentDataBytes - 1) / kFragmentDataBytes);

  // Datagrams collected while one batch of work runs and sent together in one call. Each is
  // copied: a fragment's pending block may be released by an early acknowledgement before
  // the batch leaves.
  class OutputBatch {
   public:
    OutputBatch(int slots, std::size_t slotBytes);
    // False when the datagram is too long for a slot (it must go on its own).
    bool fits(std::size_t len) const { return len <= slotBytes_; }
    bool full() const { return count_ == slots_; }
    void add(std::uint32_t ip, std::uint16_t port, const std::uint8_t* data, std::size_t len);
    void flushTo(UdpSocket& socket);

   private:
    int slots_;
    std::size_t slotBytes_;
    std::unique_ptr<std::uint8_t[]> bytes_;
    std::unique_ptr<OutgoingDatagram[]> items_;
    int count_ = 0;
  };

  // One batch read by the socket's receive thread: fed to the engine, and the
  // acknowledgements it drew sent in one call.
  void takeBatch(UdpSocket& socket, int filled);
  void transmit(std::uint32_t ip, std::uint16_t port, const std::uint8_t* data, std::size_t len);

  const base::Clock& clock_;
  // Receive thread only: the batch being read and the acknowledgements it drew.
  std::unique_ptr<std::uint8_t[]> inBuffers_;
  ReceivedDatagram inSlots_[kBatch];
  OutputBatch acks_;
  // The fragments of one message, sent in one call; sendData may be called from the
  // receive thread's data handler too, hence the lock (taken before the engine's send lock).
  std::mutex sendBatchLock_;
  OutputBatch fragments_;
  PackEngine engine_;
  UdpSocket socket_;
  DatagramFn onData_;
  std::uint16_t localPort_ = 0;
  bool active_ = false;
};

}  // namespace net
