#include "net/pack_engine.h"

#include <algorithm>
#include <cstdio>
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

// Reassembly buffers of finished messages are kept for the next ones: as many as one peer
// may have open at once (64 of the largest size make 4 MiB), so steady traffic of any mix
// of sizes settles on buffers it already has.
constexpr std::size_t kMaxSpareBuffers = kMaxPartialPerPeer;
constexpr std::size_t kMaxSpareBytes = kMaxSpareBuffers * kMaxMessageBytes;

}  // namespace

// A message being reassembled, kept in a NodePool block. Nodes of one peer form a chain
// (prev/next); every node is also on one age list across all peers (older/newer) so the
// oldest can be dropped when the bounds are reached.
struct PackEngine::Partial {
  std::uint32_t peer = 0;
  std::uint16_t msgNo = 0;
  std::uint16_t msgLen = 0;
  std::uint32_t received = 0;
  // 800-byte slots already stored (a 65535-byte message has 82). A resent fragment whose key
  // was already forgotten must not count twice, or the message would never complete, or
  // complete with a hole.
  std::uint64_t slots[2] = {0, 0};
  base::TickMs created = 0;
  std::uint64_t serial = 0;
  std::vector<std::uint8_t> buffer;
  Partial* prev = nullptr;
  Partial* next = nullptr;
  Partial* older = nullptr;
  Partial* newer = nullptr;
};

PackEngine::PackEngine(PackEngineLimits limits)
    : limits_(limits),
      fragPool_(sizeof(PendingFragment)),
      nodePool_(sizeof(Partial)),
      ackPool_(kAckBytes),
      recentSet_(kRecentBuckets),
      recentKeys_(kRecentKeyLimit + 1),
      pending_(kPendingBuckets),
      partial_(kPeerBuckets) {
  spareBuffers_.reserve(kMaxSpareBuffers);
}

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

std::uint32_t PackEngine::peerKey(std::uint32_t ip, std::uint16_t port) {
  return ip ^ ((std::uint32_t(port) << 16) | (~std::uint32_t(port) & 0xFFFFu));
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
  {
    std::lock_guard guard(statsLock_);
    ++counters_.delivered;
  }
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

    // Filed before it leaves: an acknowledgement can come back before send returns.
    std::lock_guard guard(sendLock_);
    pending_.add(static_cast<std::uint32_t>(nextFragId_), block);
    emit(ip, port, f->wire, f->wireLen);
    {
      std::lock_guard stats(statsLock_);
      ++counters_.fragmentsSent;
    }
    offset += fragLen;
  }
  return true;
}

void PackEngine::input(std::uint32_t ip, std::uint16_t port, const std::uint8_t* data,
                       std::size_t len, base::TickMs now) {
  try {
    if (len >= 6 && loadLe32(data) == kMarker) {
      const std::uint16_t kind = loadLe16(data + kOffKind);
      if (kind == kKindFragment) {
        receiveFragment(ip, port, data, len, now);
      } else if (kind == kKindAck) {
        receiveAck(data, len);
      } else {
        std::lock_guard stats(statsLock_);
        ++counters_.malformed;
      }
      return;
    }
    deliver(ip, port, data, len);
  } catch (...) {
    // One datagram must never stop the receive thread.
  }
}

void PackEngine::receiveAck(const std::uint8_t* data, std::size_t len) {
  if (len != kAckBytes) {
    std::lock_guard stats(statsLock_);
    ++counters_.malformed;
    return;
  }
  const std::uint32_t fragId = loadLe32(data + kOffFragId);
  std::lock_guard guard(sendLock_);
  std::uint8_t* block = nullptr;
  if (pending_.get(fragId, block)) {
    pending_.remove(fragId);
    fragPool_.releaseBlock(block);
  }
}

void PackEngine::receiveFragment(std::uint32_t ip, std::uint16_t port, const std::uint8_t* data,
                                 std::size_t len, base::TickMs now) {
  if (len < kFragmentHeaderBytes) {
    std::lock_guard stats(statsLock_);
    ++counters_.malformed;
    return;
  }
  const std::size_t fragLen = loadLe16(data + kOffFragLen);
  const std::size_t msgLen = loadLe16(data + kOffMsgLen);
  const std::size_t fragOffset = loadLe16(data + kOffFragOffset);
  // A fragment reaching past its own message would be written outside the buffer.
  if (len != fragLen + kFragmentHeaderBytes || fragOffset + fragLen > msgLen) {
    std::lock_guard stats(statsLock_);
    ++counters_.malformed;
    return;
  }
  const std::uint32_t fragId = loadLe32(data + kOffFragId);

  if (std::uint8_t* ack = ackPool_.getBlock(kAckBytes)) {
    storeLe32(ack, kMarker);
    storeLe16(ack + kOffKind, kKindAck);
    storeLe32(ack + kOffFragId, fragId);
    emit(ip, port, ack, kAckBytes);
    ackPool_.releaseBlock(ack);
    std::lock_guard stats(statsLock_);
    ++counters_.acksSent;
  }

  if (!rememberKey(ip, port, fragId, now)) {
    std::lock_guard stats(statsLock_);
    ++counters_.duplicates;
    return;
  }
  if (fragLen == msgLen) {
    deliver(ip, port, data + kFragmentHeaderBytes, fragLen);
    return;
  }
  reassemble(ip, port, data, now);
}

