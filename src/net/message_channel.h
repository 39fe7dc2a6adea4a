#pragma once
// The road of control messages for one window (or the server): records are enciphered and
// sent reliably through the window's own PackUdp; arriving messages are deciphered and
// checked on the receive thread and queued with their sender, and the owner takes them off
// on its own thread. What counts as a message is the owner's to say: the channel is handed
// an acceptance check (the protocol's own is proto::isMessage) and knows no records itself.
//
// The queue is bounded in messages and bytes: an owner that falls behind, or a peer that
// floods it, costs at most that much memory; what does not fit is dropped and counted.

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <span>
#include <vector>

#include "base/clock.h"
#include "net/pack_udp.h"
#include "net/packet_cipher.h"
#include "net/wake_signal.h"

namespace net {

struct InboundMessage {
  std::uint32_t ip = 0;            // sender, network byte order
  std::uint16_t port = 0;          // sender, host order
  std::vector<std::uint8_t> data;  // the deciphered record, exactly its length
};

// Called on the receive thread with a deciphered datagram: true if it is a message of the
// owner's protocol. Must only look at the bytes.
using MessageCheck = std::function<bool(std::span<const std::uint8_t> message)>;

struct InboundQueueLimits {
  std::size_t maxMessages = 4096;
  std::size_t maxBytes = 8u << 20;
};

class MessageChannel {
 public:
  // `cipher` is the process's one cipher; it and `clock` must outlive the channel.
  MessageChannel(const PacketCipher& cipher, MessageCheck accept,
                 const base::Clock& clock = base::SystemClock::instance(),
                 PackEngineLimits limits = {}, InboundQueueLimits queueLimits = {});
  ~MessageChannel();
  MessageChannel(const MessageChannel&) = delete;
  MessageChannel& operator=(const MessageChannel&) = delete;

  PackUdp& udp() { return udp_; }
  const PackUdp& udp() const { return udp_; }

  // Binds (port 0 = any) and starts receiving; false stops and forgets.
  void setActive(bool active) { udp_.setActive(active); }
  bool active() const { return udp_.active(); }
  std::uint16_t boundPort() const { return udp_.boundPort(); }

  // Enciphers the record and sends it reliably; failures never reach the caller.
  void send(std::uint32_t ip, std::uint16_t port, std::span<const std::uint8_t> record);

  // The owner's 500 ms transport step.
  void tick(base::TickMs now) { udp_.tick(now); }

  // Raised on the receive thread whenever a message is queued: the owner watches its fd,
  // clears it, then takes what is queued.
  const WakeSignal& arrivals() const { return arrivals_; }

  // The oldest queued message, if any.
  std::optional<InboundMessage> takeOne();
  // Up to `max` of the oldest queued messages, oldest first: a window drains a bounded
  // batch per tick.
  std::vector<InboundMessage> takeBatch(std::size_t max);
  // Waits up to timeoutMs for a message: for the server, which owns its loop's thread.
  // Window classes never call it.
  std::optional<InboundMessage> waitForMessage(int timeoutMs);
  // Frees every message still queued, unhandled.
  void clear();
  std::size_t queued() const;
  std::size_t queuedBytes() const;
  // Accepted messages that found the queue full.
  std::uint64_t dropped() const;

  // Deciphers and checks one datagram as the receive thread does, and queues it if the
  // acceptance check takes it and the queue has room. Returns whether it was queued.
  bool acceptOnRecvThread(std::uint32_t ip, std::uint16_t port, const std::uint8_t* data,
                          std::size_t len);

 private:
  InboundMessage popFront();  // queueLock_ held, queue not empty

  const PacketCipher& cipher_;
  MessageCheck accept_;
  InboundQueueLimits queueLimits_;
  PackUdp udp_;
  mutable std::mutex queueLock_;
  std::condition_variable queued_;
  std::deque<InboundMessage> queue_;
  std::size_t queueBytes_ = 0;
  WakeSignal arrivals_;
  std::uint64_t dropped_ = 0;
};

}  // namespace net
