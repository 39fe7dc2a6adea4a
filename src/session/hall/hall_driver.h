#pragma once
// The hall session with its message channel and the page's gate: what the hall window (and
// the headless client and the end-to-end tests) owns. The window only draws, calls tick()
// from its 100 ms timer and handleMessages() when wakeFd() turns readable.

#include <cstdint>
#include <memory>
#include <span>

#include "base/clock.h"
#include "net/packet_cipher.h"
#include "session/hall/hall_link_gate.h"
#include "session/hall/hall_session.h"
#include "session/session_driver.h"

namespace session {

// Which senders the hall believes: a probe answer only from a configured login server; an
// enter-room answer only from the address and port its request went to; everything else
// only from the hall server, once one answered the probe.
bool hallBelieves(const HallSession& session, std::uint32_t ip, std::uint16_t port,
                  std::span<const std::uint8_t> record);

class HallDriver {
 public:
  static constexpr base::TickMs kTransportStepMs = SessionDriver::kTransportStepMs;

  HallDriver(const net::PacketCipher& cipher, const base::Clock& clock, LoginSettings settings,
             HallShared& shared, HallView& view, LoginStore& store);
  ~HallDriver();

  // Opens the endpoint and starts probing with the credentials in the shared own record.
  void start();
  // The timers: the transport's 500 ms step when due and the session's own.
  void tick();
  // A bounded batch of received messages from believed senders, when wakeFd() turned
  // readable.
  void handleMessages();
  // Both, for an owner that polls.
  void step();
  // Readable while received messages wait.
  int wakeFd() const { return driver_.wakeFd(); }
  // The hall closes: logout, rooms closed, endpoint closed.
  void close();

  // A navigation of the hall page. Returns whether the page may load it; the hall's own
  // link schemes never load, whether taken or refused.
  bool onNavigation(const PageNavigation& nav);
  void gameCentreEnded() { gate_.gameCentreEnded(); }

  HallSession& session() { return *session_; }
  const HallSession& session() const { return *session_; }
  const HallLinkGate& gate() const { return gate_; }
  net::MessageChannel& channel() { return driver_.channel(); }
  // Messages dropped because they came from a sender the hall does not talk to.
  std::uint64_t droppedFromStrangers() const { return driver_.droppedFromStrangers(); }

 private:
  const base::Clock& clock_;
  SessionDriver driver_;
  std::unique_ptr<HallSession> session_;
  HallLinkGate gate_;
};

}  // namespace session
