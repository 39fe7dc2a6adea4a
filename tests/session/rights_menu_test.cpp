/*
 * These tests pin down the room user menu. They check its 25 entries in order, with separators as
 * item 0, and the four directions of the mic-order submenu. They check which items show for a
 * given rights record, own mic kind, target user and time. They check what action each chosen item
 * yields: direct send, check then send, confirm then send, a selection change, or nothing. Each
 * action carries the target id and whether the sent command is marked timed.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "proto/commands.h"
#include "session/users/user_menu.h"
#include "session/users/user_rules.h"
#include "user_fixtures.h"

namespace session {
namespace {

using proto::makeRightSet;
using session_test::U;

// Items 19 and 20 are listed between 15 and 16, so menu order is not numeric order. Each 0 is a
// separator captioned "-".
TEST(UserMenu, EntriesInOrderWithCaptions) {
  const auto entries = userMenuEntries();
  ASSERT_EQ(entries.size(), 25u);
  std::vector<int> values;
  std::string captions;
  for (const auto& e : entries) {
    values.push_back(static_cast<int>(e.item));
    captions += std::string(e.caption) + "|";
  }
  EXPECT_EQ(values, (std::vector<int>{1,  2,  3,  4,  5,  6,  7,  0,  8,  9, 10, 11, 0,
                                      12, 13, 14, 15, 19, 20, 16, 17, 18, 0, 21, 22}));
  EXPECT_EQ(captions,
            "选中聊天用户|选中赠送用户|查看用户资料|查看用户IP|加用户为好友|盖章|清除印章|-|"
            "请求单连视频|邀请用户上麦|强制用户下麦|禁止用户私麦|-|设为管理员|解除管理员|"
            "设为临时管理|解除临时管理|禁言|解除禁言|踢出房间|踢出房间且黑用户|踢出房间且黑IP|-|"
            "添加麦时|调整麦序|");
  std::string sub;
  for (const auto& e : micOrderSubEntries()) {
    sub += std::to_string(static_cast<int>(e.direction)) + e.caption;
  }
  EXPECT_EQ(sub, "0最前1向上2向下3最后");
}

// Which items show, as a string of item numbers, for one rights record and one user.
std::string shown(const proto::Rights& rights, const proto::RoomUser& user,
                  std::uint8_t ownMicKind = 0, double now = 100.0) {
  std::string out;
  const MenuContext context{rights, ownMicKind, &user, now};
  // Only items 1 to 22 are tried, so separators never appear in the result. The default now of
  // 100.0 makes a seal ending at 200.0 active and one ending at 50.0 expired.
  for (int v = 1; v <= 22; ++v) {
    if (menuItemShown(static_cast<SubMenuEnum>(v), context)) out += std::to_string(v) + " ";
  }
  return out;
}

TEST(UserMenu, VisibilityByRightsAndUser) {
  // The two sets differ only by the extra 5. A set built from 0 alone grants nothing here, the
  // same as a default-constructed Rights.
  const proto::RightSet none = makeRightSet({0});
  const proto::RightSet some = makeRightSet({0, 5});
  proto::Rights nothing;
  nothing.managers = nothing.tempManagers = nothing.blackUsers = nothing.blackIPs = none;
  nothing.kick = nothing.holdMic = nothing.banChat = nothing.seeIP = none;

  // Copies the rights-free record and applies one change, so each case switches on only the rights
  // it names.
  auto with = [&](auto change) {
    proto::Rights r = nothing;
    change(r);
    return r;
  };
  const proto::Rights all = with([&](proto::Rights& r) {
    r.managers = r.tempManagers = r.blackUsers = r.blackIPs = some;
    r.kick = r.holdMic = r.banChat = r.seeIP = some;
    r.watchPrivateMic = r.moveQueue = r.addMicTime = true;
  });

  struct Case {
    const char* name;
    proto::Rights rights;
    proto::RoomUser user;
    std::uint8_t ownMicKind;
    const char* expected;
  };
  // Reading the cases: an active seal shows 7 instead of 6, and own mic kind 3 adds 5. With every
  // right, role 13 shows 13 instead of 12, role 14 shows 15 instead of 14, and a banned user shows
  // 20 instead of 19. A user on mic 1 adds 21 only with addMicTime. A user on mic 6 adds 22 only
  // with moveQueue.
  const Case cases[] = {
      {"no rights, plain user", nothing, U(5), 0, "1 2 3 6 10 "},
      {"own mic kind 3 may add friends", nothing, U(5), 3, "1 2 3 5 6 10 "},
      {"active seal: clear instead of stamp", nothing, U(5).seal(3, 200.0), 0, "1 2 3 7 10 "},
      {"expired seal: stamp", nothing, U(5).seal(3, 50.0), 0, "1 2 3 6 10 "},
      {"every right, plain user", all, U(5), 0, "1 2 3 4 6 8 9 10 12 14 16 17 18 19 "},
      {"every right, manager, banned", all, U(5).role(13).banned(), 0,
       "1 2 3 4 6 8 9 10 13 16 17 18 20 "},
      {"every right, temporary manager", all, U(5).role(14), 0, "1 2 3 4 6 8 9 10 15 16 17 18 19 "},
      {"every right, user on public mic 1", all, U(5).mic(1), 0,
       "1 2 3 4 6 8 9 10 12 14 16 17 18 19 21 "},
      {"every right, user in the queue", all, U(5).mic(6), 0,
       "1 2 3 4 6 8 9 10 12 14 16 17 18 19 22 "},
      {"public mic without add-mic-time right", with([&](proto::Rights& r) { r.moveQueue = true; }),
       U(5).mic(1), 0, "1 2 3 6 10 "},
      {"queue without move right", with([&](proto::Rights& r) { r.addMicTime = true; }),
       U(5).mic(6), 0, "1 2 3 6 10 "},
      {"see-IP right alone", with([&](proto::Rights& r) { r.seeIP = some; }), U(5), 0,
       "1 2 3 4 6 10 "},
      {"a short record's all-zero sets grant nothing", proto::Rights{}, U(5), 0, "1 2 3 6 10 "},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(shown(c.rights, c.user, c.ownMicKind), c.expected) << c.name;
  }
  // With no target user, the separator still shows, but an item about a user does not.
  EXPECT_TRUE(menuItemShown(SubMenuEnum::Separator, {all, 0, nullptr, 0}));
  EXPECT_FALSE(menuItemShown(SubMenuEnum::DispInfo, {all, 0, nullptr, 0}));
}

TEST(UserMenu, ActionsSayWhatToSend) {
  constexpr std::uint32_t kOwn = 9;
  using K = MenuActionKind;
  using S = SubMenuEnum;
  struct Case {
    S item;
    proto::RoomUser user;
    K kind;
    std::uint32_t command;
    bool timed;
  };
  // Only DispInfo, SeeIP, the three kick items and the two ban-chat items are timed. HoldUpMic and
  // HoldDownMic share one command and differ only in takeOff. The three kicks share cmdRoomKick
  // and differ in kickKind.
  const Case cases[] = {
      {S::SelectUse, U(5), K::SelectChatUser, 0, false},
      {S::SelectGive, U(5), K::SelectGiftUser, 0, false},
      {S::DispInfo, U(5), K::Send, proto::cmdRoomGetUserInfo, true},
      {S::SeeIP, U(5), K::Send, proto::cmdRoomGetUserIP, true},
      {S::AddFreind, U(5), K::Send, proto::cmdRoomFriendRequest, false},
      {S::AddSeal, U(5), K::OpenSealDialog, 0, false},
      {S::ReqVideo, U(5), K::ConnectPrivateMic, 0, false},
      {S::HoldUpMic, U(5), K::CheckThenSend, proto::cmdRoomHoldMic, false},
      {S::HoldDownMic, U(5), K::CheckThenSend, proto::cmdRoomHoldMic, false},
      {S::AddManager, U(5), K::CheckThenSend, proto::cmdRoomAddManager, false},
      {S::DelManager, U(5), K::CheckThenSend, proto::cmdRoomDelManager, false},
      {S::AddTempManager, U(5), K::CheckThenSend, proto::cmdRoomAddTempManager, false},
      {S::DelTempManager, U(5), K::CheckThenSend, proto::cmdRoomDelTempManager, false},
      {S::DropUser, U(5), K::CheckThenSend, proto::cmdRoomKick, true},
      {S::DropUserAndBlackUser, U(5), K::CheckThenSend, proto::cmdRoomKick, true},
      {S::DropUserAndBlackIP, U(5), K::CheckThenSend, proto::cmdRoomKick, true},
      {S::BannedChat, U(5), K::CheckThenSend, proto::cmdRoomBanChat, true},
      {S::UnBannedChat, U(5).banned(), K::CheckThenSend, proto::cmdRoomBanChat, true},
      {S::AddMicTime, U(5).mic(1), K::CheckThenSend, proto::cmdRoomAddMicTime, false},
      {S::ForbidUserPriMic, U(5), K::None, 0, false},
      {S::SetMicOrder, U(5).mic(6), K::None, 0, false},
  };
  for (const auto& c : cases) {
    const MenuAction a = menuAction(c.item, &c.user, kOwn);
    const int item = static_cast<int>(c.item);
    EXPECT_EQ(a.kind, c.kind) << item;
    EXPECT_EQ(a.command.command, c.command) << item;
    EXPECT_EQ(a.command.timed, c.timed) << item;
    // userId is checked only when the kind is not None. ForbidUserPriMic and SetMicOrder yield
    // None here.
    if (c.kind != K::None) {
      EXPECT_EQ(a.userId, 5u) << item;
    }
    if (c.command != 0) {
      EXPECT_EQ(a.command.userId, 5u) << item;
    }
  }
  // bannedNow carries the target's current state: true for the banned user under UnBannedChat,
  // false for the free user under BannedChat.
  const proto::RoomUser u = U(5).banned();
  EXPECT_EQ(menuAction(S::DropUser, &u, kOwn).command.kickKind, 1);
  EXPECT_EQ(menuAction(S::DropUserAndBlackUser, &u, kOwn).command.kickKind, 2);
  EXPECT_EQ(menuAction(S::DropUserAndBlackIP, &u, kOwn).command.kickKind, 3);
  EXPECT_TRUE(menuAction(S::UnBannedChat, &u, kOwn).command.bannedNow);
  const proto::RoomUser free = U(5);
  EXPECT_FALSE(menuAction(S::BannedChat, &free, kOwn).command.bannedNow);
  EXPECT_FALSE(menuAction(S::HoldUpMic, &u, kOwn).command.takeOff);
  EXPECT_TRUE(menuAction(S::HoldDownMic, &u, kOwn).command.takeOff);
  // A user who has left: nothing happens.
  EXPECT_EQ(menuAction(S::DispInfo, nullptr, kOwn).kind, K::None);
}

// Clearing a seal asks the confirmation question first. The command carries our own id as clearer,
// plus the target id and its seal id. A user without a seal gives None.
TEST(UserMenu, ClearingASealAsksFirst) {
  constexpr std::uint32_t kOwn = 9;
  const proto::RoomUser sealed = U(5).seal(44, 100.0);
  const MenuAction a = menuAction(SubMenuEnum::DelSeal, &sealed, kOwn);
  EXPECT_EQ(a.kind, MenuActionKind::ConfirmThenSend);
  EXPECT_EQ(a.question, "清除印章需要花费10000金币,是否清除？");
  EXPECT_EQ(a.questionCaption, "清除印章");
  UserCommand expected;
  expected.command = proto::cmdRoomClearSeal;
  expected.clearer = kOwn;
  expected.userId = 5;
  expected.sealId = 44;
  EXPECT_EQ(a.command, expected);
  const proto::RoomUser unsealed = U(5);
  EXPECT_EQ(menuAction(SubMenuEnum::DelSeal, &unsealed, kOwn).kind, MenuActionKind::None);
}

}  // namespace
}  // namespace session
