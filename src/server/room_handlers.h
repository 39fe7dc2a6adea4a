#pragma once
// Handlers of a room's own endpoint for being in the room: join, keep-alive and leave, and
// collecting the room (not handled yet: dropped and counted).
// Chat, microphones, gifts and administration come as handler files of their own beside
// this one (see docs/server.md). One handler per command, taking its decoded record.

#include "proto/room_entry_records.h"
#include "proto/room_session_records.h"
#include "server/server_context.h"
#include "server/unhandled_commands.h"

namespace server {

class RoomHandlers {
 public:
  explicit RoomHandlers(ServerContext& ctx) : ctx_(ctx), unhandled_(ctx) {}

  void onRoomJoin(const proto::RoomJoin& m, const Request& req);
  void onRoomKeepAlive(const proto::RoomKeepAlive& m, const Request& req);
  void onRoomLeave(const proto::RoomLeave& m, const Request& req);
  void onRoomCollect(const proto::RoomCollect& m, const Request& req);

 private:
  ServerContext& ctx_;
  UnhandledCommands unhandled_;
};

}  // namespace server
