#pragma once
// A hall session with its own message channel, for programs without windows (the headless
// client and the end-to-end tests): step() does what the hall window's timers do.

#include <memory>

#include "base/clock.h"
#include "net/message_channel.h"
#include "net/packet_cipher.h"
#include "session/hall_session.h"

namespace session {

class HallDriver {
 public:
  static constexpr base::TickMs kTransportStepMs = 500;

  HallDriver(const net::PacketCipher& cipher, const base::Clock& clock, LoginSettings settings,
             HallShared& shared, HallView& view, LoginStore& store);
  ~HallDriver();

  // Opens the endpoint and starts probing with the credentials in the shared own record.
  void start();
  // One dispatch tick: the transport's 500 ms step when due, one received message, the
  // session's timers.
  void step();

  HallSession& session() { return *session_; }
  net::MessageChannel& channel() { return *channel_; }

 private:
  const base::Clock& clock_;
  std::unique_ptr<net::MessageChannel> channel_;
  std::unique_ptr<HallSession> session_;
  base::TickMs lastTransportStep_ = 0;
};

}  // namespace session
