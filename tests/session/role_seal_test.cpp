/*
 * These tests cover role changes and seals in the room's user state. roleChangeLine picks text and
 * screen by who is watching: the target and the operator get private second-person lines, everyone
 * else a public line. applyRoleChange updates the listed user and the manager list. For changes to
 * ourselves it also updates our own rights and which users are visible. The seal clock moves
 * server times onto the local clock by the whole-second offset between the two clocks. A timer on
 * our own seal issues a clear command when the seal ends.
 */
#include <gtest/gtest.h>

#include <string>

#include "proto/commands.h"
#include "session/admin/role_change.h"
#include "session/users/room_users.h"
#include "session/users/seal_clock.h"
#include "session/users/user_rules.h"
#include "user_fixtures.h"

namespace session {
namespace {

using session_test::U;

// One second as a fraction of a day, since the times here are day counts with fractions.
constexpr double kSecond = 1.0 / 86400.0;

// kind is 2 for manager changes and 1 for temporary-manager changes, whichever screen gets the
// line. Whole strings are compared because spacing around 你 differs between the texts.
TEST(RoleChangeLines, EveryChangeForEverySide) {
  struct Case {
    std::uint32_t command;
    std::uint32_t viewer;
    int kind;
    ChatScreen screen;
    const char* text;
  };
  constexpr auto P = ChatScreen::Private;
  constexpr auto Pub = ChatScreen::Public;
  const Case cases[] = {
      {proto::cmdRoomManagerAdded, 5, 2, P, "你被 老王(9) 加为本房间的管理员!"},
      {proto::cmdRoomManagerAdded, 9, 2, P, "小明(5) 被 你 加为本房间的管理员!"},
      {proto::cmdRoomManagerAdded, 3, 2, Pub, "小明(5) 被 老王(9) 加为本房间的管理员!"},
      {proto::cmdRoomTempManagerAdded, 5, 1, P, "你被 老王(9) 加为本房间的临时管理员!"},
      {proto::cmdRoomTempManagerAdded, 9, 1, P, "小明(5) 被 你 加为本房间的临时管理员!"},
      {proto::cmdRoomTempManagerAdded, 3, 1, Pub, "小明(5) 被 老王(9) 加为本房间的临时管理员!"},
      {proto::cmdRoomManagerRemoved, 5, 2, P, "你被 老王(9) 取消本房间的管理员!"},
      {proto::cmdRoomManagerRemoved, 9, 2, P, "小明(5) 被 你 取消本房间的管理员!"},
      {proto::cmdRoomManagerRemoved, 3, 2, Pub, "小明(5) 被 老王(9) 取消本房间的管理员!"},
      {proto::cmdRoomTempManagerRemoved, 5, 1, P, "你被 老王(9) 取消临时管理员身份！"},
      {proto::cmdRoomTempManagerRemoved, 9, 1, P, "小明(5) 被你取消临时管理员身份！"},
      {proto::cmdRoomTempManagerRemoved, 3, 1, Pub, "小明(5) 被 老王(9) 取消临时管理员身份！"},
  };
  for (const auto& c : cases) {
    const auto line = roleChangeLine(c.command, c.viewer, 5, "小明", 9, "老王");
    ASSERT_TRUE(line) << c.command;
    EXPECT_EQ(*line, (SystemLine{c.kind, c.screen, c.text})) << c.command << " " << c.viewer;
  }
  // A command outside the four role changes yields no line.
  EXPECT_FALSE(roleChangeLine(proto::cmdRoomChat, 3, 5, "小明", 9, "老王"));
}

class RoleChangeTest : public ::testing::Test {
 protected:
  static constexpr std::uint32_t kOwn = 1;
  // Our own user, target 5 and operator 9 are all listed, because applyRoleChange ignores a change
  // whose operator or target is missing.
  void SetUp() override {
    users.store().addUser(U(kOwn).nick("me"));
    users.store().addUser(U(5).nick("小明"));
    users.store().addUser(U(9).nick("老王").role(kRoleManager));
  }
  // Every change carries the same role block, roleExtra 77, kick set {0,15} and seeStealth set
  // {4}, whatever the command. The tests can then see which fields land on the listed user and
  // which land on our own rights.
  static RoleChange change(std::uint32_t command, std::uint32_t op, std::uint32_t user) {
    RoleChange c;
    c.command = command;
    c.operatorId = op;
    c.userId = user;
    c.role.roleType = 13;
    c.role.name = "管理员";
    c.role.sortKey = 3;
    c.roleExtra = 77;
    c.rights.kick = proto::makeRightSet({0, 15});
    c.rights.seeStealth = proto::makeRightSet({4});
    return c;
  }
  RoomUsers users{session_test::self(kOwn)};
};

// For another user, roomRole follows the command (manager on add, none on remove), and the carried
// role block and extra are copied. Our own roleRights stay default.
TEST_F(RoleChangeTest, ManagerAddedAndRemovedForAnotherUser) {
  auto out = applyRoleChange(users, change(proto::cmdRoomManagerAdded, 9, 5));
  EXPECT_TRUE(out.applied);
  EXPECT_FALSE(out.ownChanged);
  ASSERT_TRUE(out.line);
  EXPECT_EQ(out.line->screen, ChatScreen::Public);
  const proto::RoomUser& u = *users.store().listedUser(5);
  EXPECT_EQ(u.roomRole, kRoleManager);
  EXPECT_EQ(u.role.name, "管理员");
  EXPECT_EQ(u.roleExtra, 77);
  EXPECT_TRUE(users.managerView().hasUser(5));
  EXPECT_EQ(users.self().roleRights, proto::Rights{});  // not ours

  out = applyRoleChange(users, change(proto::cmdRoomManagerRemoved, 9, 5));
  EXPECT_TRUE(out.applied);
  EXPECT_EQ(users.store().listedUser(5)->roomRole, kRoleNone);
  EXPECT_FALSE(users.managerView().hasUser(5));
}

// User 6 (level 4, stealthy) is hidden until our own rights include seeStealth {4}. The promotion
// recomputes the user view at once.
TEST_F(RoleChangeTest, OwnPromotionBringsTheRolesRights) {
  users.store().addUser(U(6).level(4).stealth());
  EXPECT_FALSE(users.userView().hasUser(6));
  const auto out = applyRoleChange(users, change(proto::cmdRoomTempManagerAdded, 9, kOwn));
  EXPECT_TRUE(out.ownChanged);
  EXPECT_EQ(out.line->text, "你被 老王(9) 加为本房间的临时管理员!");
  EXPECT_EQ(users.self().roomRole, kRoleTempManager);
  EXPECT_EQ(users.self().roleExtra, 77);
  EXPECT_TRUE(users.effectiveRights().kick == proto::makeRightSet({0, 15}));
  // The new rights see stealthy level-4 users: the lists take them in at once.
  EXPECT_TRUE(users.userView().hasUser(6));
  EXPECT_FALSE(users.managerView().hasUser(kOwn));  // temporary managers are not listed there
}

// Losing the temporary-manager role clears our roomRole, our rights and the listed record's role
// fields. dropFromTempManagerList is false here, where we are the target, and true in the next
// test, where we are the operator.
TEST_F(RoleChangeTest, RemovedTemporaryManagerKeepsNoRights) {
  applyRoleChange(users, change(proto::cmdRoomTempManagerAdded, 9, kOwn));
  RoleChange removal = change(proto::cmdRoomTempManagerRemoved, 9, kOwn);
  removal.role = {};  // the carried user record's role fields, as after removal
  removal.roleExtra = 0;
  const auto out = applyRoleChange(users, removal);
  EXPECT_TRUE(out.ownChanged);
  EXPECT_FALSE(out.dropFromTempManagerList);
  EXPECT_EQ(users.self().roomRole, kRoleNone);
  EXPECT_EQ(users.self().roleRights, proto::Rights{});
  const proto::RoomUser& own = *users.store().listedUser(kOwn);
  EXPECT_EQ(own.roomRole, kRoleNone);
  EXPECT_EQ(own.role, proto::RoleBlock{});
  EXPECT_EQ(own.roleExtra, 0);
}

TEST_F(RoleChangeTest, OperatorSideOfATemporaryManagerRemoval) {
  users.store().listedUser(5)->roomRole = kRoleTempManager;
  RoleChange removal = change(proto::cmdRoomTempManagerRemoved, kOwn, 5);
  const auto out = applyRoleChange(users, removal);
  EXPECT_TRUE(out.dropFromTempManagerList);
  EXPECT_EQ(out.line->text, "小明(5) 被你取消临时管理员身份！");
  EXPECT_EQ(out.line->kind, 1);
  // The store clears the whole block whatever the message carried.
  EXPECT_EQ(users.store().listedUser(5)->role, proto::RoleBlock{});
}

// An unknown operator (42) and an unknown target (42) each leave the change unapplied, with no
// line and no role written. A non-role command is not applied either.
TEST_F(RoleChangeTest, IgnoredWithoutListedOperatorOrUser) {
  for (const auto& [op, user] : {std::pair{42u, 5u}, std::pair{9u, 42u}}) {
    const auto out = applyRoleChange(users, change(proto::cmdRoomManagerAdded, op, user));
    EXPECT_FALSE(out.applied);
    EXPECT_FALSE(out.line);
  }
  EXPECT_EQ(users.store().listedUser(5)->roomRole, kRoleNone);
  EXPECT_FALSE(applyRoleChange(users, change(proto::cmdRoomChat, 9, 5)).applied);
}

// wholeSecondsBetween truncates toward zero: 90.5 gives 90, -90.5 gives -90 and 0.999 gives 0.
TEST(SealClock, WholeSecondsAndServerClock) {
  struct Case {
    double laterSeconds;
    std::int64_t whole;
  };
  const Case cases[] = {{90.5, 90}, {-90.5, -90}, {0.999, 0}, {30.0, 30}, {-30.0, -30}, {0, 0}};
  const double base = 45000.123;
  for (const auto& c : cases) {
    EXPECT_EQ(wholeSecondsBetween(base + c.laterSeconds * kSecond, base), c.whole)
        << c.laterSeconds;
  }
  // Server clock 90.5 s ahead of ours: the expiry moves 90 s earlier.
  const double now = 45000.5;
  EXPECT_NEAR(sealExpiryToLocal(now + 690.5 * kSecond, now + 90.5 * kSecond, now),
              now + 600.5 * kSecond, 1e-3 * kSecond);
  // Server clock 20 s behind: 20 s later.
  EXPECT_NEAR(sealExpiryToLocal(now + 100 * kSecond, now - 20 * kSecond, now), now + 120 * kSecond,
              1e-3 * kSecond);
  // An expiry already in the past gives no delay. A future one rounds up to whole seconds, so 30.4
  // s becomes 31000 ms.
  EXPECT_FALSE(ownSealDelayMs(now - kSecond, now));
  EXPECT_EQ(ownSealDelayMs(now + 30.4 * kSecond, now), 31000u);
}

class OwnSealTest : public ::testing::Test {
 protected:
  static constexpr std::uint32_t kOwn = 1;
  // Maps a tick at or after kTick0 onto the local day clock: kTick0 is kLocal0, and each
  // millisecond adds 1/86400000 of a day.
  double localAt(base::TickMs tick) const { return kLocal0 + (tick - kTick0) / 86400000.0; }
  static constexpr base::TickMs kTick0 = 1000;
  static constexpr double kLocal0 = 45000.25;
  RoomUsers users{session_test::self(kOwn)};
};

// The server runs 5 s ahead and our expiry is 35.4 s after its clock, so the local expiry is
// kLocal0 plus 35.4 s. The delay rounds up to 36000 ms: nothing at 35999, a clear command at 36000
// with clearer 0 and seal 77. Then the timer stops. User 5's seal starts no timer.
TEST_F(OwnSealTest, ListArrivalStartsTheTimerThatClearsTheSeal) {
  // The server's clock runs 5 s ahead; its expiry is 35.4 s ahead of its clock.
  const double serverClock = kLocal0 + 5 * kSecond;
  users.userListArrived({U(kOwn).seal(77, serverClock + 35.4 * kSecond), U(5).seal(3, serverClock)},
                        serverClock, kLocal0, kTick0);
  EXPECT_NEAR(users.store().listedUser(kOwn)->sealExpiry, kLocal0 + 35.4 * kSecond, 1e-6);
  ASSERT_TRUE(users.sealTimerRunning());
  EXPECT_FALSE(users.tick(kTick0 + 35999, localAt(kTick0 + 35999)));
  const auto clear = users.tick(kTick0 + 36000, localAt(kTick0 + 36000));
  ASSERT_TRUE(clear);
  UserCommand expected;
  expected.command = proto::cmdRoomClearSeal;
  expected.clearer = 0;
  expected.userId = kOwn;
  expected.sealId = 77;
  EXPECT_EQ(*clear, expected);
  EXPECT_FALSE(users.sealTimerRunning());
  EXPECT_FALSE(users.tick(kTick0 + 90000, localAt(kTick0 + 90000)));
}

// Another user's 60 s seal, with the server clock 10 s behind, lands at plus 70 s locally and
// starts no timer. An unlisted user returns false. Our own 10 s seal starts the timer. sealRemoved
// stops it, zeroes sealId and sets the expiry to the removal time.
TEST_F(OwnSealTest, SealAddedAndRemoved) {
  users.store().addUser(U(kOwn));
  users.store().addUser(U(5));
  // Another user's seal: moved to our clock, no timer.
  EXPECT_TRUE(
      users.sealAdded(5, 8, kLocal0 + 60 * kSecond, kLocal0 - 10 * kSecond, kLocal0, kTick0));
  EXPECT_NEAR(users.store().listedUser(5)->sealExpiry, kLocal0 + 70 * kSecond, 1e-6);
  EXPECT_FALSE(users.sealTimerRunning());
  EXPECT_FALSE(users.sealAdded(42, 8, kLocal0, kLocal0, kLocal0, kTick0));

  EXPECT_TRUE(users.sealAdded(kOwn, 9, kLocal0 + 10 * kSecond, kLocal0, kLocal0, kTick0));
  EXPECT_TRUE(users.sealTimerRunning());
  const double removedAt = localAt(kTick0 + 2000);
  EXPECT_TRUE(users.sealRemoved(kOwn, removedAt));
  EXPECT_FALSE(users.sealTimerRunning());
  EXPECT_EQ(users.store().listedUser(kOwn)->sealId, 0);
  EXPECT_EQ(users.store().listedUser(kOwn)->sealExpiry, removedAt);
  EXPECT_FALSE(users.tick(kTick0 + 20000, localAt(kTick0 + 20000)));
  // An expired seal starts nothing.
  EXPECT_TRUE(users.sealAdded(kOwn, 9, kLocal0 - kSecond, kLocal0, kLocal0, kTick0));
  EXPECT_FALSE(users.sealTimerRunning());
}

// A 60-day seal is longer than kLongestWaitMs. The timer fires after one longest wait without
// issuing a clear, then waits again.
TEST_F(OwnSealTest, SealLongerThanOneTimerWaitIsWaitedForInSteps) {
  users.store().addUser(U(kOwn));
  users.sealAdded(kOwn, 9, kLocal0 + 60.0, kLocal0, kLocal0, kTick0);  // 60 days
  ASSERT_TRUE(users.sealTimerRunning());
  const base::TickMs step = SealTimer::kLongestWaitMs;
  EXPECT_FALSE(users.tick(kTick0 + step, localAt(kTick0 + step)));
  EXPECT_TRUE(users.sealTimerRunning());  // waits again: the seal still runs
}

}  // namespace
}  // namespace session
