/*
 * Ties one PackUdp to a PacketCipher and a bounded deque of InboundMessages. The constructor
 * routes each datagram PackUdp delivers into acceptOnRecvThread, which decrypts it, runs the
 * acceptance check, appends it under queueLock_, and then wakes both the condition variable (for
 * waitForMessage) and the WakeSignal (for fd watchers). The take methods remove messages from the
 * front under the same lock. Every push, pop and clear keeps queueBytes_ equal to the sum of the
 * queued data sizes.
 */
#include "net/message_channel.h"

#include <algorithm>
#include <chrono>

namespace net {

MessageChannel::MessageChannel(const PacketCipher& cipher, MessageCheck accept,
                               const base::Clock& clock, PackEngineLimits limits,
                               InboundQueueLimits queueLimits)
    : cipher_(cipher), accept_(std::move(accept)), queueLimits_(queueLimits), udp_(clock, limits) {
  udp_.setOnDataOnRecvThread([this](std::uint32_t ip, std::uint16_t port, const std::uint8_t* data,
                                    std::size_t len) { acceptOnRecvThread(ip, port, data, len); });
}

MessageChannel::~MessageChannel() {
  // Turns udp_ off in the destructor body, while the lock, queue and signal that the receive
  // callback touches still exist; they are declared after udp_ and so are destroyed first.
  udp_.setActive(false);
}

void MessageChannel::send(std::uint32_t ip, std::uint16_t port,
                          std::span<const std::uint8_t> record) {
  // The enciphered bytes live in a local vector for the whole sendData call; true asks for
  // reliable delivery.
  std::vector<std::uint8_t> enciphered = cipher_.encrypt(record);
  udp_.sendData(ip, port, enciphered.data(), enciphered.size(), true);
}

bool MessageChannel::acceptOnRecvThread(std::uint32_t ip, std::uint16_t port,
                                        const std::uint8_t* data, std::size_t len) {
  InboundMessage message;
  if (!cipher_.tryDecrypt({data, len}, message.data)) return false;
  // With no check set, nothing is accepted. Undecipherable and rejected datagrams are not counted
  // in dropped_.
  if (!accept_ || !accept_(message.data)) return false;
  // Only data.size() counts against maxBytes, so spare capacity is trimmed to keep the real memory
  // close to the figure.
  message.data.shrink_to_fit();
  message.ip = ip;
  message.port = port;
  {
    std::lock_guard guard(queueLock_);
    // Either bound refuses the message. For example, with 8 MiB minus 100 bytes queued, a 200-byte
    // message is dropped even when far fewer than maxMessages are queued.
    if (queue_.size() >= queueLimits_.maxMessages ||
        queueBytes_ + message.data.size() > queueLimits_.maxBytes) {
      ++dropped_;
      return false;
    }
    queueBytes_ += message.data.size();
    queue_.push_back(std::move(message));
  }
  // The lock is released before notifying, so a woken waiter does not block straight away on
  // queueLock_.
  queued_.notify_one();
  arrivals_.raise();
  return true;
}

InboundMessage MessageChannel::popFront() {
  InboundMessage m = std::move(queue_.front());
  queue_.pop_front();
  queueBytes_ -= m.data.size();
  return m;
}

std::optional<InboundMessage> MessageChannel::takeOne() {
  std::lock_guard guard(queueLock_);
  if (queue_.empty()) return std::nullopt;
  return popFront();
}

std::vector<InboundMessage> MessageChannel::takeBatch(std::size_t max) {
  std::vector<InboundMessage> batch;
  std::lock_guard guard(queueLock_);
  batch.reserve(std::min(max, queue_.size()));
  while (batch.size() < max && !queue_.empty()) batch.push_back(popFront());
  return batch;
}

std::optional<InboundMessage> MessageChannel::waitForMessage(int timeoutMs) {
  std::unique_lock lock(queueLock_);
  // The predicate rechecks after every wake, so a false return means the queue was still empty
  // when the timeout ran out; the lock is still held for popFront.
  if (!queued_.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                        [this] { return !queue_.empty(); }))
    return std::nullopt;
  return popFront();
}

void MessageChannel::clear() {
  std::lock_guard guard(queueLock_);
  // Messages cleared here are not added to dropped_.
  queue_.clear();
  queueBytes_ = 0;
}

std::size_t MessageChannel::queued() const {
  std::lock_guard guard(queueLock_);
  return queue_.size();
}

std::size_t MessageChannel::queuedBytes() const {
  std::lock_guard guard(queueLock_);
  return queueBytes_;
}

std::uint64_t MessageChannel::dropped() const {
  std::lock_guard guard(queueLock_);
  return dropped_;
}

}  // namespace net
