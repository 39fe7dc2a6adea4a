/*
 * Runs one window's message channel: tick() steps the transport at most once per 500 ms, and
 * handleMessages() clears the arrival signal, drains a bounded share of the queue through
 * drainMessages, drops what the PeerCheck rejects and passes the rest to the sink, then raises the
 * signal again if messages remain. stop(), which the destructor also runs, deactivates the channel
 * and empties it.
 */
#include "session/session_driver.h"

#include "proto/record.h"

namespace session {

PeerCheck onlyFrom(std::uint32_t ip, std::uint16_t port) {
  return [ip, port](std::uint32_t fromIp, std::uint16_t fromPort, std::span<const std::uint8_t>) {
    // An ip of 0 believes nobody, so a room whose server address did not resolve accepts no
    // message, not even one from 0.0.0.0.
    return ip != 0 && fromIp == ip && fromPort == port;
  };
}

std::size_t drainMessages(const base::Clock& clock, const DispatchLimit& limit,
                          const TakeMessage& take, const HandleMessage& handle) {
  const base::TickMs started = limit.budgetMs > 0 ? clock.now() : 0;
  std::size_t taken = 0;
  // The count is checked before take(), so with maxMessages 64 the 65th message stays queued; the
  // time is checked only after handling, so when anything is queued at least one message is taken
  // whatever the budget.
  while (limit.maxMessages == 0 || taken < limit.maxMessages) {
    std::optional<net::InboundMessage> message = take();
    if (!message) break;
    ++taken;
    handle(*message);
    if (limit.budgetMs > 0 && base::elapsedMs(clock.now(), started) >= limit.budgetMs) break;
  }
  return taken;
}

SessionDriver::SessionDriver(const net::PacketCipher& cipher, const base::Clock& clock,
                             PeerCheck believe, MessageSink deliver, DispatchLimit limit)
    : clock_(clock),
      channel_(std::make_unique<net::MessageChannel>(cipher, proto::isMessage, clock)),
      believe_(std::move(believe)),
      deliver_(std::move(deliver)),
      limit_(limit) {}

SessionDriver::~SessionDriver() {
  stop();
}

void SessionDriver::start(base::TickMs now) {
  channel_->setActive(true);
  lastTransportStep_ = now;
}

void SessionDriver::stop() {
  channel_->setActive(false);
  channel_->clear();
  // A shut channel wakes nobody: a notifier left on a raised signal would fire forever.
  channel_->arrivals().clear();
}

void SessionDriver::tick(base::TickMs now) {
  // For example, with the last step at 1000, a tick at 1400 does nothing, and a tick at 1500 steps
  // the channel and moves the stamp to 1500.
  if (base::elapsedMs(now, lastTransportStep_) >= kTransportStepMs) {
    lastTransportStep_ = now;
    channel_->tick(now);
  }
}

std::size_t SessionDriver::handleMessages(base::TickMs now) {
  // Cleared before looking: a message queued from here on raises it again.
  channel_->arrivals().clear();
  const std::size_t taken = drainMessages(
      clock_, limit_, [this] { return channel_->takeOne(); },
      [this, now](net::InboundMessage& message) {
        if (!believe_ || !believe_(message.ip, message.port, message.data)) {
          ++droppedFromStrangers_;
          return;
        }
        deliver_(now, message.ip, message.port, message.data);
      });
  if (channel_->active() && channel_->queued() > 0) channel_->arrivals().raise();
  return taken;
}

void SessionDriver::send(std::uint32_t ip, std::uint16_t port,
                         std::span<const std::uint8_t> record) {
  // On Linux a datagram to 0.0.0.0 reaches this machine: an address that did not resolve
  // names no server.
  if (ip == 0) return;
  channel_->send(ip, port, record);
}

RecordSender SessionDriver::sender() {
  return [this](std::uint32_t ip, std::uint16_t port, std::span<const std::uint8_t> record) {
    send(ip, port, record);
  };
}

}  // namespace session
