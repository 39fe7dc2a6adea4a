#include "net/message_channel.h"

#include <chrono>

#include "proto/record.h"

namespace net {

std::int32_t InboundMessage::command() const {
  proto::RecordReader r(data);
  return r.command();
}

MessageChannel::MessageChannel(const PacketCipher& cipher, const base::Clock& clock,
                               PackEngineLimits limits)
    : cipher_(cipher), udp_(clock, limits) {
  udp_.setOnDataOnRecvThread([this](std::uint32_t ip, std::uint16_t port, const std::uint8_t* data,
                                    std::size_t len) { acceptOnRecvThread(ip, port, data, len); });
}

MessageChannel::~MessageChannel() {
  udp_.setActive(false);
}

void MessageChannel::send(std::uint32_t ip, std::uint16_t port,
                          std::span<const std::uint8_t> record) {
  std::vector<std::uint8_t> enciphered = cipher_.encrypt(record);
  udp_.sendData(ip, port, enciphered.data(), enciphered.size(), true);
}

bool MessageChannel::acceptOnRecvThread(std::uint32_t ip, std::uint16_t port,
                                        const std::uint8_t* data, std::size_t len) {
  InboundMessage message;
  if (!cipher_.tryDecrypt({data, len}, message.data)) return false;
  if (!proto::isMessage(message.data)) return false;
  message.data.shrink_to_fit();
  message.ip = ip;
  message.port = port;
  {
    std::lock_guard guard(queueLock_);
    queue_.push_back(std::move(message));
  }
  queued_.notify_one();
  return true;
}

std::optional<InboundMessage> MessageChannel::takeOne() {
  std::lock_guard guard(queueLock_);
  if (queue_.empty()) return std::nullopt;
  InboundMessage m = std::move(queue_.front());
  queue_.pop_front();
  return m;
}

std::optional<InboundMessage> MessageChannel::waitForMessage(int timeoutMs) {
  std::unique_lock lock(queueLock_);
  if (!queued_.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                        [this] { return !queue_.empty(); }))
    return std::nullopt;
  InboundMessage m = std::move(queue_.front());
  queue_.pop_front();
  return m;
}

void MessageChannel::clear() {
  std::lock_guard guard(queueLock_);
  queue_.clear();
}

std::size_t MessageChannel::queued() const {
  std::lock_guard guard(queueLock_);
  return queue_.size();
}

}  // namespace net
