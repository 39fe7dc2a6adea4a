/*
 * Ties a room session to its own message channel: the session sends through a lambda into the
 * channel, and each step runs the channel's tick at most every 500 ms, then the session's tick. An
 * ended session shuts the endpoint.
 */
#include "session/room_driver.h"

#include "proto/record.h"

namespace session {

RoomDriver::RoomDriver(const net::PacketCipher& cipher, const base::Clock& clock, RoomView& view,
                       RoomHooks hooks, RoomSessionOptions options)
    : clock_(clock), channel_(std::make_unique<net::MessageChannel>(cipher, proto::isMessage, clock)) {
  // Made after channel_, which its send lambda uses through this.
  session_ = std::make_unique<RoomSession>(
      clock,
      [this](std::uint32_t ip, std::uint16_t port, proto::ByteView record) {
        channel_->send(ip, port, record);
      },
      view, hooks, std::move(options));
}

RoomDriver::~RoomDriver() {
  shut();
}

void RoomDriver::enter(const proto::SelfInfo& self, const proto::RoomInfo& room) {
  channel_->setActive(true);
  lastTransportStep_ = clock_.now();
  session_->enterRoom(self, room, clock_.now());
}

void RoomDriver::step() {
  const base::TickMs now = clock_.now();
  if (base::elapsedMs(now, lastTransportStep_) >= kTransportStepMs) {
    lastTransportStep_ = now;
    channel_->tick(now);
  }
  // An ended session is not ticked again.
  if (session_->ended()) return;
  session_->tick(now, [this] { return channel_->takeOne(); });
  if (session_->ended()) shut();
}

void RoomDriver::shut() {
  channel_->setActive(false);
  channel_->clear();
}

void RoomDriver::close() {
  session_->close();
  shut();
}

}  // namespace session