bool PackEngine::rememberKey(std::uint32_t ip, std::uint16_t port, std::uint32_t fragId,
                             base::TickMs now) {
  char key[24];
  std::snprintf(key, sizeof key, "%08x%04x%08x", ip, unsigned(port), fragId);
  const std::string_view k(key, 20);
  if (recentSet_.contains(k)) return false;
  // Beyond 5001 keys the oldest go, but only once their sender can no longer resend them.
  while (recentCount_ > kRecentKeyLimit &&
         (recentCount_ >= kRecentKeyCap ||
          base::elapsedMs(now, recentKeys_[recentHead_].at) >= kRecentKeyHoldMs)) {
    recentSet_.remove(std::string_view(recentKeys_[recentHead_].key, 20));
    recentHead_ = (recentHead_ + 1) % recentKeys_.size();
    --recentCount_;
  }
  if (recentCount_ == recentKeys_.size()) {
    // A burst: the ring doubles (and stays that size), oldest first again.
    std::vector<RecentKey> grown(std::min(recentKeys_.size() * 2, kRecentKeyCap));
    for (std::size_t i = 0; i < recentCount_; ++i)
      grown[i] = recentKeys_[(recentHead_ + i) % recentKeys_.size()];
    recentKeys_ = std::move(grown);
    recentHead_ = 0;
  }
  RecentKey& slot = recentKeys_[(recentHead_ + recentCount_) % recentKeys_.size()];
  std::memcpy(slot.key, key, 20);
  slot.at = now;
  ++recentCount_;
  recentSet_.add(k, 0);
  recentCountShown_.store(recentCount_, std::memory_order_relaxed);
  return true;
}

PackEngine::Partial* PackEngine::openPartial(std::uint32_t peer, std::uint16_t msgNo,
                                             std::uint16_t msgLen, base::TickMs now) {
  // Keep within the bounds first: the peer's oldest goes when the peer is at its limit,
  // then the oldest of all while the bytes would pass the total.
  Partial* head = nullptr;
  if (partial_.get(peer, head)) {
    std::size_t n = 0;
    Partial* oldest = nullptr;
    for (Partial* p = head; p; p = p->next, ++n)
      if (!oldest || p->serial < oldest->serial) oldest = p;
    if (n >= limits_.maxPartialPerPeer && oldest) {
      dropPartial(oldest);
      std::lock_guard stats(statsLock_);
      ++counters_.partialsEvicted;
    }
  }
  while (oldest_ && partialBytes_ + msgLen > limits_.maxPartialBytes) {
    dropPartial(oldest_);
    std::lock_guard stats(statsLock_);
    ++counters_.partialsEvicted;
  }
  if (msgLen > limits_.maxPartialBytes || limits_.maxPartialPerPeer == 0) return nullptr;

  std::uint8_t* block = nodePool_.getBlock(sizeof(Partial));
  if (!block) return nullptr;
  Partial* node = std::construct_at(reinterpret_cast<Partial*>(block));
  node->peer = peer;
  node->msgNo = msgNo;
  node->msgLen = msgLen;
  node->created = now;
  node->serial = ++partialSerial_;
  // Reuse the smallest buffer of an earlier message that is large enough.
  auto fit = spareBuffers_.end();
  for (auto it = spareBuffers_.begin(); it != spareBuffers_.end(); ++it)
    if (it->capacity() >= msgLen &&
        (fit == spareBuffers_.end() || it->capacity() < fit->capacity()))
      fit = it;
  if (fit != spareBuffers_.end()) {
    spareBytes_ -= fit->capacity();
    node->buffer = std::move(*fit);
    spareBuffers_.erase(fit);
  }
  // Zeroed, so bytes never received read as zeros rather than an earlier message.
  node->buffer.assign(msgLen, 0);
  partialBytes_ += msgLen;

  node->older = newest_;
  (newest_ ? newest_->newer : oldest_) = node;
  newest_ = node;

  head = nullptr;
  if (partial_.get(peer, head)) {
    // Right after the chain's first node, as the service's own endpoints do.
    node->prev = head;
    node->next = head->next;
    if (head->next) head->next->prev = node;
    head->next = node;
  } else {
    partial_.add(peer, node);
  }
  return node;
}

void PackEngine::dropPartial(Partial* node) {
  if (node->prev) {
    node->prev->next = node->next;
  } else if (node->next) {
    partial_.setData(node->peer, node->next);
  } else {
    partial_.remove(node->peer);
  }
  if (node->next) node->next->prev = node->prev;
  (node->older ? node->older->newer : oldest_) = node->newer;
  (node->newer ? node->newer->older : newest_) = node->older;
  partialBytes_ -= node->msgLen;
  keepSpare(std::move(node->buffer));
  std::destroy_at(node);
  nodePool_.releaseBlock(reinterpret_cast<std::uint8_t*>(node));
}

