// Requests about one user: the checks before sending, the records they become, and the
// room carrying out a menu item (what it sends, what it shows, what it leaves to the window).

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "proto/commands.h"
#include "proto/records.h"
#include "room_fixture.h"
#include "session/users/user_command_checks.h"
#include "session/users/room_users.h"
#include "session/users/user_menu.h"
#include "session/users/user_row_look.h"
#include "user_fixtures.h"

namespace session {
namespace {

using proto::makeRightSet;
using session_test::U;

// The own user id given to checkUserCommand. Holding or making a manager of this id is refused
// without a line.
constexpr std::uint32_t kOwn = 500;

// Sets only the command and its target user; every other field keeps its default.
UserCommand cmd(std::uint32_t command, std::uint32_t user) {
  UserCommand c;
  c.command = command;
  c.userId = user;
  return c;
}

// Every right set gets the same members {0, 15, 16}, and adding mic time is allowed. The kick-only
// rights below hold just {0, 15} in their kick set.
proto::Rights allRights() {
  proto::Rights r;
  const proto::RightSet some = makeRightSet({0, 15, 16});
  r.managers = r.tempManagers = r.blackUsers = r.blackIPs = r.kick = r.holdMic = r.banChat =
      some;
  r.addMicTime = true;
  return r;
}

TEST(UserCommandChecks, RefusalsAndPermissions) {
  const proto::Rights all = allRights();
  const proto::Rights none;
  proto::Rights kickOnly;
  kickOnly.kick = makeRightSet({0, 15});
  const proto::RoomUser plain = U(7);
  // A user at level 16 draws the "游客" refusals for making a manager, a temporary manager or
  // barring a user.
  const proto::RoomUser guest = U(8).level(16);
  const proto::RoomUser onMic = U(9).mic(1);
  proto::RoomUser paidMic = U(10).mic(1);
  // With this mic time set, adding mic time is refused as a non-free mic even with every right.
  paidMic.micTimeMs = 60000000;
  const proto::RoomUser manager = U(11).role(13);

  auto kick = [](std::uint8_t kind, std::uint32_t user) {
    UserCommand c = cmd(proto::cmdRoomKick, user);
    c.kickKind = kind;
    return c;
  };
  auto hold = [](std::uint32_t user, bool off) {
    UserCommand c = cmd(proto::cmdRoomHoldMic, user);
    c.takeOff = off;
    return c;
  };
  struct Case {
    const char* name;
    UserCommand command;
    const proto::RoomUser* user;
    proto::Rights rights;
    bool allowed;
    const char* refusal;  // nullptr: refused without a line (or allowed)
    // The kind of the refusal line: 2 for banning a user who has gone, 1 for every other line in
    // the table.
    int kind;
  };
  // For each command, the table holds a case that goes through with the right and cases refused
  // with a line when the right is missing or the target is gone or unfit. Pointless requests, such
  // as holding a user already on a mic or aiming at oneself, are refused silently. Removing a
  // manager and asking for a profile need no right.
  const Case cases[] = {
      {"hold on, right", hold(7, false), &plain, all, true, nullptr, 0},
      {"hold on, no right", hold(7, false), &plain, none, false, "权限不够,抱麦失败", 1},
      {"hold on, already on a mic", hold(9, false), &onMic, all, false, nullptr, 0},
      {"hold off, on a mic", hold(9, true), &onMic, all, true, nullptr, 0},
      {"hold off, not on a mic", hold(7, true), &plain, all, false, nullptr, 0},
      {"hold oneself", hold(kOwn, true), &onMic, all, false, nullptr, 0},
      {"mic time, right", cmd(proto::cmdRoomAddMicTime, 9), &onMic, all, true, nullptr, 0},
      {"mic time, no right", cmd(proto::cmdRoomAddMicTime, 9), &onMic, none, false,
       "您的权限不够！", 1},
      {"mic time, gone", cmd(proto::cmdRoomAddMicTime, 9), nullptr, all, false,
       "用户不在房间,操作失败！", 1},
      {"mic time, paid mic", cmd(proto::cmdRoomAddMicTime, 10), &paidMic, all, false,
       "此麦是非自由麦，添加麦时操作失败", 1},
      {"manager", cmd(proto::cmdRoomAddManager, 7), &plain, all, true, nullptr, 0},
      {"manager, guest", cmd(proto::cmdRoomAddManager, 8), &guest, all, false, "游客不能被加管！",
       1},
      {"manager, no right", cmd(proto::cmdRoomAddManager, 7), &plain, none, false,
       "您没有添加管理员的权限！", 1},
      {"manager, oneself", cmd(proto::cmdRoomAddManager, kOwn), &plain, all, false, nullptr, 0},
      {"remove manager", cmd(proto::cmdRoomDelManager, 11), &manager, none, true, nullptr, 0},
      {"temp manager", cmd(proto::cmdRoomAddTempManager, 7), &plain, all, true, nullptr, 0},
      {"temp manager, guest", cmd(proto::cmdRoomAddTempManager, 8), &guest, all, false,
       "游客不能被加临管！", 1},
      {"temp manager, no right", cmd(proto::cmdRoomAddTempManager, 7), &plain, none, false,
       "您没有添加临时管理员的权限！", 1},
      {"temp manager, gone", cmd(proto::cmdRoomAddTempManager, 7), nullptr, all, false,
       "该用户不在房间,操作失败！", 1},
      {"temp manager, has a role", cmd(proto::cmdRoomAddTempManager, 11), &manager, all, false,
       "添加失败,该用户是临管或是临管以上的级别！", 1},
      {"remove temp manager, no right", cmd(proto::cmdRoomDelTempManager, 7), &plain, none, false,
       nullptr, 0},
      {"put out", kick(1, 7), &plain, kickOnly, true, nullptr, 0},
      {"put out, no right", kick(1, 7), &plain, none, false, "您没有踢人的权限！", 1},
      {"bar user, kick only", kick(2, 7), &plain, kickOnly, false, "您的权限不够！", 1},
      {"bar user", kick(2, 7), &plain, all, true, nullptr, 0},
      {"bar guest", kick(2, 8), &guest, all, false, "游客不能被黑用户！", 1},
      {"block IP, kick only", kick(3, 7), &plain, kickOnly, false, "您的权限不够！", 1},
      {"block IP", kick(3, 8), &guest, all, true, nullptr, 0},
      {"ban", cmd(proto::cmdRoomBanChat, 7), &plain, all, true, nullptr, 0},
      {"ban, gone", cmd(proto::cmdRoomBanChat, 7), nullptr, all, false,
       "你要禁言的用户已经不在本房间！", 2},
      {"ban, no right", cmd(proto::cmdRoomBanChat, 7), &plain, none, false,
       "你没有禁言该用户的权限！", 1},
      {"profile needs nothing", cmd(proto::cmdRoomGetUserInfo, 7), &plain, none, true, nullptr,
       0},
  };
  // Every refusal that carries a line is expected on the private screen.
  for (const Case& c : cases) {
    const CommandCheck check = checkUserCommand(c.command, c.user, kOwn, c.rights);
    EXPECT_EQ(check.allowed, c.allowed) << c.name;
    if (c.refusal == nullptr) {
      EXPECT_FALSE(check.refusal.has_value()) << c.name;
    } else {
      ASSERT_TRUE(check.refusal.has_value()) << c.name;
      EXPECT_EQ(check.refusal->text, c.refusal) << c.name;
      EXPECT_EQ(check.refusal->kind, c.kind) << c.name;
      EXPECT_EQ(check.refusal->screen, ChatScreen::Private) << c.name;
    }
  }
}

TEST(UserCommandChecks, RecordsCarryTheirFields) {
  // The get-IP record below carries only the first three of these prefix values, as its header.
  const proto::RoomPrefix p{kOwn, 1001, 77, 0x0100007F, 4000};
  UserCommand kick = cmd(proto::cmdRoomKick, 9);
  kick.kickKind = 3;
  const auto k = proto::read<proto::RoomKick>(userCommandRecord(kick, p));
  ASSERT_TRUE(k);
  EXPECT_EQ(k->prefix, p);
  EXPECT_EQ(k->kind, 3);
  EXPECT_EQ(k->user, 9u);

  UserCommand ban = cmd(proto::cmdRoomBanChat, 9);
  ban.bannedNow = true;
  const auto b = proto::read<proto::RoomBanChat>(userCommandRecord(ban, p));
  ASSERT_TRUE(b);
  EXPECT_TRUE(b->bannedNow);
  EXPECT_EQ(b->user, 9u);

  UserCommand hold = cmd(proto::cmdRoomHoldMic, 9);
  hold.takeOff = true;
  const auto h = proto::read<proto::RoomHoldMic>(userCommandRecord(hold, p));
  ASSERT_TRUE(h);
  EXPECT_TRUE(h->takeOff);
  EXPECT_EQ(h->user, 9u);

  UserCommand seal = cmd(proto::cmdRoomClearSeal, 9);
  seal.clearer = kOwn;
  seal.sealId = 4;
  const auto s = proto::read<proto::RoomClearSeal>(userCommandRecord(seal, p));
  ASSERT_TRUE(s);
  EXPECT_EQ(s->clearer, kOwn);
  EXPECT_EQ(s->user, 9u);
  EXPECT_EQ(s->sealId, 4u);

  const auto ip = proto::read<proto::RoomGetUserIP>(
      userCommandRecord(cmd(proto::cmdRoomGetUserIP, 9), p));
  ASSERT_TRUE(ip);
  EXPECT_EQ(ip->header, (proto::RoomHeader{kOwn, 1001, 77}));
  EXPECT_EQ(ip->user, 9u);

  const std::uint32_t oneUser[] = {proto::cmdRoomGetUserInfo, proto::cmdRoomAddManager,
                                   proto::cmdRoomDelManager, proto::cmdRoomAddTempManager,
                                   proto::cmdRoomDelTempManager};
  for (std::uint32_t command : oneUser) {
    const proto::Bytes record = userCommandRecord(cmd(command, 9), p);
    EXPECT_EQ(proto::messageCommand(record), command);
    EXPECT_EQ(proto::decode<proto::RoomPrefix>(record), p) << command;
    // Each one-user record is the prefix followed by the target id in the last four bytes, lowest
    // byte first. Target 9 gives bytes 26..29 of 09 00 00 00, thirty bytes in all.
    ASSERT_EQ(record.size(), 30u) << command;
    EXPECT_EQ(record[26] | record[27] << 8 | record[28] << 16 | record[29] << 24, 9) << command;
  }
  // A command with no user record, such as chat, yields an empty record.
  EXPECT_TRUE(userCommandRecord(cmd(proto::cmdRoomChat, 9), p).empty());
}

// A room entered by a manager (or a plain user) with three others listed.
struct MenuRoom {
  // Enters as the demo user, with every right when the room is built for a manager. It then queues
  // a list of self, user 7 named "阿七" and banned user 9, and steps 30 ms so the list is taken.
  // Last it clears what was sent and shown, so each test sees only its own effects.
  explicit MenuRoom(bool manager) {
    proto::SelfInfo self = session_test::demoSelf();
    if (manager) self.roleRights = allRights();
    h.enter(self);
    proto::RoomUserList list;
    list.roomId = session_test::kRoomId;
    list.users = {U(session_test::kOwnId).get(), U(7).nick("阿七").get(),
                  U(9).banned().get()};
    h.queue(proto::build(list));
    clock.advance(30);
    h.tick();
    h.sent.clear();
    h.view.lines.clear();
  }
  base::FakeClock clock{1000};
  session_test::RoomHarness h{clock};
};

TEST(UserMenuActions, ChosenItemsSendCheckedRecordsOrReturnToTheWindow) {
  MenuRoom room(true);
  auto& s = room.h.room();
  const base::TickMs now = room.clock.now();

  // A profile request goes out directly. Unbanning user 9 and putting out and barring user 7 go
  // through the command checks first, and all three are sent since the manager holds every right.
  EXPECT_EQ(s.chooseUserMenuItem(SubMenuEnum::DispInfo, 7, now).kind, MenuActionKind::Send);
  EXPECT_EQ(s.chooseUserMenuItem(SubMenuEnum::UnBannedChat, 9, now).kind,
            MenuActionKind::CheckThenSend);
  EXPECT_EQ(s.chooseUserMenuItem(SubMenuEnum::DropUserAndBlackUser, 7, now).kind,
            MenuActionKind::CheckThenSend);
  ASSERT_EQ(room.h.sentCommands(),
            (std::vector<std::uint32_t>{proto::cmdRoomGetUserInfo, proto::cmdRoomBanChat,
                                        proto::cmdRoomKick}));
  const auto ban = proto::read<proto::RoomBanChat>(room.h.sent[1].data);
  ASSERT_TRUE(ban);
  EXPECT_TRUE(ban->bannedNow);
  EXPECT_EQ(ban->user, 9u);
  const auto kick = proto::read<proto::RoomKick>(room.h.sent[2].data);
  ASSERT_TRUE(kick);
  // Kind 2 is the same kick kind the checks table treats as barring a user.
  EXPECT_EQ(kick->kind, 2);
  EXPECT_EQ(kick->prefix.userId, session_test::kOwnId);
  // The profile, the ban and the put-out are watched for their answers.
  EXPECT_EQ(s.watcher().size(), 3u);

  // What the window does itself comes back untouched, nothing sent.
  room.h.sent.clear();
  // Picking a chat partner and opening the seal dialog return to the window, with the chosen user
  // id, and send nothing.
  const MenuAction chat = s.chooseUserMenuItem(SubMenuEnum::SelectUse, 7, now);
  EXPECT_EQ(chat.kind, MenuActionKind::SelectChatUser);
  EXPECT_EQ(chat.userId, 7u);
  EXPECT_EQ(s.chooseUserMenuItem(SubMenuEnum::AddSeal, 7, now).kind,
            MenuActionKind::OpenSealDialog);
  EXPECT_TRUE(room.h.sent.empty());
  // A user who has left: nothing at all.
  EXPECT_EQ(s.chooseUserMenuItem(SubMenuEnum::DispInfo, 4242, now).kind, MenuActionKind::None);
  EXPECT_TRUE(room.h.sent.empty());
}

TEST(UserMenuActions, RefusedRequestShowsItsLineAndSendsNothing) {
  MenuRoom room(false);
  auto& s = room.h.room();
  // A plain user lacks the kick right, so putting out user 7 is refused with the same line the
  // checks table expects, and nothing goes out.
  s.chooseUserMenuItem(SubMenuEnum::DropUser, 7, room.clock.now());
  EXPECT_TRUE(room.h.sent.empty());
  ASSERT_EQ(room.h.view.lines.size(), 1u);
  EXPECT_EQ(room.h.view.lines[0].text, "您没有踢人的权限！");

  // The question before clearing a seal is the window's; its yes sends through the room.
  UserCommand clear = cmd(proto::cmdRoomClearSeal, 7);
  clear.clearer = session_test::kOwnId;
  clear.sealId = 3;
  // A true return means the record was sent.
  EXPECT_TRUE(s.sendUserCommand(clear, room.clock.now()));
  EXPECT_EQ(room.h.sentCommands(), (std::vector<std::uint32_t>{proto::cmdRoomClearSeal}));
}

// "踢出房间且黑IP" on a user the IP query showed at the own address would block the own
// address too: refused before anything is sent.
TEST(UserMenuActions, BlockingTheAddressOneSharesIsRefused) {
  MenuRoom room(true);
  auto& s = room.h.room();
  auto receive = [&](const proto::Bytes& message) {
    room.h.queue(message);
    room.clock.advance(30);
    room.h.tick();
  };
  constexpr std::uint32_t kShared = 0x0201A8C0u;  // 192.168.1.2
  // The keep-alive answer reports the own address as seen by the room. The IP answers then put
  // user 7 at that same address and user 9 one above it.
  receive(proto::build(proto::RoomKeepAliveAck{session_test::kOwnId, session_test::kRoomId, kShared, 4000}));
  receive(proto::build(proto::RoomUserIP{session_test::kOwnId, session_test::kRoomId, 7, kShared, 0}));
  receive(proto::build(proto::RoomUserIP{session_test::kOwnId, session_test::kRoomId, 9, kShared + 1, 0}));
  room.h.view.lines.clear();
  room.h.sent.clear();
  auto kick = [](std::uint8_t kind, std::uint32_t user) {
    UserCommand c = cmd(proto::cmdRoomKick, user);
    c.kickKind = kind;
    c.timed = true;
    return c;
  };
  // Blocking the IP of user 7 is refused with a private kind 1 line, and nothing is sent.
  EXPECT_FALSE(s.sendUserCommand(kick(3, 7), room.clock.now()));
  EXPECT_TRUE(room.h.sent.empty());
  ASSERT_EQ(room.h.view.lines.size(), 1u);
  EXPECT_EQ(room.h.view.lines[0],
            (SystemLine{1, ChatScreen::Private, "该用户与您的IP相同，不能封锁他的IP！"}));
  // Putting him out without the block, and blocking another address, still go out.
  EXPECT_TRUE(s.sendUserCommand(kick(1, 7), room.clock.now()));
  EXPECT_TRUE(s.sendUserCommand(kick(3, 9), room.clock.now()));
  EXPECT_EQ(room.h.sentCommands(), (std::vector<std::uint32_t>{proto::cmdRoomKick, proto::cmdRoomKick}));
  // What the query said holds for his stay only.
  receive(proto::build(proto::RoomUserLeft{7, session_test::kRoomId}));
  receive(proto::build(proto::RoomUserEntered{session_test::kRoomId, U(7).nick("阿七").get()}));
  room.h.sent.clear();
  EXPECT_TRUE(s.sendUserCommand(kick(3, 7), room.clock.now()));
  EXPECT_EQ(room.h.sentCommands(), std::vector<std::uint32_t>{proto::cmdRoomKick});
}

TEST(UserMenuActions, SelectingAUserWhoLeftSaysSo) {
  MenuRoom room(false);
  auto& s = room.h.room();
  // A listed user is selected without any line. An unlisted id returns false and shows a kind 2
  // private line, sending nothing.
  EXPECT_TRUE(s.selectListedUser(7));
  EXPECT_TRUE(room.h.view.lines.empty());
  EXPECT_FALSE(s.selectListedUser(4242));
  ASSERT_EQ(room.h.view.lines.size(), 1u);
  EXPECT_EQ(room.h.view.lines[0], (SystemLine{2, ChatScreen::Private, "你操作的用户已不在房间！"}));
  EXPECT_TRUE(room.h.sent.empty());
}

TEST(UserMenuActions, ContextFollowsOwnRightsAndTheChosenUser) {
  MenuRoom manager(true);
  MenuRoom plain(false);
  // For a listed user, the context points at that user's row. Putting the user out is offered to
  // the manager but not to the plain user, and an unlisted id gives a null user.
  const MenuContext m = manager.h.room().userMenuContext(7);
  const MenuContext p = plain.h.room().userMenuContext(7);
  ASSERT_NE(m.user, nullptr);
  EXPECT_EQ(m.user->nick, "阿七");
  EXPECT_TRUE(menuItemShown(SubMenuEnum::DropUser, m));
  EXPECT_FALSE(menuItemShown(SubMenuEnum::DropUser, p));
  EXPECT_EQ(manager.h.room().userMenuContext(4242).user, nullptr);
}

TEST(UserRowLook, PicturesMarksAndIcons) {
  proto::RoomUser manager = U(5).role(13);
  manager.role.picture = "manager";
  manager.headPicture = 3;
  manager.micIcon = 2;
  // Every call passes the same trailing arguments except the colour checks, so each difference in
  // the result comes from the user record alone.
  const RowLook m = rowLook(manager, 10, 20, 10, 100.0);
  EXPECT_EQ(m.userPicture, "manager.bmp");
  EXPECT_EQ(m.headIndex, 3);
  EXPECT_EQ(m.levelPicture, "Level15.gif");
  EXPECT_EQ(m.micIconIndex, 2) << "off the mics: the record's own icon";

  // The lord's pictures win over the level's, a room role's picture over the lord's.
  proto::RoomUser lord = U(10).mic(1).stealth().banned();
  lord.headPicture = 99;
  const RowLook k = rowLook(lord, 10, 20, 10, 100.0);
  EXPECT_EQ(k.userPicture, "H_King.bmp");
  EXPECT_EQ(k.levelPicture, "H_King.gif");
  EXPECT_EQ(k.headIndex, 0) << "an index outside the strip draws the first head";
  EXPECT_EQ(k.micIconIndex, 2) << "on mic kind 1: icon 2";
  EXPECT_TRUE(k.stealthMark);
  EXPECT_TRUE(k.bannedMark);
  // Giving the lord a room role with its own picture replaces the king picture.
  lord.roomRole = 13;
  lord.role.picture = "manager";
  EXPECT_EQ(rowLook(lord, 10, 20, 10, 100.0).userPicture, "manager.bmp");

  // Against the 100.0 passed last, a seal at 101.0 is shown and one at 99.0 is not.
  const RowLook q = rowLook(U(20).seal(4, 101.0), 10, 20, 10, 100.0);
  EXPECT_EQ(q.userPicture, "H_Queen.bmp");
  EXPECT_EQ(q.levelPicture, "H_Queen.gif");
  EXPECT_TRUE(q.sealShown);
  EXPECT_FALSE(rowLook(U(20).seal(4, 99.0), 10, 20, 10, 100.0).sealShown);

  // The name's colour follows the display role: the role block for types 5..12.
  proto::RoomUser owner = U(6).roleBlock(5, 1, "房主");
  owner.role.color = 0xff;
  owner.levelColor = 0x808080;
  EXPECT_EQ(rowLook(owner, 0, 0, 10, 0).nameColor, 0xffu);
  owner.role.roleType = 13;
  EXPECT_EQ(rowLook(owner, 0, 0, 10, 0).nameColor, 0x808080u);
}

TEST(UserLocate, OwnRowOrTheFirstUserTheSearchFound) {
  // Holds self, user 4123 and user 77, who is named "x12y" and has role 13.
  RoomUsers users(session_test::self(kOwn));
  users.store().addUser(U(kOwn).get());
  users.store().addUser(U(4123).get());
  users.store().addUser(U(77).nick("x12y").role(13).get());
  EXPECT_EQ(users.locateTarget(UserTab::Friends), kOwn);
  EXPECT_EQ(users.locateTarget(UserTab::Managers), std::nullopt) << "no role, no search";
  // "12" matches the name of user 77 and the id 4123, and the Friends rows list 77 first. Locating
  // then returns the first matched row, and the Managers tab, where 77 has a role, returns 77 too.
  users.setSearchText("12");
  EXPECT_EQ(users.view(UserTab::Friends).rowIds(), (std::vector<std::uint32_t>{77, 4123}));
  EXPECT_EQ(users.locateTarget(UserTab::Friends), 77u);
  EXPECT_EQ(users.locateTarget(UserTab::Managers), 77u);
  // A search matching the own id locates the own row, and a search matching nobody locates
  // nothing.
  users.setSearchText("500");
  EXPECT_EQ(users.locateTarget(UserTab::Friends), kOwn);
  users.setSearchText("nobody");
  EXPECT_EQ(users.locateTarget(UserTab::Friends), std::nullopt);
}

}  // namespace
}  // namespace session
