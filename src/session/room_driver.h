#pragma once
// One open room with its own message channel: the endpoint, its receive thread and queue,
// the 500 ms transport step, and the room session's 30 ms processing tick. Only the room
// server is heard (the session drops anybody else's messages and counts them). Once the
// room has ended the endpoint is shut, so nothing more arrives.

#include <memory>

#include "base/clock.h"
#include "net/message_channel.h"
#include "net/packet_cipher.h"
#include "session/room_session.h"

namespace session {

class RoomDriver {
 public:
  static constexpr base::TickMs kTransportStepMs = 500;

  RoomDriver(const net::PacketCipher& cipher, const base::Clock& clock, RoomView& view,
             RoomHooks hooks = {}, RoomSessionOptions options = {});
  // Shuts the endpoint and drops what is queued; sends nothing (closing is close()'s job).
  ~RoomDriver();
  RoomDriver(const RoomDriver&) = delete;
  RoomDriver& operator=(const RoomDriver&) = delete;

  // Opens the endpoint and enters the room.
  void enter(const proto::SelfInfo& self, const proto::RoomInfo& room);
  // One 30 ms tick: the transport's step when due, then the session's tick, which drains the
  // queue within its budget.
  void step();
  // The user closes the room: mic release, leave, exit, then the endpoint is shut.
  void close();

  RoomSession& session() { return *session_; }
  net::MessageChannel& channel() { return *channel_; }
  bool ended() const { return session_->ended(); }

 private:
  void shut();

  const base::Clock& clock_;
  std::unique_ptr<net::MessageChannel> channel_;
  std::unique_ptr<RoomSession> session_;
  base::TickMs lastTransportStep_ = 0;
};

}  // namespace session
