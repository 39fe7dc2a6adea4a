/*
 * Wires one SessionDriver's transport to one HallSession: the driver passes each received record
 * through hallBelieves and hands the believed ones to HallSession::dispatch. start, tick, step and
 * close run the driver and the session in a fixed order, and each call reads the clock once.
 * Navigations of the hall page go through HallLinkGate, and only a Take verdict reaches the
 * session.
 */
#include "session/hall/hall_driver.h"

#include "proto/hall_records.h"
#include "proto/message.h"
#include "session/hall/own_user.h"

namespace session {

bool hallBelieves(const HallSession& session, std::uint32_t ip, std::uint16_t port,
                  std::span<const std::uint8_t> record) {
  const auto command = proto::messageCommand(record);
  // A record whose command cannot be read is never believed.
  if (!command) return false;
  switch (*command) {
    case proto::cmdHallProbeAck:
      return session.login().isLoginServer(ip, port);
    case proto::cmdHallEnterRoomAck: {
      // An unreadable answer is dropped; otherwise its room id selects the pending request whose
      // address and port must match.
      const auto answer = proto::read<proto::HallEnterRoomAck>(record);
      return answer && session.roomRequests().awaitsEnterAnswer(answer->roomId, ip, port);
    }
    default:
      // ip 0 never matches, so a session whose server address is still 0 believes no ordinary hall
      // message.
      return session.connected() && ip != 0 && ip == session.serverIp() && port == kHallPort;
  }
}

HallDriver::HallDriver(const net::PacketCipher& cipher, const base::Clock& clock,
                       LoginSettings settings, HallShared& shared, HallView& view,
                       LoginStore& store)
    : clock_(clock),
      driver_(
          cipher, clock,
          [this](std::uint32_t ip, std::uint16_t port, std::span<const std::uint8_t> record) {
            return hallBelieves(*session_, ip, port, record);
          },
          [this](base::TickMs now, std::uint32_t ip, std::uint16_t port,
                 std::span<const std::uint8_t> record) {
            session_->dispatch(now, ip, port, record);
          }) {
  // Built after driver_ so it can take driver_.sender(); the two lambdas above dereference
  // session_, so no record may be handled before this assignment.
  session_ = std::make_unique<HallSession>(std::move(settings), shared, view, store,
                                           driver_.sender(), [] { return localOleNow(); });
}

// Closing here logs out and closes rooms before driver_ is destroyed; a second close() after an
// explicit one is harmless because HallSession::close returns early.
HallDriver::~HallDriver() {
  close();
}

void HallDriver::start() {
  const base::TickMs now = clock_.now();
  // The same `now` goes to both, so the transport's timers and the session's timers measure from
  // one reading.
  driver_.start(now);
  session_->start(now);
}

void HallDriver::tick() {
  const base::TickMs now = clock_.now();
  driver_.tick(now);
  session_->tick(now);
}

void HallDriver::handleMessages() { driver_.handleMessages(clock_.now()); }

void HallDriver::step() {
  const base::TickMs now = clock_.now();
  driver_.step(now);
  session_->tick(now);
}

void HallDriver::close() {
  session_->close();
  driver_.stop();
}

bool HallDriver::onNavigation(const PageNavigation& nav) {
  const base::TickMs now = clock_.now();
  // Only Take hands the link to the session; Load is the only case the page navigates itself, and
  // Refuse and Invalid both return false.
  switch (gate_.decide(now, nav, session_->login().hallPageUrl())) {
    case HallLinkGate::Verdict::Load:
      return true;
    case HallLinkGate::Verdict::Take:
      session_->onPageLink(now, nav.url);
      return false;
    case HallLinkGate::Verdict::Refuse:
    case HallLinkGate::Verdict::Invalid:
      break;
  }
  return false;
}

}  // namespace session
