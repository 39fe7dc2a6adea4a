#pragma once
// One open room with its own message channel: the shared session driver (endpoint, receive
// thread and queue, the 500 ms transport step, the sender check) draining the queue within
// the room's dispatch budget when messages arrive, and the room session's 30 ms timers. Only
// the room server is heard. Once the room has ended the endpoint is shut, so nothing more
// arrives.

#include <memory>

#include "base/clock.h"
#include "net/message_channel.h"
#include "net/packet_cipher.h"
#include "session/room/room_session.h"
#include "session/session_driver.h"

namespace session {

class RoomDriver {
 public:
  static constexpr base::TickMs kTransportStepMs = SessionDriver::kTransportStepMs;

  RoomDriver(const net::PacketCipher& cipher, const base::Clock& clock, RoomView& view,
             RoomHooks hooks = {}, RoomSessionOptions options = {});
  // Shuts the endpoint and drops what is queued; sends nothing (closing is close()'s job).
  ~RoomDriver();
  RoomDriver(const RoomDriver&) = delete;
  RoomDriver& operator=(const RoomDriver&) = delete;

  // Opens the endpoint and enters the room.
  void enter(const proto::SelfInfo& self, const proto::RoomInfo& room);
  // The same with what the hall hands every room (RoomEntry).
  void enter(const RoomEntry& entry);
  // One 30 ms tick of the timers: the session's (deadlines, gift pacing, keep-alive, mic
  // countdown, own seal), then the transport's step when due.
  void tick();
  // The queued messages within the dispatch budget, when wakeFd() turned readable.
  void handleMessages();
  // Both, for an owner that polls on its tick instead of watching wakeFd().
  void step();
  // Readable while received messages wait (see SessionDriver::wakeFd).
  int wakeFd() const { return driver_->wakeFd(); }
  // The user closes the room: mic release, leave, exit, then the endpoint is shut.
  void close();

  RoomSession& session() { return *session_; }
  net::MessageChannel& channel() { return driver_->channel(); }
  bool ended() const { return session_->ended(); }

 private:
  void shut();

  const base::Clock& clock_;
  std::unique_ptr<SessionDriver> driver_;
  std::unique_ptr<RoomSession> session_;
};

}  // namespace session
