#pragma once
// Handlers of a room's public and private chat, fun words and dice.
// Each handler takes its decoded record; until its body is written it drops the request
// as not handled.

#include "proto/room_chat_records.h"
#include "server/server_context.h"
#include "server/unhandled_commands.h"

namespace server {

class RoomChatHandlers {
 public:
  explicit RoomChatHandlers(ServerContext& ctx) : unhandled_(ctx) {}

  void onRoomSendChat(const proto::RoomSendChat& m, const Request& req);
  void onRoomSendFunWord(const proto::RoomSendFunWord& m, const Request& req);
  void onRoomThrowDice(const proto::RoomThrowDice& m, const Request& req);

 private:
  UnhandledCommands unhandled_;
};

}  // namespace server
