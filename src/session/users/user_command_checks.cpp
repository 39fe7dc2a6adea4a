/*
 * Decides whether a request about one user may be sent and turns a request into its wire record.
 * The check works from the request, the named user's current record, the own id and the own
 * rights. checkUserCommand dispatches on the command number to small checks, and each returns
 * allow, a refusal carrying a private system line, or a silent refusal. userCommandRecord maps the
 * same command numbers to records built around the room prefix. The record builder does no
 * checking of its own.
 */
#include "session/users/user_command_checks.h"

#include "proto/commands.h"
#include "proto/rights_rules.h"
#include "session/users/user_rules.h"

namespace session {

namespace {

// Mic time at or above this marks a mic that is not a free mic: no time can be added to it.
constexpr std::uint32_t kNonFreeMicTimeMs = 60000000;

CommandCheck allow() {
  return {true, std::nullopt};
}

// Refusals default to line kind 1; only the chat-ban check passes kind 2.
CommandCheck refuse(const char* text, int kind = 1) {
  return {false, SystemLine{kind, ChatScreen::Private, text}};
}

CommandCheck silentlyRefuse() {
  return {false, std::nullopt};
}

// Only a guest-level user without a room role counts as a guest here; a guest who has been given a
// room role does not.
bool isGuestUser(const proto::RoomUser& user) {
  return user.level == kLevelGuest && user.roomRole == kRoleNone;
}

CommandCheck checkHoldMic(const UserCommand& c, const proto::RoomUser* user, std::uint32_t ownId,
                          const proto::Rights& r) {
  // The own id is refused first and without a line, so acting on oneself never shows a rights
  // message.
  if (c.userId == ownId) return silentlyRefuse();
  if (!proto::grants(r.holdMic)) return refuse("权限不够,抱麦失败");
  // Rights are checked before presence, so a caller without the right sees the refusal text even
  // when the user has already left.
  if (user == nullptr) return silentlyRefuse();
  // Only somebody off the mics can be put on one, only somebody on one taken off.
  if (c.takeOff != (user->micKind != 0)) return silentlyRefuse();
  return allow();
}

CommandCheck checkAddMicTime(const proto::RoomUser* user, const proto::Rights& r) {
  if (!r.addMicTime) return refuse("您的权限不够！");
  if (user == nullptr) return refuse("用户不在房间,操作失败！");
  // The order is right, then presence, then mic time, so the text always names the first condition
  // that is not met.
  if (user->micTimeMs >= kNonFreeMicTimeMs) return refuse("此麦是非自由麦，添加麦时操作失败");
  return allow();
}

CommandCheck checkKick(const UserCommand& c, const proto::RoomUser* user, const proto::Rights& r) {
  // Kind 1 needs the kick right. Kind 2 also needs the black-users right and refuses guests by
  // level alone, even one with a room role, unlike isGuestUser. Kind 3 also needs the black-IP
  // right. Any other kind is dropped without a line.
  switch (c.kickKind) {
    case 1:
      return proto::grants(r.kick) ? allow() : refuse("您没有踢人的权限！");
    case 2:
      if (user != nullptr && user->level == kLevelGuest) return refuse("游客不能被黑用户！");
      return proto::grants(r.kick) && proto::grants(r.blackUsers) ? allow()
                                                                   : refuse("您的权限不够！");
    case 3:
      return proto::grants(r.kick) && proto::grants(r.blackIPs) ? allow()
                                                                 : refuse("您的权限不够！");
    default:
      return silentlyRefuse();
  }
}

}  // namespace

CommandCheck checkUserCommand(const UserCommand& c, const proto::RoomUser* user,
                              std::uint32_t ownId, const proto::Rights& r) {
  // Commands without a case here, such as profile, IP, friend request and seal clearing, pass
  // unchecked.
  switch (c.command) {
    case proto::cmdRoomHoldMic:
      return checkHoldMic(c, user, ownId, r);
    case proto::cmdRoomAddMicTime:
      return checkAddMicTime(user, r);
    case proto::cmdRoomAddManager:
      if (c.userId == ownId) return silentlyRefuse();
      // An unlisted user passes this guest test and is then judged by the rights alone.
      if (user != nullptr && isGuestUser(*user)) return refuse("游客不能被加管！");
      return proto::grants(r.managers) ? allow() : refuse("您没有添加管理员的权限！");
    case proto::cmdRoomDelManager:
      // Removing a manager is stopped here only when it targets oneself; no right is tested.
      return c.userId == ownId ? silentlyRefuse() : allow();
    case proto::cmdRoomAddTempManager:
      if (c.userId == ownId) return silentlyRefuse();
      if (user != nullptr && isGuestUser(*user)) return refuse("游客不能被加临管！");
      if (!proto::grants(r.tempManagers)) return refuse("您没有添加临时管理员的权限！");
      // Presence is tested only after the right, because the role test that follows reads the
      // record.
      if (user == nullptr) return refuse("该用户不在房间,操作失败！");
      // Any nonzero room role blocks the promotion, including manager and temp manager.
      if (user->roomRole != kRoleNone) return refuse("添加失败,该用户是临管或是临管以上的级别！");
      return allow();
    case proto::cmdRoomDelTempManager:
      // Both self-targeting and a missing right refuse without a line.
      return c.userId != ownId && proto::grants(r.tempManagers) ? allow() : silentlyRefuse();
    case proto::cmdRoomKick:
      return checkKick(c, user, r);
    case proto::cmdRoomBanChat:
      // Absence is tested before the right here, unlike the other checks, and uses line kind 2.
      if (user == nullptr) return refuse("你要禁言的用户已经不在本房间！", 2);
      return proto::grants(r.banChat) ? allow() : refuse("你没有禁言该用户的权限！");
    default:
      return allow();
  }
}

// Most cases copy the prefix into the record and add the named user. A command number not listed
// gives empty bytes.
proto::Bytes userCommandRecord(const UserCommand& c, const proto::RoomPrefix& p) {
  switch (c.command) {
    case proto::cmdRoomGetUserInfo:
      return proto::build(proto::RoomGetUserInfo{p, c.userId});
    case proto::cmdRoomGetUserIP:
      // This record takes only the user id, room id and session value from the prefix.
      return proto::build(proto::RoomGetUserIP{{p.userId, p.roomId, p.sessionValue}, c.userId});
    case proto::cmdRoomFriendRequest:
      return proto::build(proto::RoomFriendRequest{p, c.userId, false});
    case proto::cmdRoomClearSeal:
      // The clearer precedes the named user. The signed seal id is reinterpreted as unsigned; the
      // menu builds this command only for a positive id.
      return proto::build(proto::RoomClearSeal{p, c.clearer, c.userId,
                                               static_cast<std::uint32_t>(c.sealId)});
    case proto::cmdRoomHoldMic:
      return proto::build(proto::RoomHoldMic{p, c.userId, c.takeOff});
    case proto::cmdRoomAddMicTime:
      return proto::build(proto::RoomAddMicTime{p, c.userId});
    case proto::cmdRoomAddManager:
      return proto::build(proto::RoomAddManager{p, c.userId});
    case proto::cmdRoomDelManager:
      return proto::build(proto::RoomDelManager{p, c.userId});
    case proto::cmdRoomAddTempManager:
      return proto::build(proto::RoomAddTempManager{p, c.userId});
    case proto::cmdRoomDelTempManager:
      return proto::build(proto::RoomDelTempManager{p, c.userId});
    case proto::cmdRoomKick:
      return proto::build(proto::RoomKick{p, c.kickKind, c.userId});
    case proto::cmdRoomBanChat:
      // The flag as it stands now is sent, not the wanted state.
      return proto::build(proto::RoomBanChat{p, c.bannedNow, c.userId});
    default:
      return {};
  }
}

}  // namespace session
