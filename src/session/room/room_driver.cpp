/*
 * Joins a shared session driver and a room session into one room. The driver's sender check and
 * record handler call into the session, and the session's send function calls back into the
 * driver. Each entry point reads the clock once and passes that time on. As soon as the session
 * reports it has ended, the endpoint is shut.
 */
#include "session/room/room_driver.h"

namespace session {

RoomDriver::RoomDriver(const net::PacketCipher& cipher, const base::Clock& clock, RoomView& view,
                       RoomHooks hooks, RoomSessionOptions options)
    : clock_(clock) {
  const DispatchLimit limit{0, options.dispatchBudgetMs};
  // These callbacks dereference session_, which is set only below, so nothing may call them before
  // the constructor returns.
  driver_ = std::make_unique<SessionDriver>(
      cipher, clock,
      [this](std::uint32_t ip, std::uint16_t port, std::span<const std::uint8_t>) {
        return session_->fromRoomServer(ip, port);
      },
      [this](base::TickMs now, std::uint32_t ip, std::uint16_t port,
             std::span<const std::uint8_t> record) { session_->dispatch(now, ip, port, record); },
      limit);
  session_ = std::make_unique<RoomSession>(
      clock,
      [this](std::uint32_t ip, std::uint16_t port, proto::ByteView record) {
        driver_->send(ip, port, record);
      },
      view, hooks, std::move(options));
}

RoomDriver::~RoomDriver() {
  shut();
}

void RoomDriver::enter(const proto::SelfInfo& self, const proto::RoomInfo& room) {
  driver_->start(clock_.now());
  session_->enterRoom(self, room, clock_.now());
}

void RoomDriver::enter(const RoomEntry& entry) {
  driver_->start(clock_.now());
  session_->enterRoom(entry, clock_.now());
}

void RoomDriver::tick() {
  if (session_->ended()) return;
  const base::TickMs now = clock_.now();
  session_->tick(now);
  // The session's tick can end the room on loss; the transport step is then skipped and the
  // endpoint shut.
  if (!session_->ended()) driver_->tick(now);
  if (session_->ended()) shut();
}

void RoomDriver::handleMessages() {
  if (session_->ended()) return;
  driver_->handleMessages(clock_.now());
  if (session_->ended()) shut();
}

void RoomDriver::step() {
  tick();
  handleMessages();
}

void RoomDriver::shut() {
  driver_->stop();
}

// The session's mic releases and leave still go out through the endpoint, so it is shut only after
// them.
void RoomDriver::close() {
  session_->close();
  shut();
}

}  // namespace session
