/*
 * Sends and receives through a PackEngine over a UdpSocket, grouping outgoing datagrams so that
 * many leave in one socket call. All engine output reaches transmit, which copies a datagram into
 * an OutputBatch when the current thread has opened a CollectInto scope for this endpoint, and
 * otherwise sends it at once. sendData opens a scope over fragments_ under sendBatchLock_ and
 * flushes it after the engine's send. takeBatch, on the receive thread, opens a scope over acks_
 * and flushes the acknowledgements the inbound batch drew. setActive starts or stops the socket
 * and resets the engine on stop.
 */
#include "net/pack_udp.h"

#include <cstring>

namespace net {

namespace {
// The endpoint and the batch the current thread collects output in, if any: the engine's
// output goes there instead of straight out.
struct Collecting {
  // transmit compares this with its own `this`, so a batch opened by one endpoint is never filled
  // by another endpoint's output on the same thread.
  const void* endpoint = nullptr;
  void* batch = nullptr;
};
// Thread-local, so the receive thread and a sending thread each collect into their own batch
// without a lock.
thread_local Collecting tCollecting;

// Sets the thread's collecting batch for one scope and puts back the one before.
class CollectInto {
 public:
  // Saving the previous scope lets scopes nest: a data handler calling sendData inside takeBatch
  // collects into fragments_, and acks_ is back in place when it returns.
  CollectInto(const void* endpoint, void* batch) : saved_(tCollecting) {
    tCollecting = {endpoint, batch};
  }
  // Runs during unwinding too, so a throwing engine call never leaves the thread collecting.
  ~CollectInto() { tCollecting = saved_; }
  CollectInto(const CollectInto&) = delete;
  CollectInto& operator=(const CollectInto&) = delete;

 private:
  Collecting saved_;
};
}  // namespace

PackUdp::OutputBatch::OutputBatch(int slots, std::size_t slotBytes)
    : slots_(slots),
      slotBytes_(slotBytes),
      bytes_(std::make_unique<std::uint8_t[]>(std::size_t(slots) * slotBytes)),
      items_(std::make_unique<OutgoingDatagram[]>(std::size_t(slots))) {}

void PackUdp::OutputBatch::add(std::uint32_t ip, std::uint16_t port, const std::uint8_t* data,
                               std::size_t len) {
  // Slot count_ starts at count_ * slotBytes_; callers check fits() and full() first, as transmit
  // does.
  std::uint8_t* copy = bytes_.get() + std::size_t(count_) * slotBytes_;
  std::memcpy(copy, data, len);
  items_[count_++] = OutgoingDatagram{copy, len, ip, port};
}

void PackUdp::OutputBatch::flushTo(UdpSocket& socket) {
  // The count is cleared before sending, so a throwing sendBatch still leaves the batch empty for
  // the next round.
  const int n = count_;
  count_ = 0;
  if (n == 0) return;
  try {
    socket.sendBatch(items_.get(), n);
  } catch (...) {
    // Swallowed like every send error of this layer.
  }
}

PackUdp::PackUdp(const base::Clock& clock, PackEngineLimits limits)
    : clock_(clock),
      inBuffers_(std::make_unique<std::uint8_t[]>(kBatch * kMaxDatagramBytes)),
      acks_(kBatch, kAckBytes),
      fragments_(kFragmentsPerMessage, kFragmentHeaderBytes + kFragmentDataBytes),
      engine_(limits) {
  // Slot i of the receive buffer starts at i * kMaxDatagramBytes.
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
  socket_.setOnBatchOnRecvThread(inSlots_, kBatch,
                                 [this](UdpSocket& s, int filled) { takeBatch(s, filled); });
  socket_.setMinRecvBufBytes(kMinRecvBufBytes);
}

PackUdp::~PackUdp() {
  // After this the receive thread is gone, so no callback runs while members are destroyed.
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
    // Held across collecting and flushing, so fragments from two threads never mix in fragments_.
    std::lock_guard guard(sendBatchLock_);
    {
      CollectInto collect(this, &fragments_);
      engine_.send(ip, port, data, len, reliable, clock_.now());
    }
    fragments_.flushTo(socket_);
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
  auto* batch = static_cast<OutputBatch*>(tCollecting.batch);
  // With a batch of 32 datagrams already held, a 33rd flushes those 32 first and then becomes the
  // first of the next batch; a datagram longer than a slot, or output with no scope open for this
  // endpoint, goes out alone.
  if (tCollecting.endpoint == this && batch->fits(len)) {
    if (batch->full()) batch->flushTo(socket_);
    batch->add(ip, port, data, len);
    return;
  }
  try {
    socket_.sendTo(data, len, port, ip);
  } catch (...) {
    // Swallowed like every send error of this layer.
  }
}

void PackUdp::takeBatch(UdpSocket& socket, int filled) {
  CollectInto collect(this, &acks_);
  InboundDatagram items[kBatch];
  std::size_t count = 0;
  // Slots with nothing in them are skipped, so count can be smaller than filled.
  for (int i = 0; i < filled; ++i)
    if (inSlots_[i].len > 0)
      items[count++] = {inSlots_[i].peer.ip, inSlots_[i].peer.port, inSlots_[i].data,
                        inSlots_[i].len};
  engine_.input(items, count, clock_.now());
  acks_.flushTo(socket);
}

}  // namespace net
