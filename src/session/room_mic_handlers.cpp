// The microphone records: all go to the mic frames' hook; the answers to a private-mic
// request first settle its timed request.

#include "session/room_session.h"

namespace session {

// Each handler in this file passes the decoded record unchanged to the matching RoomMicHooks
// member through toHook, so a change in what a record means belongs in the mic hooks, not here.
void RoomSession::onRoomConnectMic(const proto::RoomConnectMic& m) {
  toHook(hooks_.mics, &RoomMicHooks::onRoomConnectMic, m);
}

void RoomSession::onRoomConnectMicAnswer(const proto::RoomConnectMicAnswer& m) {
  toHook(hooks_.mics, &RoomMicHooks::onRoomConnectMicAnswer, m);
}

void RoomSession::onRoomStopWatch(const proto::RoomStopWatch& m) {
  toHook(hooks_.mics, &RoomMicHooks::onRoomStopWatch, m);
}

void RoomSession::onRoomForbidWatch(const proto::RoomForbidWatch& m) {
  toHook(hooks_.mics, &RoomMicHooks::onRoomForbidWatch, m);
}

void RoomSession::onRoomFriendRequest(const proto::RoomFriendRequest& m) {
  toHook(hooks_.mics, &RoomMicHooks::onRoomFriendRequest, m);
}

void RoomSession::onRoomFriendAnswer(const proto::RoomFriendAnswer& m) {
  toHook(hooks_.mics, &RoomMicHooks::onRoomFriendAnswer, m);
}

void RoomSession::onRoomRecordRequest(const proto::RoomRecordRequest& m) {
  toHook(hooks_.mics, &RoomMicHooks::onRoomRecordRequest, m);
}

void RoomSession::onRoomRecordAnswer(const proto::RoomRecordAnswer& m) {
  toHook(hooks_.mics, &RoomMicHooks::onRoomRecordAnswer, m);
}

void RoomSession::onRoomMicAck(const proto::RoomMicAck& m) {
  toHook(hooks_.mics, &RoomMicHooks::onRoomMicAck, m);
}

void RoomSession::onRoomMicChanged(const proto::RoomMicChanged& m) {
  toHook(hooks_.mics, &RoomMicHooks::onRoomMicChanged, m);
}

// Mic state lists only reach the hook; publicPanelUsers_ is changed through setPublicPanelUser,
// onUserLeft and onKicked, not here.
void RoomSession::onRoomMicStates(const proto::RoomMicStates& m) {
  toHook(hooks_.mics, &RoomMicHooks::onRoomMicStates, m);
}

void RoomSession::onRoomMicQueue(const proto::RoomMicQueue& m) {
  toHook(hooks_.mics, &RoomMicHooks::onRoomMicQueue, m);
}

void RoomSession::onRoomMicQueueAlt(const proto::RoomMicQueueAlt& m) {
  toHook(hooks_.mics, &RoomMicHooks::onRoomMicQueueAlt, m);
}

void RoomSession::onRoomPublicMicStream(const proto::RoomPublicMicStream& m) {
  toHook(hooks_.mics, &RoomMicHooks::onRoomPublicMicStream, m);
}

void RoomSession::onRoomMicPanelSwitch(const proto::RoomMicPanelSwitch& m) {
  toHook(hooks_.mics, &RoomMicHooks::onRoomMicPanelSwitch, m);
}

// Only forwarded: privatePanels_ is left as it is, and the mic frames update it through
// setPrivatePanelOpen.
void RoomSession::onRoomPrivateMicDropped(const proto::RoomPrivateMicDropped& m) {
  toHook(hooks_.mics, &RoomMicHooks::onRoomPrivateMicDropped, m);
}

void RoomSession::onRoomMicTimeAdded(const proto::RoomMicTimeAdded& m) {
  toHook(hooks_.mics, &RoomMicHooks::onRoomMicTimeAdded, m);
}

void RoomSession::onRoomQueueMoved(const proto::RoomQueueMoved& m) {
  toHook(hooks_.mics, &RoomMicHooks::onRoomQueueMoved, m);
}

void RoomSession::onRoomHoldMicAck(const proto::RoomHoldMicAck& m) {
  toHook(hooks_.mics, &RoomMicHooks::onRoomHoldMicAck, m);
}

void RoomSession::onRoomAddMicTimeAck(const proto::RoomAddMicTimeAck& m) {
  toHook(hooks_.mics, &RoomMicHooks::onRoomAddMicTimeAck, m);
}

void RoomSession::onRoomMoveQueueAck(const proto::RoomMoveQueueAck& m) {
  toHook(hooks_.mics, &RoomMicHooks::onRoomMoveQueueAck, m);
}

void RoomSession::onRoomVideoClosed(const proto::RoomVideoClosed& m) {
  toHook(hooks_.mics, &RoomMicHooks::onRoomVideoClosed, m);
}

// A failed private-mic request is keyed by the user it asked, so m.user is the key; the timed
// request is settled before the hook runs, so it cannot also run out later.
void RoomSession::onRoomConnectMicFailed(const proto::RoomConnectMicFailed& m) {
  watcher_.settle(proto::cmdRoomConnectMicFailed, m.user);
  toHook(hooks_.mics, &RoomMicHooks::onRoomConnectMicFailed, m);
}

// A grant is keyed by the mic's owner rather than by a user field, so m.owner settles the same
// request that a failure would settle by m.user.
void RoomSession::onRoomConnectMicGranted(const proto::RoomConnectMicGranted& m) {
  watcher_.settle(proto::cmdRoomConnectMicGranted, m.owner);
  toHook(hooks_.mics, &RoomMicHooks::onRoomConnectMicGranted, m);
}

// Unlike the two connect-mic answers above, the friend answers settle no watched request here.
void RoomSession::onRoomFriendFailed(const proto::RoomFriendFailed& m) {
  toHook(hooks_.mics, &RoomMicHooks::onRoomFriendFailed, m);
}

void RoomSession::onRoomFriendResult(const proto::RoomFriendResult& m) {
  toHook(hooks_.mics, &RoomMicHooks::onRoomFriendResult, m);
}

void RoomSession::onRoomFriendRemoved(const proto::RoomFriendRemoved& m) {
  toHook(hooks_.mics, &RoomMicHooks::onRoomFriendRemoved, m);
}

void RoomSession::onRoomForbidWatchAck(const proto::RoomForbidWatchAck& m) {
  toHook(hooks_.mics, &RoomMicHooks::onRoomForbidWatchAck, m);
}

// The paid-mic offer and its buy answer go only to the hook; the session's coins_ and points_ are
// not touched here.
void RoomSession::onRoomPaidMicOffer(const proto::RoomPaidMicOffer& m) {
  toHook(hooks_.mics, &RoomMicHooks::onRoomPaidMicOffer, m);
}

void RoomSession::onRoomBuyPaidMicAck(const proto::RoomBuyPaidMicAck& m) {
  toHook(hooks_.mics, &RoomMicHooks::onRoomBuyPaidMicAck, m);
}

void RoomSession::onRoomPaidViewEnded(const proto::RoomPaidViewEnded& m) {
  toHook(hooks_.mics, &RoomMicHooks::onRoomPaidViewEnded, m);
}

}  // namespace session
