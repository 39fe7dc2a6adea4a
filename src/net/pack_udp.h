#pragma once
// The reliable datagram endpoint: a PackEngine in a thin threaded shell that owns the UDP
// socket. The socket's receive thread reads each datagram into a pooled 2048-byte block and
// feeds the engine; the owner sends from its own thread and calls tick(now) every 500 ms.
// Nothing here waits for time to pass.

#include <cstddef>
#include <cstdint>
#include <memory>

#include "base/clock.h"
#include "net/block_memory_mng.h"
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
  void readDatagram(UdpSocket& socket);
  void transmit(std::uint32_t ip, std::uint16_t port, const std::uint8_t* data, std::size_t len);

  const base::Clock& clock_;
  BlockMemoryMng pool_{kMaxDatagramBytes};
  PackEngine engine_;
  UdpSocket socket_;
  DatagramFn onData_;
  std::uint16_t localPort_ = 0;
  bool active_ = false;
};

}  // namespace net
