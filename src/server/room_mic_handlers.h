#pragma once
// Handlers of a room's microphone requests, the queue, holding and timing the microphone, paid and
// private microphones, watching, friends, recordings and mic streams.
// Their records are not declared yet: each handler takes the whole message and drops it
// as not handled; the real handler fills in its body and takes its record once declared.

#include "proto/message.h"
#include "server/server_context.h"
#include "server/unhandled_commands.h"

namespace server {

class RoomMicHandlers {
 public:
  explicit RoomMicHandlers(ServerContext& ctx) : unhandled_(ctx) {}

  void onRoomGetMicStream(proto::ByteView message, const Request& req);
  void onRoomMicRequest(proto::ByteView message, const Request& req);
  void onRoomHoldMic(proto::ByteView message, const Request& req);
  void onRoomAddMicTime(proto::ByteView message, const Request& req);
  void onRoomMoveQueue(proto::ByteView message, const Request& req);
  void onRoomBuyPaidMic(proto::ByteView message, const Request& req);
  void onRoomRemoveFriend(proto::ByteView message, const Request& req);
  void onRoomConnectMic(proto::ByteView message, const Request& req);
  void onRoomConnectMicAnswer(proto::ByteView message, const Request& req);
  void onRoomStopWatch(proto::ByteView message, const Request& req);
  void onRoomForbidWatch(proto::ByteView message, const Request& req);
  void onRoomFriendRequest(proto::ByteView message, const Request& req);
  void onRoomFriendAnswer(proto::ByteView message, const Request& req);
  void onRoomRecordRequest(proto::ByteView message, const Request& req);
  void onRoomRecordAnswer(proto::ByteView message, const Request& req);

 private:
  UnhandledCommands unhandled_;
};

}  // namespace server
