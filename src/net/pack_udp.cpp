#include "net/pack_udp.h"

namespace net {

PackUdp::PackUdp(const base::Clock& clock, PackEngineLimits limits)
    : clock_(clock), engine_(limits) {
  engine_.setOutput([this](std::uint32_t ip, std::uint16_t port, const std::uint8_t* data,
                           std::size_t len) { transmit(ip, port, data, len); });
  engine_.setOnData(
      [this](std::uint32_t ip, std::uint16_t port, const std::uint8_t* data, std::size_t len) {
        if (onData_) onData_(ip, port, data, len);
      });
  socket_.setOnReadOnRecvThread([this](UdpSocket& s) { readDatagram(s); });
}

PackUdp::~PackUdp() {
  setActive(false);
}

void PackUdp::setOnDataOnRecvThread(DatagramFn handler) {
  onData_ = std::move(handler);
}

void PackUdp::setProxy(const ProxyInfo& proxy) {
  socket_.setProxy(proxy);
}

void PackUdp::setActive(bool active) {
  if (active == active_) return;
  if (active) {
    socket_.setPort(localPort_);
    socket_.setActive(true);
  } else {
    // The receive thread is gone once this returns, so the engine's receive-side state
    // can be cleared without it.
    socket_.setActive(false);
    engine_.reset();
  }
  active_ = active;
}

std::uint16_t PackUdp::boundPort() const {
  return active_ ? socket_.port() : 0;
}

void PackUdp::sendData(std::uint32_t ip, std::uint16_t port, const std::uint8_t* data,
                       std::size_t len, bool reliable) {
  try {
    engine_.send(ip, port, data, len, reliable, clock_.now());
  } catch (...) {
    // The caller never learns of send failures.
  }
}

void PackUdp::tick(base::TickMs now) {
  if (active_) engine_.tick(now);
}

void PackUdp::transmit(std::uint32_t ip, std::uint16_t port, const std::uint8_t* data,
                       std::size_t len) {
  if (!socket_.active()) return;
  try {
    socket_.sendTo(data, len, port, ip);
  } catch (...) {
    // Swallowed like every send error of this layer.
  }
}

void PackUdp::readDatagram(UdpSocket& socket) {
  std::uint8_t* block = pool_.getBlock(kMaxDatagramBytes);
  if (!block) return;
  try {
    PeerAddr peer;
    int n = socket.recvFrom(block, kMaxDatagramBytes, peer);
    if (n > 0) engine_.input(peer.ip, peer.port, block, std::size_t(n), clock_.now());
  } catch (...) {
    pool_.releaseBlock(block);
    throw;
  }
  pool_.releaseBlock(block);
}

}  // namespace net
