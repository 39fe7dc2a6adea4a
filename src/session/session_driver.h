#pragma once
// What every window that talks to a server does with its message channel, kept out of the
// windows: the transport's 500 ms step, a bounded batch of received messages per tick, and a
// check of each sender before anything is dispatched. The hall, the registration dialog and
// each room own one; their windows only call step(now) from a timer.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>

#include "base/clock.h"
#include "net/message_channel.h"
#include "net/packet_cipher.h"
#include "session/login_exchange.h"

namespace session {

// Whether a received message comes from a peer the session talks to: (sender address in
// network order, sender port, deciphered record). Runs on the owner's thread before dispatch.
using PeerCheck =
    std::function<bool(std::uint32_t ip, std::uint16_t port, std::span<const std::uint8_t> record)>;
// Takes one believed message.
using MessageSink = std::function<void(base::TickMs now, std::uint32_t ip, std::uint16_t port,
                                       std::span<const std::uint8_t> record)>;

// Believes one address and port only: a room's server.
PeerCheck onlyFrom(std::uint32_t ip, std::uint16_t port);

class SessionDriver {
 public:
  static constexpr base::TickMs kTransportStepMs = 500;
  // A room join alone brings several records; a tick takes this many at most, so a flood
  // cannot hold the main thread and the rest waits for the next tick.
  static constexpr std::size_t kMaxMessagesPerStep = 64;

  // `cipher` and `clock` must outlive the driver.
  SessionDriver(const net::PacketCipher& cipher, const base::Clock& clock, PeerCheck believe,
                MessageSink deliver);
  ~SessionDriver();
  SessionDriver(const SessionDriver&) = delete;
  SessionDriver& operator=(const SessionDriver&) = delete;

  // Opens the endpoint (port chosen by the system); stop() closes it and frees what is queued.
  void start(base::TickMs now);
  void stop();

  // The transport's step when 500 ms have passed since the last one, then up to
  // kMaxMessagesPerStep received messages: believed ones go to the sink in arrival order,
  // the others are dropped and counted. Returns how many were taken off the queue.
  std::size_t step(base::TickMs now);

  void send(std::uint32_t ip, std::uint16_t port, std::span<const std::uint8_t> record);
  // A sender for the session's own requests.
  RecordSender sender();

  // Messages dropped because their sender was not one the session talks to.
  std::uint64_t droppedFromStrangers() const { return droppedFromStrangers_; }
  net::MessageChannel& channel() { return *channel_; }

 private:
  std::unique_ptr<net::MessageChannel> channel_;
  PeerCheck believe_;
  MessageSink deliver_;
  base::TickMs lastTransportStep_ = 0;
  std::uint64_t droppedFromStrangers_ = 0;
};

}  // namespace session
