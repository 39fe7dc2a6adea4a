#pragma once
// The road of control messages for one window (or the server): records are enciphered and
// sent reliably through the window's own PackUdp; arriving messages are deciphered and
// checked on the receive thread and queued with their sender, and the owner takes them off
// one at a time on its own thread.

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <span>
#include <vector>

#include "base/clock.h"
#include "net/pack_udp.h"
#include "net/packet_cipher.h"

namespace net {

struct InboundMessage {
  std::uint32_t ip = 0;            // sender, network byte order
  std::uint16_t port = 0;          // sender, host order
  std::vector<std::uint8_t> data;  // the deciphered record, exactly its length

  std::int32_t command() const;
};

class MessageChannel {
 public:
  // `cipher` is the process's one cipher; it and `clock` must outlive the channel.
  explicit MessageChannel(const PacketCipher& cipher,
                          const base::Clock& clock = base::SystemClock::instance(),
                          PackEngineLimits limits = {});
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

  // The oldest queued message, if any (a window's timer takes one per tick).
  std::optional<InboundMessage> takeOne();
  // Waits up to timeoutMs for a message: for the server, which owns its loop's thread.
  // Window classes never call it.
  std::optional<InboundMessage> waitForMessage(int timeoutMs);
  // Frees every message still queued, unhandled.
  void clear();
  std::size_t queued() const;

  // Deciphers and checks one datagram as the receive thread does, and queues it if it is
  // a message of this protocol (magic 824156, command 0..99999). Returns whether it was.
  bool acceptOnRecvThread(std::uint32_t ip, std::uint16_t port, const std::uint8_t* data,
                          std::size_t len);

 private:
  const PacketCipher& cipher_;
  PackUdp udp_;
  mutable std::mutex queueLock_;
  std::condition_variable queued_;
  std::deque<InboundMessage> queue_;
};

}  // namespace net
