#include "server/room_mic_handlers.h"

#include "proto/commands.h"

namespace server {

void RoomMicHandlers::onRoomGetMicStream(proto::ByteView, const Request& req) {
  unhandled_.drop(proto::cmdRoomGetMicStream, req);
}

void RoomMicHandlers::onRoomMicRequest(proto::ByteView, const Request& req) {
  unhandled_.drop(proto::cmdRoomMicRequest, req);
}

void RoomMicHandlers::onRoomHoldMic(proto::ByteView, const Request& req) {
  unhandled_.drop(proto::cmdRoomHoldMic, req);
}

void RoomMicHandlers::onRoomAddMicTime(proto::ByteView, const Request& req) {
  unhandled_.drop(proto::cmdRoomAddMicTime, req);
}

void RoomMicHandlers::onRoomMoveQueue(proto::ByteView, const Request& req) {
  unhandled_.drop(proto::cmdRoomMoveQueue, req);
}

void RoomMicHandlers::onRoomBuyPaidMic(proto::ByteView, const Request& req) {
  unhandled_.drop(proto::cmdRoomBuyPaidMic, req);
}

void RoomMicHandlers::onRoomRemoveFriend(proto::ByteView, const Request& req) {
  unhandled_.drop(proto::cmdRoomRemoveFriend, req);
}

void RoomMicHandlers::onRoomConnectMic(proto::ByteView, const Request& req) {
  unhandled_.drop(proto::cmdRoomConnectMic, req);
}

void RoomMicHandlers::onRoomConnectMicAnswer(proto::ByteView, const Request& req) {
  unhandled_.drop(proto::cmdRoomConnectMicAnswer, req);
}

void RoomMicHandlers::onRoomStopWatch(proto::ByteView, const Request& req) {
  unhandled_.drop(proto::cmdRoomStopWatch, req);
}

void RoomMicHandlers::onRoomForbidWatch(proto::ByteView, const Request& req) {
  unhandled_.drop(proto::cmdRoomForbidWatch, req);
}

void RoomMicHandlers::onRoomFriendRequest(proto::ByteView, const Request& req) {
  unhandled_.drop(proto::cmdRoomFriendRequest, req);
}

void RoomMicHandlers::onRoomFriendAnswer(proto::ByteView, const Request& req) {
  unhandled_.drop(proto::cmdRoomFriendAnswer, req);
}

void RoomMicHandlers::onRoomRecordRequest(proto::ByteView, const Request& req) {
  unhandled_.drop(proto::cmdRoomRecordRequest, req);
}

void RoomMicHandlers::onRoomRecordAnswer(proto::ByteView, const Request& req) {
  unhandled_.drop(proto::cmdRoomRecordAnswer, req);
}

}  // namespace server
