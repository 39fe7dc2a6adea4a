// The gift, seal, horn and balance records: all go to the gift frame's hook; the answers to a
// gift and to an exchange first settle their timed requests.

#include "session/room_session.h"

namespace session {

// Like every handler here, hands the decoded record to the gift frame's hook through toHook; this
// handler changes no room state of its own.
void RoomSession::onRoomGift(const proto::RoomGift& m) {
  toHook(hooks_.gifts, &RoomGiftHooks::onRoomGift, m);
}

void RoomSession::onRoomSendGiftAck(const proto::RoomSendGiftAck& m) {
  // The timed request is keyed by command and receiver, so the settle matches the gift sent to
  // that user, and it happens before the frame hears the answer.
  watcher_.settle(proto::cmdRoomSendGiftAck, m.receiver);
  toHook(hooks_.gifts, &RoomGiftHooks::onRoomSendGiftAck, m);
}

void RoomSession::onRoomShowGiftList(const proto::RoomShowGiftList& m) {
  // The server's whole list, as on joining: both lists are replaced.
  replaceGiftShows(m.shows);
  // Runs after replaceGiftShows, so the view's lists are already the new ones when the frame hears
  // the record.
  toHook(hooks_.gifts, &RoomGiftHooks::onRoomShowGiftList, m);
}

void RoomSession::onRoomPointsAdded(const proto::RoomPointsAdded& m) {
  toHook(hooks_.gifts, &RoomGiftHooks::onRoomPointsAdded, m);
}

void RoomSession::onRoomBalance(const proto::RoomBalance& m) {
  toHook(hooks_.gifts, &RoomGiftHooks::onRoomBalance, m);
}

void RoomSession::onRoomExchangeAck(const proto::RoomExchangeAck& m) {
  // Settled under the exchange command and the record's user before the frame hears the answer,
  // the same order as for a gift.
  watcher_.settle(proto::cmdRoomExchangeAck, m.user);
  toHook(hooks_.gifts, &RoomGiftHooks::onRoomExchangeAck, m);
}

// Seal answers and seal notices are only forwarded; no timed request is settled for them.
void RoomSession::onRoomAddSealAck(const proto::RoomAddSealAck& m) {
  toHook(hooks_.gifts, &RoomGiftHooks::onRoomAddSealAck, m);
}

void RoomSession::onRoomClearSealAck(const proto::RoomClearSealAck& m) {
  toHook(hooks_.gifts, &RoomGiftHooks::onRoomClearSealAck, m);
}

void RoomSession::onRoomSealAdded(const proto::RoomSealAdded& m) {
  toHook(hooks_.gifts, &RoomGiftHooks::onRoomSealAdded, m);
}

void RoomSession::onRoomSealRemoved(const proto::RoomSealRemoved& m) {
  toHook(hooks_.gifts, &RoomGiftHooks::onRoomSealRemoved, m);
}

void RoomSession::onRoomHorn(const proto::RoomHorn& m) {
  toHook(hooks_.gifts, &RoomGiftHooks::onRoomHorn, m);
}

void RoomSession::onRoomGiftNews(const proto::RoomGiftNews& m) {
  toHook(hooks_.gifts, &RoomGiftHooks::onRoomGiftNews, m);
}

void RoomSession::onRoomHornEx(const proto::RoomHornEx& m) {
  toHook(hooks_.gifts, &RoomGiftHooks::onRoomHornEx, m);
}

// Unlike the gift and exchange answers, the horn answer settles no timed request.
void RoomSession::onRoomSendHornAck(const proto::RoomSendHornAck& m) {
  toHook(hooks_.gifts, &RoomGiftHooks::onRoomSendHornAck, m);
}

void RoomSession::onRoomLuckGift(const proto::RoomLuckGift& m) {
  toHook(hooks_.gifts, &RoomGiftHooks::onRoomLuckGift, m);
}

void RoomSession::onRoomGameWin(const proto::RoomGameWin& m) {
  toHook(hooks_.gifts, &RoomGiftHooks::onRoomGameWin, m);
}

void RoomSession::onRoomGameResult(const proto::RoomGameResult& m) {
  toHook(hooks_.gifts, &RoomGiftHooks::onRoomGameResult, m);
}

void RoomSession::onRoomGiftValue(const proto::RoomGiftValue& m) {
  toHook(hooks_.gifts, &RoomGiftHooks::onRoomGiftValue, m);
}

}  // namespace session
