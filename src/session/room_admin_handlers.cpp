// The administration records: all go to the administration frame's hook; the answer to a
// chat ban first settles its timed request. Put-outs, profiles and IP queries are the
// room's own (room_session_handlers.cpp, room_user_handlers.cpp).

#include "session/room_session.h"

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
  toHook(hooks_.admin, &RoomAdminHooks::onRoomChatBanned, m);
}

void RoomSession::onRoomBanChatAck(const proto::RoomBanChatAck& m) {
  watcher_.settle(proto::cmdRoomBanChatAck, m.user);
  toHook(hooks_.admin, &RoomAdminHooks::onRoomBanChatAck, m);
}

void RoomSession::onRoomManagerAdded(const proto::RoomManagerAdded& m) {
  toHook(hooks_.admin, &RoomAdminHooks::onRoomManagerAdded, m);
}

void RoomSession::onRoomTempManagerAdded(const proto::RoomTempManagerAdded& m) {
  toHook(hooks_.admin, &RoomAdminHooks::onRoomTempManagerAdded, m);
}

void RoomSession::onRoomManagerRemoved(const proto::RoomManagerRemoved& m) {
  toHook(hooks_.admin, &RoomAdminHooks::onRoomManagerRemoved, m);
}

void RoomSession::onRoomTempManagerRemoved(const proto::RoomTempManagerRemoved& m) {
  toHook(hooks_.admin, &RoomAdminHooks::onRoomTempManagerRemoved, m);
}

void RoomSession::onRoomSettings(const proto::RoomSettings& m) {
  toHook(hooks_.admin, &RoomAdminHooks::onRoomSettings, m);
}

void RoomSession::onRoomBlackUsers(const proto::RoomBlackUsers& m) {
  toHook(hooks_.admin, &RoomAdminHooks::onRoomBlackUsers, m);
}

void RoomSession::onRoomManagers(const proto::RoomManagers& m) {
  toHook(hooks_.admin, &RoomAdminHooks::onRoomManagers, m);
}

void RoomSession::onRoomTempManagers(const proto::RoomTempManagers& m) {
  toHook(hooks_.admin, &RoomAdminHooks::onRoomTempManagers, m);
}

void RoomSession::onRoomBlackIPs(const proto::RoomBlackIPs& m) {
  toHook(hooks_.admin, &RoomAdminHooks::onRoomBlackIPs, m);
}

void RoomSession::onRoomSetViceOwnerAck(const proto::RoomSetViceOwnerAck& m) {
  toHook(hooks_.admin, &RoomAdminHooks::onRoomSetViceOwnerAck, m);
}

void RoomSession::onRoomEditBlackIPAck(const proto::RoomEditBlackIPAck& m) {
  toHook(hooks_.admin, &RoomAdminHooks::onRoomEditBlackIPAck, m);
}

void RoomSession::onRoomCloseRoomAck(const proto::RoomCloseRoomAck& m) {
  toHook(hooks_.admin, &RoomAdminHooks::onRoomCloseRoomAck, m);
}

void RoomSession::onRoomAddManagerAck(const proto::RoomAddManagerAck& m) {
  toHook(hooks_.admin, &RoomAdminHooks::onRoomAddManagerAck, m);
}

void RoomSession::onRoomDelManagerAck(const proto::RoomDelManagerAck& m) {
  toHook(hooks_.admin, &RoomAdminHooks::onRoomDelManagerAck, m);
}

void RoomSession::onRoomAddBlackUserAck(const proto::RoomAddBlackUserAck& m) {
  toHook(hooks_.admin, &RoomAdminHooks::onRoomAddBlackUserAck, m);
}

void RoomSession::onRoomDelBlackUserAck(const proto::RoomDelBlackUserAck& m) {
  toHook(hooks_.admin, &RoomAdminHooks::onRoomDelBlackUserAck, m);
}

}  // namespace session
