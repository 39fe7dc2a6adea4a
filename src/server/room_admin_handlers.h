#pragma once
// Handlers of a room's user details, putting users out, chat bans, managers, black lists,
// room settings, notices and clearing the screen.
// Each handler takes its decoded record; until its body is written it drops the request
// as not handled.

#include "proto/room_admin_records.h"
#include "server/chat_bans.h"
#include "server/server_context.h"
#include "server/unhandled_commands.h"

namespace server {

// 19112 results.
inline constexpr std::int32_t kBanDone = 0;
inline constexpr std::int32_t kBanTargetGone = 1;
inline constexpr std::int32_t kBanNotAllowed = 2;
inline constexpr std::int16_t kBanMaxMinutes = 60;
// 19010 results.
inline constexpr std::int32_t kUserIPDone = 0;
inline constexpr std::int32_t kUserIPNotAllowed = 1;
inline constexpr std::int32_t kUserIPGone = -1;

class RoomAdminHandlers {
 public:
  // `bans` are the room chat's bans (RoomChatHandlers), which the ban handler sets.
  RoomAdminHandlers(ServerContext& ctx, ChatBans& bans) : ctx_(ctx), bans_(bans), unhandled_(ctx) {}

  void onRoomGetUserInfo(const proto::RoomGetUserInfo& m, const Request& req);
  void onRoomGetUserIP(const proto::RoomGetUserIP& m, const Request& req);
  void onRoomKick(const proto::RoomKick& m, const Request& req);
  void onRoomBanChat(const proto::RoomBanChat& m, const Request& req);
  void onRoomAddTempManager(const proto::RoomAddTempManager& m, const Request& req);
  void onRoomDelTempManager(const proto::RoomDelTempManager& m, const Request& req);
  void onRoomAddManager(const proto::RoomAddManager& m, const Request& req);
  void onRoomDelManager(const proto::RoomDelManager& m, const Request& req);
  void onRoomSetViceOwner(const proto::RoomSetViceOwner& m, const Request& req);
  void onRoomAddBlackUser(const proto::RoomAddBlackUser& m, const Request& req);
  void onRoomDelBlackUser(const proto::RoomDelBlackUser& m, const Request& req);
  void onRoomEditBlackIP(const proto::RoomEditBlackIP& m, const Request& req);
  void onRoomGetSettings(const proto::RoomGetSettings& m, const Request& req);
  void onRoomSaveSettings(const proto::RoomSaveSettings& m, const Request& req);
  void onRoomSetWelcomeStyle(const proto::RoomSetWelcomeStyle& m, const Request& req);
  void onRoomGetBlackUsers(const proto::RoomGetBlackUsers& m, const Request& req);
  void onRoomGetBlackIPs(const proto::RoomGetBlackIPs& m, const Request& req);
  void onRoomGetManagers(const proto::RoomGetManagers& m, const Request& req);
  void onRoomGetTempManagers(const proto::RoomGetTempManagers& m, const Request& req);
  void onRoomPostNotice(const proto::RoomPostNotice& m, const Request& req);
  void onRoomForceClear(const proto::RoomForceClear& m, const Request& req);

 private:
  ServerContext& ctx_;
  ChatBans& bans_;
  UnhandledCommands unhandled_;
};

}  // namespace server
