// The microphone records the room does its own work on before the mic frames' hook hears
// them: the answers to a private-mic request settle its timed request. The other mic records
// go straight to the hook (RoomHookForwarders).

#include "session/room/room_session.h"

namespace session {

void RoomSession::onRoomConnectMicFailed(const proto::RoomConnectMicFailed& m) {
  watcher_.settle(proto::cmdRoomConnectMicFailed, m.user);
  Forward::onRoomConnectMicFailed(m);
}

void RoomSession::onRoomConnectMicGranted(const proto::RoomConnectMicGranted& m) {
  watcher_.settle(proto::cmdRoomConnectMicGranted, m.owner);
  Forward::onRoomConnectMicGranted(m);
}

}  // namespace session
