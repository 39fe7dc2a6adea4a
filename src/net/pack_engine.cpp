#include "net/pack_engine.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "base/byte_order.h"

namespace net {
namespace {

using base::loadLe16;
using base::loadLe32;
using base::storeLe16;
using base::storeLe32;

// Header fields of a data fragment.
constexpr std::size_t kOffKind = 4, kOffFragId = 6, kOffMsgNo = 10, kOffMsgLen = 12,
                      kOffFragOffset = 14, kOffFragLen = 16;

// A fragment sent and not yet acknowledged, kept in a FragPool block.
struct PendingFragment {
  std::uint32_t ip;
  std::uint16_t port;
  std::int32_t sendCount;
  base::TickMs lastSend;
  std::uint16_t wireLen;
  std::uint8_t wire[kFragmentHeaderBytes + kFragmentDataBytes];
};

void bump(std::atomic<std::uint64_t>& counter) {
  counter.fetch_add(1, std::memory_order_relaxed);
}

// Age of a stamp taken on another thread or just after `now` was read: never negative.
base::TickMs ageOf(base::TickMs now, base::TickMs at) {
  const base::TickMs age = base::elapsedMs(now, at);
  return age > 0x7FFFFFFFu ? 0 : age;
}

}  // namespace

PackEngine::PackEngine(PackEngineLimits limits)
    : limits_(limits),
      fragPool_(sizeof(PendingFragment)),
      pending_(kPendingBuckets),
      reassembly_(ReassemblyLimits{limits.maxPartialPerHost, limits.maxPartialBytes,
                                   limits.maxPartialHostBytes}) {}

PackEngine::~PackEngine() {
  clearPending();
  clearPartials();
}

void PackEngine::setOutput(DatagramFn output) {
  output_ = std::move(output);
}
void PackEngine::setOnData(DatagramFn onData) {
  onData_ = std::move(onData);
}

void PackEngine::emit(std::uint32_t ip, std::uint16_t port, const std::uint8_t* data,
                      std::size_t len) {
  if (!output_) return;
  try {
    output_(ip, port, data, len);
  } catch (...) {
    // Send failures never reach the sender; the timer resends.
  }
}

void PackEngine::deliver(std::uint32_t ip, std::uint16_t port, const std::uint8_t* data,
                         std::size_t len) {
  bump(counters_.delivered);
  if (!onData_) return;
  try {
    onData_(ip, port, data, len);
  } catch (...) {
    // A faulty handler must not stop the receive thread.
  }
}

bool PackEngine::send(std::uint32_t ip, std::uint16_t port, const std::uint8_t* data,
                      std::size_t len, bool reliable, base::TickMs now) {
  if (len > kMaxMessageBytes) return false;
  if (!reliable) {
    emit(ip, port, data, len);
    return true;
  }
  std::int64_t counter = std::int64_t(msgCounter_) + 1;
  msgCounter_ = counter > kMsgCounterLimit ? 0 : std::int32_t(counter);
  const auto msgNo = static_cast<std::uint16_t>(msgCounter_);

  // One hold of the send lock for the whole message: the receive thread, dropping
  // acknowledged fragments, waits at most once per message instead of once per fragment.
  // Each fragment is filed before it leaves: an acknowledgement can come back before send
  // returns.
  std::lock_guard guard(sendLock_);
  for (std::size_t offset = 0; offset < len;) {
    const std::size_t fragLen = std::min(len - offset, kFragmentDataBytes);
    std::int64_t id = std::int64_t(nextFragId_) + 1;
    nextFragId_ = id > kFragIdLimit ? 0 : std::int32_t(id);

    std::uint8_t* block = fragPool_.getBlock(sizeof(PendingFragment));
    if (!block) return true;  // out of memory: like a lost datagram, nobody is told
    auto* f = std::construct_at(reinterpret_cast<PendingFragment*>(block));
    f->ip = ip;
    f->port = port;
    f->sendCount = 1;
    f->lastSend = now;
    f->wireLen = static_cast<std::uint16_t>(kFragmentHeaderBytes + fragLen);
    storeLe32(f->wire, kMarker);
    storeLe16(f->wire + kOffKind, kKindFragment);
    storeLe32(f->wire + kOffFragId, static_cast<std::uint32_t>(nextFragId_));
    storeLe16(f->wire + kOffMsgNo, msgNo);
    storeLe16(f->wire + kOffMsgLen, static_cast<std::uint16_t>(len));
    storeLe16(f->wire + kOffFragOffset, static_cast<std::uint16_t>(offset));
    storeLe16(f->wire + kOffFragLen, static_cast<std::uint16_t>(fragLen));
    std::memcpy(f->wire + kFragmentHeaderBytes, data + offset, fragLen);

    pending_.add(static_cast<std::uint32_t>(nextFragId_), block);
    emit(ip, port, f->wire, f->wireLen);
    bump(counters_.fragmentsSent);
    offset += fragLen;
  }
  return true;
}

namespace {
bool isAck(const std::uint8_t* data, std::size_t len) {
  return len >= 6 && loadLe32(data) == kMarker && loadLe16(data + kOffKind) == kKindAck;
}
}  // namespace

void PackEngine::input(std::uint32_t ip, std::uint16_t port, const std::uint8_t* data,
                       std::size_t len, base::TickMs now) {
  try {
    if (isAck(data, len)) {
      std::lock_guard guard(sendLock_);
      receiveAck(ip, port, data, len);
      return;
    }
    if (len >= 6 && loadLe32(data) == kMarker) {
      if (loadLe16(data + kOffKind) == kKindFragment)
        receiveFragment(ip, port, data, len, now);
      else
        bump(counters_.malformed);
      return;
    }
    deliver(ip, port, data, len);
  } catch (...) {
    // One datagram must never stop the receive thread.
  }
}

void PackEngine::input(const InboundDatagram* items, std::size_t count, base::TickMs now) {
  // A run of acknowledgements is taken under one hold of the send lock; it is let go before
  // anything else, so that a data handler may send.
  std::unique_lock sendHeld(sendLock_, std::defer_lock);
  for (std::size_t i = 0; i < count; ++i) {
    const InboundDatagram& d = items[i];
    if (isAck(d.data, d.len)) {
      if (!sendHeld.owns_lock()) sendHeld.lock();
      receiveAck(d.ip, d.port, d.data, d.len);
      continue;
    }
    if (sendHeld.owns_lock()) sendHeld.unlock();
    input(d.ip, d.port, d.data, d.len, now);
  }
}

// With the send lock held.
void PackEngine::receiveAck(std::uint32_t ip, std::uint16_t port, const std::uint8_t* data,
                            std::size_t len) {
  if (len != kAckBytes) {
    bump(counters_.malformed);
    return;
  }
  const std::uint32_t fragId = loadLe32(data + kOffFragId);
  std::uint8_t* block = nullptr;
  if (!pending_.get(fragId, block)) return;
  // Believed only from where the fragment went: anyone else could otherwise silence a
  // fragment on its way and leave the message for ever incomplete.
  const auto* f = reinterpret_cast<const PendingFragment*>(block);
  if (f->ip != ip || f->port != port) {
    bump(counters_.forgedAcks);
    return;
  }
  pending_.remove(fragId);
  fragPool_.releaseBlock(block);
}

void PackEngine::receiveFragment(std::uint32_t ip, std::uint16_t port, const std::uint8_t* data,
                                 std::size_t len, base::TickMs now) {
  if (len < kFragmentHeaderBytes) {
    bump(counters_.malformed);
    return;
  }
  const std::size_t fragLen = loadLe16(data + kOffFragLen);
  const std::size_t msgLen = loadLe16(data + kOffMsgLen);
  const std::size_t fragOffset = loadLe16(data + kOffFragOffset);
  // A fragment reaching past its own message would be written outside the buffer; one
  // without data carries nothing (every fragment has 1 to 800 bytes).
  if (len != fragLen + kFragmentHeaderBytes || fragOffset + fragLen > msgLen || fragLen == 0) {
    bump(counters_.malformed);
    return;
  }
  const std::uint32_t fragId = loadLe32(data + kOffFragId);

  if (fragLen == msgLen) {
    sendAck(ip, port, fragId);
    if (rememberKey(ip, port, fragId, now)) deliver(ip, port, data + kFragmentHeaderBytes, fragLen);
    return;
  }
  if (recent_.contains(ip, port, fragId)) {
    sendAck(ip, port, fragId);
    bump(counters_.duplicates);
    return;
  }
  reassemble(ip, port, data, now);
}

bool PackEngine::rememberKey(std::uint32_t ip, std::uint16_t port, std::uint32_t fragId,
                             base::TickMs now) {
  const bool fresh = recent_.remember(ip, port, fragId, now);
  recentCountShown_.store(recent_.count(), std::memory_order_relaxed);
  if (!fresh) bump(counters_.duplicates);
  return fresh;
}

void PackEngine::sendAck(std::uint32_t ip, std::uint16_t port, std::uint32_t fragId) {
  // Ten bytes on the stack: the output copies or sends them before this returns.
  std::uint8_t ack[kAckBytes] = {};
  storeLe32(ack, kMarker);
  storeLe16(ack + kOffKind, kKindAck);
  storeLe32(ack + kOffFragId, fragId);
  emit(ip, port, ack, kAckBytes);
  bump(counters_.acksSent);
}

void PackEngine::reassemble(std::uint32_t ip, std::uint16_t port, const std::uint8_t* frag,
                            base::TickMs now) {
  const std::uint32_t fragId = loadLe32(frag + kOffFragId);
  // A part is acknowledged (and its key remembered) only once it is kept: a part refused
  // for want of room, or not belonging to its message, is as good as lost, and its sender
  // sends it again. Acknowledged first, then the message it completes is handed over.
  auto keep = [&] {
    rememberKey(ip, port, fragId, now);
    sendAck(ip, port, fragId);
  };
  std::lock_guard guard(recvLock_);
  const auto outcome = reassembly_.add(
      ip, port, loadLe16(frag + kOffMsgNo), loadLe16(frag + kOffMsgLen),
      loadLe16(frag + kOffFragOffset), frag + kFragmentHeaderBytes, loadLe16(frag + kOffFragLen),
      now,
      [&](std::uint32_t fromIp, std::uint16_t fromPort, const std::uint8_t* data, std::size_t len) {
        keep();
        deliver(fromIp, fromPort, data, len);
      });
  if (outcome == Reassembly::Outcome::Stored || outcome == Reassembly::Outcome::AlreadyHeld) keep();
}

void PackEngine::expirePartials(base::TickMs now) {
  std::lock_guard guard(recvLock_);
  reassembly_.expire(now, kPartialExpiryMs);
}

void PackEngine::tick(base::TickMs now) {
  if (inTick_) return;
  inTick_ = true;
  {
    std::lock_guard guard(sendLock_);
    for (auto* n = pending_.head(); n;) {
      auto* next = n->next;
      std::uint8_t* block = n->data;
      auto* f = reinterpret_cast<PendingFragment*>(block);
      const auto waitMs = static_cast<base::TickMs>(f->sendCount) * kResendStepMs + kResendBaseMs;
      if (ageOf(now, f->lastSend) > waitMs) {
        emit(f->ip, f->port, f->wire, f->wireLen);
        f->lastSend = now;
        ++f->sendCount;
        bump(counters_.resends);
      }
      if (f->sendCount >= kMaxSends) {
        pending_.remove(n->key);
        fragPool_.releaseBlock(block);
        bump(counters_.expiredPending);
      }
      n = next;
    }
  }
  if (++tickCount_ >= kExpiryEveryTicks) {
    tickCount_ = 0;
    expirePartials(now);
  }
  inTick_ = false;
}

void PackEngine::clearPending() {
  std::lock_guard guard(sendLock_);
  for (auto* n = pending_.head(); n; n = n->next) fragPool_.releaseBlock(n->data);
  pending_.clear();
}

void PackEngine::clearPartials() {
  std::lock_guard guard(recvLock_);
  reassembly_.clear();
}

void PackEngine::reset() {
  recent_.clear();
  recentCountShown_.store(0, std::memory_order_relaxed);
  clearPending();
  clearPartials();
  msgCounter_ = 0;
  nextFragId_ = 0;
  tickCount_ = 0;
}

void PackEngine::setCounters(std::int32_t msgCounter, std::int32_t nextFragId) {
  msgCounter_ = msgCounter;
  nextFragId_ = nextFragId;
}

std::int32_t PackEngine::msgCounter() const {
  return msgCounter_;
}
std::int32_t PackEngine::nextFragId() const {
  return nextFragId_;
}

int PackEngine::pendingCount() const {
  std::lock_guard guard(sendLock_);
  return pending_.count();
}

int PackEngine::partialCount() const {
  std::lock_guard guard(recvLock_);
  return static_cast<int>(reassembly_.partialCount());
}

std::size_t PackEngine::partialBytes() const {
  std::lock_guard guard(recvLock_);
  return reassembly_.bytes();
}

std::size_t PackEngine::partialCountOf(std::uint32_t ip, std::uint16_t port) const {
  std::lock_guard guard(recvLock_);
  return reassembly_.partialCountOf(ip, port);
}

std::size_t PackEngine::partialCountOfHost(std::uint32_t ip) const {
  std::lock_guard guard(recvLock_);
  return reassembly_.partialCountOfHost(ip);
}

int PackEngine::recentKeyCount() const {
  return static_cast<int>(recentCountShown_.load(std::memory_order_relaxed));
}

PackEngineCounters PackEngine::counters() const {
  ReassemblyCounters r;
  {
    std::lock_guard guard(recvLock_);
    r = reassembly_.counters();
  }
  PackEngineCounters c;
  c.fragmentsSent = counters_.fragmentsSent.load(std::memory_order_relaxed);
  c.resends = counters_.resends.load(std::memory_order_relaxed);
  c.expiredPending = counters_.expiredPending.load(std::memory_order_relaxed);
  c.acksSent = counters_.acksSent.load(std::memory_order_relaxed);
  c.duplicates = counters_.duplicates.load(std::memory_order_relaxed);
  c.malformed = counters_.malformed.load(std::memory_order_relaxed);
  c.forgedAcks = counters_.forgedAcks.load(std::memory_order_relaxed);
  c.delivered = counters_.delivered.load(std::memory_order_relaxed);
  c.partialsEvicted = r.evicted;
  c.partialsExpired = r.expired;
  c.partialsRefused = r.refused;
  c.malformed += r.mismatched;
  return c;
}

}  // namespace net
