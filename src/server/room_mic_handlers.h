#pragma once
// Handlers of a room's microphone requests, the queue, holding and timing the microphone, paid and
// private microphones, watching, friends, recordings and mic streams.
// Each handler takes its decoded record; until its body is written it drops the request
// as not handled.

#include "proto/room_mic_records.h"
#include "proto/room_session_records.h"
#include "server/server_context.h"
#include "server/unhandled_commands.h"

namespace server {

class RoomMicHandlers {
 public:
  explicit RoomMicHandlers(ServerContext& ctx) : unhandled_(ctx) {}

  void onRoomGetMicStream(const proto::RoomGetMicStream& m, const Request& req);
  void onRoomMicRequest(const proto::RoomMicRequest& m, const Request& req);
  void onRoomHoldMic(const proto::RoomHoldMic& m, const Request& req);
  void onRoomAddMicTime(const proto::RoomAddMicTime& m, const Request& req);
  void onRoomMoveQueue(const proto::RoomMoveQueue& m, const Request& req);
  void onRoomBuyPaidMic(const proto::RoomBuyPaidMic& m, const Request& req);
  void onRoomRemoveFriend(const proto::RoomRemoveFriend& m, const Request& req);
  void onRoomConnectMic(const proto::RoomConnectMic& m, const Request& req);
  void onRoomConnectMicAnswer(const proto::RoomConnectMicAnswer& m, const Request& req);
  void onRoomStopWatch(const proto::RoomStopWatch& m, const Request& req);
  void onRoomForbidWatch(const proto::RoomForbidWatch& m, const Request& req);
  void onRoomFriendRequest(const proto::RoomFriendRequest& m, const Request& req);
  void onRoomFriendAnswer(const proto::RoomFriendAnswer& m, const Request& req);
  void onRoomRecordRequest(const proto::RoomRecordRequest& m, const Request& req);
  void onRoomRecordAnswer(const proto::RoomRecordAnswer& m, const Request& req);

 private:
  UnhandledCommands unhandled_;
};

}  // namespace server
