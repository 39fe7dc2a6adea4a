#pragma once
// Handlers of a room's gifts, seals, horn broadcasts and exchanges.
// Their records are not declared yet: each handler takes the whole message and drops it
// as not handled; the real handler fills in its body and takes its record once declared.

#include "proto/message.h"
#include "server/server_context.h"
#include "server/unhandled_commands.h"

namespace server {

class RoomGiftHandlers {
 public:
  explicit RoomGiftHandlers(ServerContext& ctx) : unhandled_(ctx) {}

  void onRoomSendGift(proto::ByteView message, const Request& req);
  void onRoomAddSeal(proto::ByteView message, const Request& req);
  void onRoomClearSeal(proto::ByteView message, const Request& req);
  void onRoomSendHorn(proto::ByteView message, const Request& req);
  void onRoomExchange(proto::ByteView message, const Request& req);

 private:
  UnhandledCommands unhandled_;
};

}  // namespace server
