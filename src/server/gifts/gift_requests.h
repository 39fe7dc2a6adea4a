#pragma once
// Handlers of a room's gifts, seals, horn broadcasts and exchanges.
// Each handler takes its decoded record; until its body is written it drops the request
// as not handled.

#include "proto/room_gift_records.h"
#include "server/server_context.h"
#include "server/unhandled_commands.h"

namespace server {

class RoomGiftHandlers {
 public:
  explicit RoomGiftHandlers(ServerContext& ctx) : unhandled_(ctx) {}

  void onRoomSendGift(const proto::RoomSendGift& m, const Request& req);
  void onRoomAddSeal(const proto::RoomAddSeal& m, const Request& req);
  void onRoomClearSeal(const proto::RoomClearSeal& m, const Request& req);
  void onRoomSendHorn(const proto::RoomSendHorn& m, const Request& req);
  void onRoomExchange(const proto::RoomExchange& m, const Request& req);

 private:
  UnhandledCommands unhandled_;
};

}  // namespace server
