#pragma once
// Handlers of a room's user details, putting users out, chat bans, managers, black lists,
// room settings, notices and clearing the screen.
// Their records are not declared yet: each handler takes the whole message and drops it
// as not handled; the real handler fills in its body and takes its record once declared.

#include "proto/message.h"
#include "server/server_context.h"
#include "server/unhandled_commands.h"

namespace server {

class RoomAdminHandlers {
 public:
  explicit RoomAdminHandlers(ServerContext& ctx) : unhandled_(ctx) {}

  void onRoomGetUserInfo(proto::ByteView message, const Request& req);
  void onRoomGetUserIP(proto::ByteView message, const Request& req);
  void onRoomKick(proto::ByteView message, const Request& req);
  void onRoomBanChat(proto::ByteView message, const Request& req);
  void onRoomAddTempManager(proto::ByteView message, const Request& req);
  void onRoomDelTempManager(proto::ByteView message, const Request& req);
  void onRoomAddManager(proto::ByteView message, const Request& req);
  void onRoomDelManager(proto::ByteView message, const Request& req);
  void onRoomSetViceOwner(proto::ByteView message, const Request& req);
  void onRoomAddBlackUser(proto::ByteView message, const Request& req);
  void onRoomDelBlackUser(proto::ByteView message, const Request& req);
  void onRoomEditBlackIP(proto::ByteView message, const Request& req);
  void onRoomGetSettings(proto::ByteView message, const Request& req);
  void onRoomSaveSettings(proto::ByteView message, const Request& req);
  void onRoomSetWelcomeStyle(proto::ByteView message, const Request& req);
  void onRoomGetBlackUsers(proto::ByteView message, const Request& req);
  void onRoomGetBlackIPs(proto::ByteView message, const Request& req);
  void onRoomGetManagers(proto::ByteView message, const Request& req);
  void onRoomGetTempManagers(proto::ByteView message, const Request& req);
  void onRoomPostNotice(proto::ByteView message, const Request& req);
  void onRoomForceClear(proto::ByteView message, const Request& req);

 private:
  UnhandledCommands unhandled_;
};

}  // namespace server
