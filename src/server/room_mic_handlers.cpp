/*
 * Fifteen handlers for microphones, the queue, watching, friends and recordings; each ignores its
 * decoded record and passes the request to unhandled_.drop under its own command constant. None of
 * them reads or changes shared state here, so they may be called in any order.
 */
#include "server/room_mic_handlers.h"

#include "proto/commands.h"

namespace server {

// The record is never read; only the command constant passed to drop tells this request from the
// others.
void RoomMicHandlers::onRoomGetMicStream(const proto::RoomGetMicStream&, const Request& req) {
  unhandled_.drop(proto::cmdRoomGetMicStream, req);
}

void RoomMicHandlers::onRoomMicRequest(const proto::RoomMicRequest&, const Request& req) {
  unhandled_.drop(proto::cmdRoomMicRequest, req);
}

void RoomMicHandlers::onRoomHoldMic(const proto::RoomHoldMic&, const Request& req) {
  unhandled_.drop(proto::cmdRoomHoldMic, req);
}

void RoomMicHandlers::onRoomAddMicTime(const proto::RoomAddMicTime&, const Request& req) {
  unhandled_.drop(proto::cmdRoomAddMicTime, req);
}

void RoomMicHandlers::onRoomMoveQueue(const proto::RoomMoveQueue&, const Request& req) {
  unhandled_.drop(proto::cmdRoomMoveQueue, req);
}

void RoomMicHandlers::onRoomBuyPaidMic(const proto::RoomBuyPaidMic&, const Request& req) {
  unhandled_.drop(proto::cmdRoomBuyPaidMic, req);
}

void RoomMicHandlers::onRoomRemoveFriend(const proto::RoomRemoveFriend&, const Request& req) {
  unhandled_.drop(proto::cmdRoomRemoveFriend, req);
}

// Asking for a connected microphone and answering it are separate commands, so each is dropped
// under its own constant.
void RoomMicHandlers::onRoomConnectMic(const proto::RoomConnectMic&, const Request& req) {
  unhandled_.drop(proto::cmdRoomConnectMic, req);
}

void RoomMicHandlers::onRoomConnectMicAnswer(const proto::RoomConnectMicAnswer&, const Request& req) {
  unhandled_.drop(proto::cmdRoomConnectMicAnswer, req);
}

void RoomMicHandlers::onRoomStopWatch(const proto::RoomStopWatch&, const Request& req) {
  unhandled_.drop(proto::cmdRoomStopWatch, req);
}

void RoomMicHandlers::onRoomForbidWatch(const proto::RoomForbidWatch&, const Request& req) {
  unhandled_.drop(proto::cmdRoomForbidWatch, req);
}

// Friend and recording requests likewise pair with answer handlers below, each dropped on its own.
void RoomMicHandlers::onRoomFriendRequest(const proto::RoomFriendRequest&, const Request& req) {
  unhandled_.drop(proto::cmdRoomFriendRequest, req);
}

void RoomMicHandlers::onRoomFriendAnswer(const proto::RoomFriendAnswer&, const Request& req) {
  unhandled_.drop(proto::cmdRoomFriendAnswer, req);
}

void RoomMicHandlers::onRoomRecordRequest(const proto::RoomRecordRequest&, const Request& req) {
  unhandled_.drop(proto::cmdRoomRecordRequest, req);
}

// The answer is dropped like the request; nothing links the two here.
void RoomMicHandlers::onRoomRecordAnswer(const proto::RoomRecordAnswer&, const Request& req) {
  unhandled_.drop(proto::cmdRoomRecordAnswer, req);
}

}  // namespace server
