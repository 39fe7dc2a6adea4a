#pragma once
// What every window that talks to a server does with its message channel, kept out of the
// windows: the transport's 500 ms step, a bounded share of received messages per tick (a
// count, or a time budget on the injected clock), and a check of each sender before anything
// is dispatched. The hall, the registration dialog and each room own one; their windows call
// handleMessages(now) when wakeFd() turns readable and tick(now) from a timer.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>

#include "base/clock.h"
#include "net/message_channel.h"
#include "net/packet_cipher.h"
#include "session/hall/login_exchange.h"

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

// How much of one step the received messages may take.
struct DispatchLimit {
  // A room join alone brings several records; the hall takes this many at most per step, so
  // a flood cannot hold the main thread and the rest waits for the next step.
  static constexpr std::size_t kDefaultMaxMessages = 64;

  std::size_t maxMessages = kDefaultMaxMessages;  // 0: no count bound
  // Time the step may spend on messages, on the injected clock (0: no time bound). A busy
  // room drains its queue this way, so it never falls behind while the queue keeps filling.
  base::TickMs budgetMs = 0;
};

using TakeMessage = std::function<std::optional<net::InboundMessage>()>;
using HandleMessage = std::function<void(net::InboundMessage& message)>;

// Takes messages in arrival order and hands each on until nothing is queued or the limit is
// reached; at least one is taken when one is queued, so a slow clock never stalls the owner.
// Returns how many were taken.
std::size_t drainMessages(const base::Clock& clock, const DispatchLimit& limit,
                          const TakeMessage& take, const HandleMessage& handle);

class SessionDriver {
 public:
  static constexpr base::TickMs kTransportStepMs = 500;
  static constexpr std::size_t kMaxMessagesPerStep = DispatchLimit::kDefaultMaxMessages;

  // `cipher` and `clock` must outlive the driver; `clock` measures a time budget.
  SessionDriver(const net::PacketCipher& cipher, const base::Clock& clock, PeerCheck believe,
                MessageSink deliver, DispatchLimit limit = {});
  ~SessionDriver();
  SessionDriver(const SessionDriver&) = delete;
  SessionDriver& operator=(const SessionDriver&) = delete;

  // Opens the endpoint (port chosen by the system); stop() closes it and frees what is queued.
  void start(base::TickMs now);
  void stop();

  // The transport's step when 500 ms have passed since the last one: the owner's timer.
  void tick(base::TickMs now);
  // The received messages within the limit: believed ones go to the sink in arrival order,
  // the others are dropped and counted. Returns how many were taken off the queue. What the
  // limit left queued raises the arrival signal again, so the owner comes back for it after
  // its other events rather than on its next tick.
  std::size_t handleMessages(base::TickMs now);
  // Both, for an owner that polls instead of watching wakeFd().
  std::size_t step(base::TickMs now) {
    tick(now);
    return handleMessages(now);
  }
  // Readable when messages wait: the owner watches it and calls handleMessages().
  int wakeFd() const { return channel_->arrivals().fd(); }

  void send(std::uint32_t ip, std::uint16_t port, std::span<const std::uint8_t> record);
  // A sender for the session's own requests.
  RecordSender sender();

  // Messages dropped because their sender was not one the session talks to.
  std::uint64_t droppedFromStrangers() const { return droppedFromStrangers_; }
  net::MessageChannel& channel() { return *channel_; }

 private:
  const base::Clock& clock_;
  std::unique_ptr<net::MessageChannel> channel_;
  PeerCheck believe_;
  MessageSink deliver_;
  DispatchLimit limit_;
  base::TickMs lastTransportStep_ = 0;
  std::uint64_t droppedFromStrangers_ = 0;
};

}  // namespace session