void PackEngine::keepSpare(std::vector<std::uint8_t> buffer) {
  const std::size_t bytes = buffer.capacity();
  if (bytes == 0) return;
  if (spareBuffers_.size() < kMaxSpareBuffers && spareBytes_ + bytes <= kMaxSpareBytes) {
    spareBytes_ += bytes;
    spareBuffers_.push_back(std::move(buffer));
    return;
  }
  // Full: the smallest spare makes room for a larger one, so a mix of sizes settles on
  // buffers that fit the largest messages seen.
  auto smallest =
      std::min_element(spareBuffers_.begin(), spareBuffers_.end(),
                       [](const auto& x, const auto& y) { return x.capacity() < y.capacity(); });
  if (smallest == spareBuffers_.end() || smallest->capacity() >= bytes ||
      spareBytes_ - smallest->capacity() + bytes > kMaxSpareBytes)
    return;
  spareBytes_ += bytes - smallest->capacity();
  *smallest = std::move(buffer);
}

void PackEngine::reassemble(std::uint32_t ip, std::uint16_t port, const std::uint8_t* frag,
                            base::TickMs now) {
  const std::uint16_t msgNo = loadLe16(frag + kOffMsgNo);
  const std::uint16_t msgLen = loadLe16(frag + kOffMsgLen);
  const std::uint16_t fragOffset = loadLe16(frag + kOffFragOffset);
  const std::uint16_t fragLen = loadLe16(frag + kOffFragLen);
  const std::uint32_t peer = peerKey(ip, port);

  std::lock_guard guard(recvLock_);
  Partial* node = nullptr;
  Partial* head = nullptr;
  if (partial_.get(peer, head))
    for (Partial* p = head; p && !node; p = p->next)
      if (p->msgNo == msgNo) node = p;
  if (node && node->msgLen != msgLen) {
    // Same number, other length: not a part of this message.
    std::lock_guard stats(statsLock_);
    ++counters_.malformed;
    return;
  }
  if (!node) node = openPartial(peer, msgNo, msgLen, now);
  if (!node) return;
  const bool regular = fragOffset % kFragmentDataBytes == 0 &&
                       fragLen == std::min<std::size_t>(kFragmentDataBytes, msgLen - fragOffset);
  if (regular) {
    const std::size_t slot = fragOffset / kFragmentDataBytes;
    const std::uint64_t bit = std::uint64_t(1) << (slot % 64);
    if (node->slots[slot / 64] & bit) return;
    node->slots[slot / 64] |= bit;
  }
  std::memcpy(node->buffer.data() + fragOffset, frag + kFragmentHeaderBytes, fragLen);
  node->received += fragLen;
  if (node->received == node->msgLen) {
    deliver(ip, port, node->buffer.data(), node->msgLen);
    dropPartial(node);
  }
}

void PackEngine::expirePartials(base::TickMs now) {
  std::lock_guard guard(recvLock_);
  for (Partial* p = oldest_; p;) {
    Partial* newer = p->newer;
    if (base::elapsedMs(now, p->created) > kPartialExpiryMs) {
      dropPartial(p);
      std::lock_guard stats(statsLock_);
      ++counters_.partialsExpired;
    }
    p = newer;
  }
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
      if (base::elapsedMs(now, f->lastSend) > waitMs) {
        emit(f->ip, f->port, f->wire, f->wireLen);
        f->lastSend = now;
        ++f->sendCount;
        std::lock_guard stats(statsLock_);
        ++counters_.resends;
      }
      if (f->sendCount >= kMaxSends) {
        pending_.remove(n->key);
        fragPool_.releaseBlock(block);
        std::lock_guard stats(statsLock_);
        ++counters_.expiredPending;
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
  while (oldest_) dropPartial(oldest_);
}

void PackEngine::reset() {
  recentSet_.clear();
  recentHead_ = 0;
  recentCount_ = 0;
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
  int n = 0;
  for (Partial* p = oldest_; p; p = p->newer) ++n;
  return n;
}

std::size_t PackEngine::partialBytes() const {
  std::lock_guard guard(recvLock_);
  return partialBytes_;
}

std::size_t PackEngine::partialCountOf(std::uint32_t ip, std::uint16_t port) const {
  std::lock_guard guard(recvLock_);
  Partial* head = nullptr;
  std::size_t n = 0;
  if (partial_.get(peerKey(ip, port), head))
    for (Partial* p = head; p; p = p->next) ++n;
  return n;
}

int PackEngine::recentKeyCount() const {
  return static_cast<int>(recentCountShown_.load(std::memory_order_relaxed));
}

PackEngineCounters PackEngine::counters() const {
  std::lock_guard guard(statsLock_);
  return counters_;
}

}  // namespace net
