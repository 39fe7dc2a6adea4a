#pragma once
// Handlers of a room's public and private chat, fun words and dice.
// Their records are not declared yet: each handler takes the whole message and drops it
// as not handled; the real handler fills in its body and takes its record once declared.

#include "proto/message.h"
#include "server/server_context.h"
#include "server/unhandled_commands.h"

namespace server {

class RoomChatHandlers {
 public:
  explicit RoomChatHandlers(ServerContext& ctx) : unhandled_(ctx) {}

  void onRoomSendChat(proto::ByteView message, const Request& req);
  void onRoomSendFunWord(proto::ByteView message, const Request& req);
  void onRoomThrowDice(proto::ByteView message, const Request& req);

 private:
  UnhandledCommands unhandled_;
};

}  // namespace server
