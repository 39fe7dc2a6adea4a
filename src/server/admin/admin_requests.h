#pragma once
// Handlers of a room's user details, putting users out, chat bans, managers, black lists,
// room settings, notices and clearing the screen. Every request is checked against the
// asker's rights (room_rights.h) whatever his client checked; a refusal is answered where
// the protocol has an answer and always logged. Split over three files: this one's .cpp
// (users, put-outs, bans, notices, clearing), room_admin_roles.cpp (managers, vice owners,
// black lists) and room_admin_settings.cpp (the room record and its welcome style).

#include <optional>

#include "proto/room_admin_records.h"
#include "server/chat/chat_bans.h"
#include "server/server_context.h"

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
// 19004 result of a refused put-out.
inline constexpr std::int32_t kKickRefused = -1;
// 80102 / 80104 results.
inline constexpr std::int32_t kManagerDone = 0;
inline constexpr std::int32_t kManagerNoSuchUser = -1;
inline constexpr std::int32_t kManagerAlreadyManaging = -2;
inline constexpr std::int32_t kManagerNotAllowed = -3;
inline constexpr std::int32_t kManagerFailed = -4;
inline constexpr std::int32_t kManagerAutomatic = -5;
// 80106 / 80108 results.
inline constexpr std::int32_t kBlackUserDone = 0;
inline constexpr std::int32_t kBlackUserNoSuchUser = -1;
inline constexpr std::int32_t kBlackUserNotAllowed = -2;
inline constexpr std::int32_t kBlackUserFailed = -3;
// 80019 results.
inline constexpr std::int32_t kBlackIPDone = 0;
inline constexpr std::int32_t kBlackIPNotAllowed = 1;
inline constexpr std::int32_t kBlackIPAddFailed = 2;
inline constexpr std::int32_t kBlackIPDeleteFailed = 3;
// The most rows one list answer carries, and the most ranges a room keeps.
inline constexpr std::size_t kAdminListMaxRows = 200;
inline constexpr std::size_t kMaxBlackIPRanges = 200;
inline constexpr std::size_t kMaxBlackUsers = 1000;
// The most addresses one black-listed range holds: a /16. Wider ranges shut out whole
// providers, and a few of them would cover every address but the asker's.
inline constexpr std::uint32_t kMaxBlackIPRangeWidth = 65536;

class RoomAdminHandlers {
 public:
  // `bans` are the room chat's bans (RoomChatHandlers), which the ban handler sets.
  RoomAdminHandlers(ServerContext& ctx, ChatBans& bans) : ctx_(ctx), bans_(bans) {}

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
  proto::Rights rightsOf(const RoomMember& member);
  // A user as the rights judge him: his presence's record, else an absent account's level
  // and stored role; nothing for an id that is no account and not present.
  std::optional<proto::RoomUser> standingOf(std::uint32_t roomId, std::uint32_t userId);
  // Whether barring the addresses `first` … `last` (host order) hits only present members
  // the actor may bar by address: never himself, the room's owner, anyone above him, or a
  // member his right does not name.
  bool rangeSparesTheUnbarrable(std::uint32_t roomId, const RoomMember& actor, const proto::Rights& rights,
                                std::uint32_t first, std::uint32_t last);
  // Logs a request refused for want of a right (or a bad target).
  void refused(const char* what, const proto::RoomPrefix& p, std::uint32_t target,
               const Request& req);
  void done(const char* what, const proto::RoomPrefix& p, std::uint32_t target, const Request& req);
  // A present member's new role: his record's role fields, then the broadcast that says so.
  void applyRole(RoomMember& member, std::uint8_t role);
  // The room record changed: every member gets it (8013).
  void broadcastRoom(std::uint32_t roomId, const Request& req);
  void sendNamedList(std::uint32_t command, const proto::RoomPrefix& p,
                     const std::vector<std::int32_t>& ids, const Request& req);

  ServerContext& ctx_;
  ChatBans& bans_;
};

}  // namespace server
