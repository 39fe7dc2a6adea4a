/*
 * Holds the fixed pop-up menu over a room user and the two decisions around it: which entries show
 * in a given context, and what choosing one asks of the room. menuItemShown reads the own rights
 * and mic kind together with the chosen user's role, ban, mic and seal state. menuAction turns the
 * chosen entry into a MenuAction. That action either selects the user, opens a dialog, or carries
 * a UserCommand to send at once, after a confirmation, or after the checks in user_command_checks.
 * Both functions take the user as currently listed, so a user who has left yields nothing.
 */
#include "session/users/user_menu.h"

#include "proto/commands.h"
#include "proto/rights_rules.h"
#include "session/users/user_rules.h"

namespace session {

namespace {

using S = SubMenuEnum;

// The array order is the menu order. Separators repeat, so an item is placed by its position here,
// not by its enum value; 25 entries include three separators.
constexpr std::array<MenuEntry, 25> kEntries{{
    {S::SelectUse, "选中聊天用户"},
    {S::SelectGive, "选中赠送用户"},
    {S::DispInfo, "查看用户资料"},
    {S::SeeIP, "查看用户IP"},
    {S::AddFreind, "加用户为好友"},
    {S::AddSeal, "盖章"},
    {S::DelSeal, "清除印章"},
    {S::Separator, "-"},
    {S::ReqVideo, "请求单连视频"},
    {S::HoldUpMic, "邀请用户上麦"},
    {S::HoldDownMic, "强制用户下麦"},
    {S::ForbidUserPriMic, "禁止用户私麦"},
    {S::Separator, "-"},
    {S::AddManager, "设为管理员"},
    {S::DelManager, "解除管理员"},
    {S::AddTempManager, "设为临时管理"},
    {S::DelTempManager, "解除临时管理"},
    {S::BannedChat, "禁言"},
    {S::UnBannedChat, "解除禁言"},
    {S::DropUser, "踢出房间"},
    {S::DropUserAndBlackUser, "踢出房间且黑用户"},
    {S::DropUserAndBlackIP, "踢出房间且黑IP"},
    {S::Separator, "-"},
    {S::AddMicTime, "添加麦时"},
    {S::SetMicOrder, "调整麦序"},
}};

// Listed top to bottom in the order the sub-menu shows them.
constexpr std::array<MicOrderEntry, 4> kMicOrderEntries{{
    {MoveDirection::FirstUP, "最前"},
    {MoveDirection::MoveUP, "向上"},
    {MoveDirection::MoveDown, "向下"},
    {MoveDirection::LastDown, "最后"},
}};

// Here only the info, IP, kick and chat-ban requests set `timed`.
UserCommand commandFor(std::uint32_t command, std::uint32_t userId, bool timed = false) {
  UserCommand c;
  c.command = command;
  c.userId = userId;
  c.timed = timed;
  return c;
}

// The user id goes into both the action and the command, so the action names the user even for
// kinds that carry no command.
MenuAction send(MenuActionKind kind, const proto::RoomUser& user, UserCommand command) {
  MenuAction a;
  a.kind = kind;
  a.userId = user.userId;
  a.command = command;
  return a;
}

MenuAction plain(MenuActionKind kind, const proto::RoomUser& user) {
  MenuAction a;
  a.kind = kind;
  a.userId = user.userId;
  return a;
}

// Every kick is timed and goes through the checks first. Kinds 1 to 3 match the cases in
// checkKick.
MenuAction kick(const proto::RoomUser& user, std::uint8_t kind) {
  UserCommand c = commandFor(proto::cmdRoomKick, user.userId, true);
  c.kickKind = kind;
  return send(MenuActionKind::CheckThenSend, user, c);
}

}  // namespace

std::span<const MenuEntry> userMenuEntries() {
  return kEntries;
}

std::span<const MicOrderEntry> micOrderSubEntries() {
  return kMicOrderEntries;
}

bool menuItemShown(SubMenuEnum item, const MenuContext& context) {
  // Separators are tested before the user, so with no user the menu shows only separators.
  if (item == S::Separator) return true;
  if (context.user == nullptr) return false;
  const proto::Rights& r = context.rights;
  const proto::RoomUser& u = *context.user;
  switch (item) {
    case S::SelectUse:
    case S::SelectGive:
    case S::DispInfo:
    case S::HoldDownMic:
      return true;
    case S::SeeIP:
      return proto::grants(r.seeIP);
    case S::AddFreind:
      // The friend request shows only while the own mic kind is 3, whatever the rights.
      return context.ownMicKind == 3;
    case S::AddSeal:
      // AddSeal and DelSeal exclude each other: exactly one shows, depending on whether the seal
      // is running at nowLocal.
      return !sealActive(u, context.nowLocal);
    case S::DelSeal:
      return sealActive(u, context.nowLocal);
    case S::ReqVideo:
      // watchPrivateMic, addMicTime and moveQueue are read as plain flags rather than through
      // grants.
      return r.watchPrivateMic;
    case S::HoldUpMic:
      return proto::grants(r.holdMic);
    case S::ForbidUserPriMic:
      // This item is never shown, and menuAction returns None for it.
      return false;
    case S::AddManager:
      // Add and remove come in pairs gated by role. Both adds need no role; DelManager needs the
      // manager role and DelTempManager the temp-manager role.
      return proto::grants(r.managers) && u.roomRole == kRoleNone;
    case S::DelManager:
      return proto::grants(r.managers) && u.roomRole == kRoleManager;
    case S::AddTempManager:
      return proto::grants(r.tempManagers) && u.roomRole == kRoleNone;
    case S::DelTempManager:
      return proto::grants(r.tempManagers) && u.roomRole == kRoleTempManager;
    case S::DropUser:
      return proto::grants(r.kick);
    case S::DropUserAndBlackUser:
      // The blacking kicks need only their own right to show, while checkKick later also demands
      // the kick right.
      return proto::grants(r.blackUsers);
    case S::DropUserAndBlackIP:
      return proto::grants(r.blackIPs);
    case S::BannedChat:
      return proto::grants(r.banChat) && !u.chatBanned;
    case S::UnBannedChat:
      return proto::grants(r.banChat) && u.chatBanned;
    case S::AddMicTime:
      // Mic time shows for the public mic kind and mic order for the queue kind, so the two never
      // show together.
      return u.micKind == kMicKindPublic && r.addMicTime;
    case S::SetMicOrder:
      return u.micKind == kMicKindQueue && r.moveQueue;
    case S::Separator:
      break;
  }
  return false;
}

MenuAction menuAction(SubMenuEnum item, const proto::RoomUser* user, std::uint32_t ownId) {
  // A user who has left yields a None action with user id 0.
  if (user == nullptr) return {};
  const proto::RoomUser& u = *user;
  switch (item) {
    case S::SelectUse:
      return plain(MenuActionKind::SelectChatUser, u);
    case S::SelectGive:
      return plain(MenuActionKind::SelectGiftUser, u);
    case S::DispInfo:
      return send(MenuActionKind::Send, u, commandFor(proto::cmdRoomGetUserInfo, u.userId, true));
    case S::SeeIP:
      return send(MenuActionKind::Send, u, commandFor(proto::cmdRoomGetUserIP, u.userId, true));
    case S::AddFreind:
      return send(MenuActionKind::Send, u, commandFor(proto::cmdRoomFriendRequest, u.userId));
    case S::AddSeal:
      return plain(MenuActionKind::OpenSealDialog, u);
    case S::DelSeal: {
      // A seal id that is not positive leaves nothing to clear, even when the record changed after
      // the item was shown. The id is captured now so that the record names this seal.
      if (u.sealId <= 0) return {};
      UserCommand c = commandFor(proto::cmdRoomClearSeal, u.userId);
      c.clearer = ownId;
      c.sealId = u.sealId;
      MenuAction a = send(MenuActionKind::ConfirmThenSend, u, c);
      a.question = "清除印章需要花费10000金币,是否清除？";
      a.questionCaption = "清除印章";
      return a;
    }
    case S::ReqVideo:
      return plain(MenuActionKind::ConnectPrivateMic, u);
    case S::HoldUpMic:
    case S::HoldDownMic: {
      UserCommand c = commandFor(proto::cmdRoomHoldMic, u.userId);
      // One command serves both items; takeOff tells checkHoldMic which mic state the user must be
      // in.
      c.takeOff = item == S::HoldDownMic;
      return send(MenuActionKind::CheckThenSend, u, c);
    }
    case S::AddManager:
      return send(MenuActionKind::CheckThenSend, u, commandFor(proto::cmdRoomAddManager, u.userId));
    case S::DelManager:
      return send(MenuActionKind::CheckThenSend, u, commandFor(proto::cmdRoomDelManager, u.userId));
    case S::AddTempManager:
      return send(MenuActionKind::CheckThenSend, u,
                  commandFor(proto::cmdRoomAddTempManager, u.userId));
    case S::DelTempManager:
      return send(MenuActionKind::CheckThenSend, u,
                  commandFor(proto::cmdRoomDelTempManager, u.userId));
    case S::DropUser:
      return kick(u, 1);
    case S::DropUserAndBlackUser:
      return kick(u, 2);
    case S::DropUserAndBlackIP:
      return kick(u, 3);
    case S::BannedChat:
    case S::UnBannedChat: {
      // The record carries the user's flag as it stands; the server flips it.
      UserCommand c = commandFor(proto::cmdRoomBanChat, u.userId, true);
      // BannedChat shows only while the flag is false and UnBannedChat only while it is true, so
      // they send false and true respectively.
      c.bannedNow = u.chatBanned;
      return send(MenuActionKind::CheckThenSend, u, c);
    }
    case S::AddMicTime:
      return send(MenuActionKind::CheckThenSend, u, commandFor(proto::cmdRoomAddMicTime, u.userId));
    case S::ForbidUserPriMic:
    // These items produce a None action.
    case S::SetMicOrder:
    case S::Separator:
      break;
  }
  return {};
}

}  // namespace session
