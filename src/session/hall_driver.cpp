/*
 * Owns a message channel and a hall session wired to it: the session's send callback posts records
 * through the channel, and received messages are dispatched back into the session. start activates
 * the channel and starts the session; step then drives the transport, one message and the
 * session's timers.
 */
#include "session/hall_driver.h"

#include "proto/record.h"
#include "session/own_user.h"

namespace session {

HallDriver::HallDriver(const net::PacketCipher& cipher, const base::Clock& clock,
                       LoginSettings settings, HallShared& shared, HallView& view, LoginStore& store)
    : clock_(clock), channel_(std::make_unique<net::MessageChannel>(cipher, proto::isMessage, clock)) {
  // Built after channel_, which the send callback dereferences.
  session_ = std::make_unique<HallSession>(
      std::move(settings), shared, view, store,
      [this](std::uint32_t ip, std::uint16_t port, std::span<const std::uint8_t> record) {
        channel_->send(ip, port, record);
      },
      [] { return localOleNow(); });
}

// The session closes while the channel is still active, then the channel is deactivated and
// cleared.
HallDriver::~HallDriver() {
  session_->close();
  channel_->setActive(false);
  channel_->clear();
}

void HallDriver::start() {
  channel_->setActive(true);
  lastTransportStep_ = clock_.now();
  session_->start(clock_.now());
}

void HallDriver::step() {
  const base::TickMs now = clock_.now();
  if (base::elapsedMs(now, lastTransportStep_) >= kTransportStepMs) {
    lastTransportStep_ = now;
    channel_->tick(now);
  }
  // At most one message is handled per step; more stay queued for later steps.
  if (auto message = channel_->takeOne()) {
    session_->dispatch(now, message->ip, message->port, message->data);
  }
  session_->tick(now);
}

}  // namespace session
