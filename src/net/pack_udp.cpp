#include "net/pack_udp.h"

#include <cstring>

namespace net {

namespace {
// The endpoint whose batch the current thread is reading, if any: its output goes into that
// batch instead of straight out.
thread_local const void* tBatching = nullptr;
}  // namespace

PackUdp::PackUdp(const base::Clock& clock, PackEngineLimits limits)
    : clock_(clock),
      inBuffers_(std::make_unique<std::uint8_t[]>(kBatch * kMaxDatagramBytes)),
      outBytes_(std::make_unique<std::uint8_t[]>(kBatch * kBatchedOutputBytes)),
      engine_(limits) {
  for (int i = 0; i < kBatch; ++i) {
    inSlots_[i].data = inBuffers_.get() + std::size_t(i) * kMaxDatagramBytes;
    inSlots_[i].capacity = kMaxDatagramBytes;
  }
  engine_.setOutput([this](std::uint32_t ip, std::uint16_t port, const std::uint8_t* data,
                           std::size_t len) { transmit(ip, port, data, len); });
  engine_.setOnData(
      [this](std::uint32_t ip, std::uint16_t port, const std::uint8_t* data, std::size_t len) {
        if (onData_) onData_(ip, port, data, len);
      });
  socket_.setOnReadOnRecvThread([this](UdpSocket& s) { readDatagrams(s); });
  socket_.setMinRecvBufBytes(kMinRecvBufBytes);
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
  if (tBatching == this && len <= kBatchedOutputBytes) {
    if (outCount_ == kBatch) flushOutput();
    std::uint8_t* copy = outBytes_.get() + std::size_t(outCount_) * kBatchedOutputBytes;
    std::memcpy(copy, data, len);
    outItems_[outCount_++] = OutgoingDatagram{copy, len, ip, port};
    return;
  }
  try {
    socket_.sendTo(data, len, port, ip);
  } catch (...) {
    // Swallowed like every send error of this layer.
  }
}

void PackUdp::flushOutput() {
  const int n = outCount_;
  outCount_ = 0;
  try {
    socket_.sendBatch(outItems_, n);
  } catch (...) {
    // Swallowed like every send error of this layer.
  }
}

void PackUdp::readDatagrams(UdpSocket& socket) {
  // Everything already waiting is read before the thread waits again, a bounded number of
  // batches at a time so that stopping is still noticed under a flood.
  constexpr int kBatchesPerWake = 16;
  tBatching = this;
  for (int round = 0; round < kBatchesPerWake; ++round) {
    int n = 0;
    try {
      n = socket.recvBatch(inSlots_, kBatch);
    } catch (...) {
      n = 0;
    }
    const base::TickMs now = clock_.now();
    for (int i = 0; i < n; ++i)
      if (inSlots_[i].len > 0)
        engine_.input(inSlots_[i].peer.ip, inSlots_[i].peer.port, inSlots_[i].data, inSlots_[i].len,
                      now);
    flushOutput();
    if (n < kBatch) break;
  }
  tBatching = nullptr;
}

}  // namespace net
