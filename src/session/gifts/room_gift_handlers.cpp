// The gift records the room does its own work on before the gift frame's hook hears them: the
// answers to a gift and to an exchange settle their timed requests, and the show list
// replaces the room's. The other gift records go straight to the hook (RoomHookForwarders).

#include "session/room/room_session.h"

namespace session {

void RoomSession::onRoomSendGiftAck(const proto::RoomSendGiftAck& m) {
  watcher_.settle(proto::cmdRoomSendGiftAck, m.receiver);
  Forward::onRoomSendGiftAck(m);
}

void RoomSession::onRoomShowGiftList(const proto::RoomShowGiftList& m) {
  // The server's whole list, as on joining: both lists are replaced.
  replaceGiftShows(m.shows);
  Forward::onRoomShowGiftList(m);
}

void RoomSession::onRoomExchangeAck(const proto::RoomExchangeAck& m) {
  watcher_.settle(proto::cmdRoomExchangeAck, m.user);
  Forward::onRoomExchangeAck(m);
}

}  // namespace session
