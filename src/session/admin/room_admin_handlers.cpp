// The administration records the room does its own work on before the administration frame's
// hook hears them: the chat ban marks the lists, its answer settles its timed request. The
// other administration records go straight to the hook (RoomHookForwarders); put-outs,
// profiles and IP queries are the room's own (room_session_handlers.cpp,
// room_user_handlers.cpp).

#include "session/room/room_session.h"

namespace session {

// The ban flags are the room's own: the chat frame refuses the own lines while `banned_`
// holds, and the lists mark the banned user, whether or not an administration frame exists.
void RoomSession::onRoomChatBanned(const proto::RoomChatBanned& m) {
  proto::RoomUser* user = users_->store().listedUser(m.user);
  const bool operatorKnown = m.operatorId == UserStore::kEveryoneId ||
                             users_->store().listedUser(m.operatorId) != nullptr;
  if (!user || !operatorKnown) return;
  user->chatBanned = !m.lifted;
  if (m.user == users_->ownId()) banned_ = !m.lifted;
  users_->retestUser(m.user);
  Forward::onRoomChatBanned(m);
}

void RoomSession::onRoomBanChatAck(const proto::RoomBanChatAck& m) {
  watcher_.settle(proto::cmdRoomBanChatAck, m.user);
  Forward::onRoomBanChatAck(m);
}

}  // namespace session
