/*
 * Tests RoomUsers, which holds the user store and three views: everybody, managers and the mic
 * queue. Tests feed it through store().addUser(), userEntered(), userLeft() and userListArrived(),
 * then read each view's rowIds(). They also cover the rules around it: row order by castle and
 * sort key, stealth visibility through isVisibleTo(), search and guest filtering, the store's
 * everyone record and size bound, and rowText().
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "session/users/room_users.h"
#include "session/users/user_rules.h"
#include "user_fixtures.h"

namespace session {
namespace {

using session_test::self;
using session_test::U;
using Ids = std::vector<std::uint32_t>;

// The viewer's own id. Both self() and isVisibleTo() receive it, so records carrying this id count
// as the viewer's own.
constexpr std::uint32_t kOwnId = 1;

// Builds a viewer whose level rights can see stealthy users at exactly the given ranks. Role
// rights stay empty.
proto::SelfInfo viewerWhoSees(std::initializer_list<std::uint8_t> seeStealth) {
  proto::SelfInfo s = self(kOwnId);
  s.levelRights.seeStealth = proto::makeRightSet(seeStealth);
  return s;
}

TEST(UserRowOrder, LordLadyThenSortKeyThenIdWhateverTheArrivalOrder) {
  struct Case {
    const char* name;
    std::uint32_t king;
    std::uint32_t queen;
    std::vector<proto::RoomUser> users;
    Ids expected;
  };
  // The rule under test: king first, queen second, then ascending sort key, then ascending id. In
  // the first case, 40 (key 1) comes before 25 and 30 (key 5), which tie and go by id. In the last
  // case, user 50 has room role 6 and sorts by its role key 1, ahead of 60 (key 50). User 70 has
  // role 13, outside 5..12, so it sorts by its level key 80, not its role key 0.
  const std::vector<Case> cases = {
      {"lord and lady",
       10,
       20,
       {U(30).key(5), U(10).key(50), U(40).key(1), U(20).key(60), U(25).key(5)},
       {10, 20, 40, 25, 30}},
      {"lady alone", 10, 20, {U(30).key(5), U(20).key(60), U(40).key(1)}, {20, 40, 30}},
      {"equal keys by id", 0, 0, {U(9).key(5), U(3).key(5), U(7).key(5)}, {3, 7, 9}},
      {"room roles 5..12 sort by the role's key",
       0,
       0,
       {U(60).key(50), U(50).key(100).role(6).roleBlock(6, 1),
        U(70).key(80).role(13).roleBlock(13, 0)},
       {50, 60, 70}},
  };
  for (const auto& c : cases) {
    // The index order starts sorted, as next_permutation needs. The do/while then visits all n!
    // arrival orders before next_permutation returns false.
    std::vector<std::size_t> order(c.users.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    do {
      // Each permutation starts from a fresh RoomUsers, so rows from an earlier order cannot leak
      // into the next one.
      RoomUsers users(self(kOwnId));
      users.setCastle(c.king, c.queen);
      for (const std::size_t i : order) users.store().addUser(c.users[i]);
      EXPECT_EQ(users.userView().rowIds(), c.expected) << c.name;
    } while (std::next_permutation(order.begin(), order.end()));
  }
}

// Setting the castle re-sorts rows that are already listed; nothing needs to be re-added. Keys
// equal ids here, so without a castle the order is 10, 20, 30, 40.
TEST(UserRowOrder, CastleChangesMoveRows) {
  RoomUsers users(self(kOwnId));
  for (const std::uint32_t id : {10u, 20u, 30u, 40u}) {
    users.store().addUser(U(id).key(static_cast<std::int16_t>(id)));
  }
  users.setCastle(30, 0);
  EXPECT_EQ(users.userView().rowIds(), (Ids{30, 10, 20, 40}));
  users.setCastle(40, 20);
  // King 40 and queen 20 go to the top. The remaining users 10 and 30 keep their key order.
  EXPECT_EQ(users.userView().rowIds(), (Ids{40, 20, 10, 30}));
  users.setCastle(0, 0);  // castle vacant: everybody in his place
  EXPECT_EQ(users.userView().rowIds(), (Ids{10, 20, 30, 40}));
}

TEST(UserVisibility, StealthTable) {
  using proto::makeRightSet;
  struct Case {
    const char* name;
    proto::RoomUser user;
    proto::RightSet seeStealth;
    bool visible;
  };
  // A user is hidden only when stealthy, not the viewer, not at level 0, and neither his level nor
  // his role is in seeStealth. A role of 0 never matches, even when 0 is in the set.
  const Case cases[] = {
      {"not stealthy", U(5).level(3), makeRightSet({0}), true},
      {"level not in set", U(5).level(3).stealth(), makeRightSet({0}), false},
      {"level in set", U(5).level(3).stealth(), makeRightSet({0, 3}), true},
      {"role in set", U(5).level(3).role(13).stealth(), makeRightSet({13}), true},
      {"neither in set", U(5).level(3).role(13).stealth(), makeRightSet({0, 4, 12}), false},
      // Role 0 is "no role", not a member of the set {0} that grants nothing.
      {"no role, set {0}", U(5).level(3).stealth(), makeRightSet({0}), false},
      {"level 0", U(5).level(0).stealth(), {}, true},
      {"empty set", U(5).level(3).stealth(), {}, false},
      {"own record", U(kOwnId).level(3).stealth(), {}, true},
  };
  for (const auto& c : cases) {
    // Only seeStealth is filled in. Every other right stays at its default, so it cannot affect
    // the result.
    proto::Rights rights;
    rights.seeStealth = c.seeStealth;
    EXPECT_EQ(isVisibleTo(c.user, kOwnId, rights), c.visible) << c.name;
  }
}

// Runs once with a viewer who can see level 3 and once with one who cannot. The user's role 13 is
// in neither set, so level 3 alone decides.
TEST(UserVisibility, HiddenStealthUserIsNeitherListedNorAnnounced) {
  for (const bool seesLevel : {false, true}) {
    RoomUsers users(seesLevel ? viewerWhoSees({0, 3}) : viewerWhoSees({0}));
    const auto entry = users.userEntered(U(5).level(3).role(13).stealth());
    // The user is stored either way. Only the announcement and the view rows depend on visibility.
    ASSERT_NE(entry.added, nullptr);
    EXPECT_EQ(entry.announce, seesLevel);
    EXPECT_EQ(users.userView().hasUser(5), seesLevel);
    EXPECT_EQ(users.managerView().hasUser(5), seesLevel);
    const auto left = users.userLeft(5);
    ASSERT_TRUE(left);
    EXPECT_EQ(left->announce, seesLevel);
    EXPECT_EQ(left->user.userId, 5u);
    // Leaving removes the record whether or not it was shown. The viewer's own record is not in
    // the store, so the count drops to 0.
    EXPECT_EQ(users.store().count(), 0u);
  }
}

TEST(UserVisibility, NewRightsRevealStealthUsers) {
  RoomUsers users(viewerWhoSees({0}));
  users.store().addUser(U(5).level(3).stealth());
  EXPECT_FALSE(users.userView().hasUser(5));
  // The record is edited in place, so the test calls rightsChanged() to make the views re-test the
  // stored users against the new set.
  users.self().roleRights.seeStealth = proto::makeRightSet({3});
  users.rightsChanged();
  EXPECT_TRUE(users.userView().hasUser(5));
}

// Guests are filtered out of the view, not the store. User 7, who arrives while guests are hidden,
// still shows up once setShowTourist(true) runs, in id order.
TEST(UserLists, GuestsFollowShowTourist) {
  RoomUsers users(self(kOwnId));
  users.store().addUser(U(8).level(kLevelGuest));
  users.store().addUser(U(9).level(kLevelRegistered));
  EXPECT_EQ(users.userView().rowIds(), (Ids{8, 9}));
  users.setShowTourist(false);
  EXPECT_EQ(users.userView().rowIds(), (Ids{9}));
  users.store().addUser(U(7).level(kLevelGuest));
  EXPECT_EQ(users.userView().rowIds(), (Ids{9}));
  users.setShowTourist(true);
  EXPECT_EQ(users.userView().rowIds(), (Ids{7, 8, 9}));
}

// All users keep key 100, so rows go by id. Search matches a digit string in either the id or the
// nick: 4123 and 1200 match by id, 77 by nick. Latin letters match regardless of case ("ZED" finds
// "Zed"). Users with role 13 appear in the managers view.
TEST(UserLists, SearchFilterTable) {
  RoomUsers users(self(kOwnId));
  users.store().addUser(U(4123).nick("小明"));
  users.store().addUser(U(77).nick("ab12cd"));
  users.store().addUser(U(55).nick("Zed").role(13));
  users.store().addUser(U(1200).nick("x").role(13));
  users.store().addUser(U(300).nick("小红").mic(kMicKindQueue));
  struct Case {
    const char* text;
    Ids everybody;
    Ids managers;
  };
  const Case cases[] = {
      {"12", {77, 1200, 4123}, {1200}},
      {"ZED", {55}, {55}},
      {"小", {300, 4123}, {}},
      {"nobody", {}, {}},
      {"", {55, 77, 300, 1200, 4123}, {55, 1200}},
  };
  for (const auto& c : cases) {
    // The search text applies to the everybody and managers views. The mic-queue assertion below
    // shows the queue keeps its one row whatever the text.
    users.setSearchText(c.text);
    EXPECT_EQ(users.userView().rowIds(), c.everybody) << c.text;
    EXPECT_EQ(users.managerView().rowIds(), c.managers) << c.text;
    EXPECT_EQ(users.micOrderView().rowIds(), (Ids{300})) << c.text;  // the queue is never filtered
  }
}

// Counts and captions follow the views. Friends counts all six users. Managers holds the
// kRoleManager user and the role-5 user but not the kRoleTempManager one. The mic queue holds the
// two kMicKindQueue users in arrival order.
TEST(UserLists, ViewsAndTabCaptions) {
  RoomUsers users(self(kOwnId));
  std::vector<std::size_t> friendCounts;
  // The callback is registered before any user is added, so it records the count after each of the
  // six additions: 1 through 6.
  users.userView().setOnCountChanged([&](std::size_t n) { friendCounts.push_back(n); });
  users.store().addUser(U(2).role(kRoleManager));
  users.store().addUser(U(3).role(kRoleTempManager));
  users.store().addUser(U(4).role(5).roleBlock(5, 0));
  users.store().addUser(U(5).mic(kMicKindQueue));
  users.store().addUser(U(6).mic(kMicKindPublic));
  users.store().addUser(U(7).mic(kMicKindQueue));
  // The owner-side role (type 5) sorts by its own key 0, ahead of level key 100.
  EXPECT_EQ(users.managerView().rowIds(), (Ids{4, 2}));
  EXPECT_EQ(users.micOrderView().rowIds(), (Ids{5, 7}));
  EXPECT_EQ(users.tabCaption(UserTab::Friends), "朋友(6)");
  EXPECT_EQ(users.tabCaption(UserTab::Managers), "管理(2)");
  EXPECT_EQ(users.tabCaption(UserTab::MicOrder), "麦序(2)");
  EXPECT_EQ(friendCounts, (std::vector<std::size_t>{1, 2, 3, 4, 5, 6}));

  // A user leaving the mic queue (the mic rules change his kind) leaves its list.
  users.store().listedUser(5)->micKind = kMicKindPublic;
  // A record changed through listedUser() is not re-tested on its own. retestUser() makes each
  // view re-check it, and user 5 leaves the queue.
  users.retestUser(5);
  EXPECT_EQ(users.tabCaption(UserTab::MicOrder), "麦序(1)");
  // Leaving removes the user from every view and fires the count callback again, so the last value
  // seen is 5.
  users.userLeft(2);
  EXPECT_EQ(users.tabCaption(UserTab::Friends), "朋友(5)");
  EXPECT_EQ(users.tabCaption(UserTab::Managers), "管理(1)");
  EXPECT_EQ(friendCounts.back(), 5u);
}

// Keys fall as ids rise (40 has the lowest key), yet the queue starts as 10, 20, 30, 40, so the
// queue ignores sort keys. FirstUP and LastDown move a user to the ends; MoveUP and MoveDown swap
// with a neighbour. Moving the top user up or the bottom user down still returns true and leaves
// the order unchanged.
TEST(UserLists, QueueKeepsArrivalOrderAndMoves) {
  struct Case {
    std::uint32_t user;
    MoveDirection direction;
    Ids expected;
  };
  const Case cases[] = {
      {30, MoveDirection::FirstUP, {30, 10, 20, 40}},
      {30, MoveDirection::MoveUP, {10, 30, 20, 40}},
      {30, MoveDirection::MoveDown, {10, 20, 40, 30}},
      {20, MoveDirection::LastDown, {10, 30, 40, 20}},
      {10, MoveDirection::MoveUP, {10, 20, 30, 40}},
      {40, MoveDirection::MoveDown, {10, 20, 30, 40}},
  };
  for (const auto& c : cases) {
    RoomUsers users(self(kOwnId));
    for (const std::uint32_t id : {10u, 20u, 30u, 40u}) {
      users.store().addUser(U(id).key(static_cast<std::int16_t>(50 - id)).mic(kMicKindQueue));
    }
    EXPECT_TRUE(users.micOrderView().moveUser(c.user, c.direction));
    EXPECT_EQ(users.micOrderView().rowIds(), c.expected) << c.user;
  }
  // moveUser returns false when the user is not in the queue, and on the everybody view, whose
  // order comes from the row-order rules.
  RoomUsers users(self(kOwnId));
  users.store().addUser(U(10));
  EXPECT_FALSE(users.micOrderView().moveUser(10, MoveDirection::FirstUP));  // not queued
  EXPECT_FALSE(users.userView().moveUser(10, MoveDirection::FirstUP));      // ordered by role
}

// A second entry for an id already listed is dropped: no new record, no announcement, and the
// first record's nick and role stay. User 5 therefore stays out of the managers view although the
// second entry carried role 13.
TEST(UserStore, ListedRecordsStayAsTheyAre) {
  RoomUsers users(self(kOwnId));
  ASSERT_NE(users.userEntered(U(5).nick("first")).added, nullptr);
  const auto again = users.userEntered(U(5).nick("second").role(13));
  EXPECT_EQ(again.added, nullptr);
  EXPECT_FALSE(again.announce);
  EXPECT_EQ(users.store().listedUser(5)->nick, "first");
  EXPECT_EQ(users.store().count(), 1u);
  EXPECT_FALSE(users.managerView().hasUser(5));
  // The own id is never added by an entry message.
  EXPECT_EQ(users.userEntered(U(kOwnId)).added, nullptr);
  EXPECT_FALSE(users.userLeft(999));
}

// Id 0 is the everyone record, nicked "大家". listedUser() does not return it, while findUser()
// returns it and returns the same pointer each time. It counts in the store (count 1) but is never
// a row in a view.
TEST(UserStore, EveryoneRecordAndGuests) {
  UserStore store;
  EXPECT_EQ(store.listedUser(0), nullptr);
  const proto::RoomUser* everyone = store.findUser(0);
  ASSERT_NE(everyone, nullptr);
  EXPECT_EQ(everyone->nick, "大家");
  EXPECT_EQ(store.findUser(0), everyone);
  EXPECT_EQ(store.count(), 1u);
  EXPECT_EQ(store.findUser(12), nullptr);

  RoomUsers users(self(kOwnId));
  users.store().findUser(0);
  EXPECT_EQ(users.store().count(), 1u);
  EXPECT_EQ(users.userView().count(), 0u);  // id 0 is never a row

  store.addUser(U(8).level(kLevelGuest));
  store.addUser(U(9).level(kLevelGuest).role(kRoleTempManager));
  store.addUser(U(10).level(kLevelRegistered));
  // isGuest() is true only for a guest-level user without a role. User 9 has guest level but a
  // temp-manager role and is not a guest, and an unknown id returns false.
  EXPECT_TRUE(store.isGuest(8));
  EXPECT_FALSE(store.isGuest(9));
  EXPECT_FALSE(store.isGuest(10));
  EXPECT_FALSE(store.isGuest(11));
  // Index 0 holds the everyone record, so index 1 is the first added user, 8. With four records
  // (0, 8, 9, 10), index 4 is past the end and gives nullptr.
  EXPECT_EQ(store.userAt(1)->userId, 8u);
  EXPECT_EQ(store.userAt(4), nullptr);
}

TEST(UserStore, StopsGrowingAtItsBound) {
  // The second argument bounds the store at three records. Adds beyond the bound are ignored, and
  // each view holds only the stored users.
  RoomUsers users(self(kOwnId), 3);
  for (std::uint32_t id = 10; id < 20; ++id) users.store().addUser(U(id));
  EXPECT_EQ(users.store().count(), 3u);
  EXPECT_EQ(users.userView().count(), 3u);
  users.userLeft(10);
  // A departure frees a slot, so the next addUser() succeeds and returns the new record.
  EXPECT_NE(users.store().addUser(U(30)), nullptr);
}

// A view attached after users exist receives all of them, ordered with king 3 first despite its
// larger key. Attaching the same view twice does not double its rows. After detaching, the view no
// longer follows the store.
TEST(UserStore, AttachedLateViewGetsEveryUser) {
  UserStore store;
  store.addUser(U(3).key(2));
  store.addUser(U(4).key(1));
  store.setKingId(3);
  UserViewModel view(RowOrder::ByRole, nullptr);
  store.attachView(view);
  store.attachView(view);
  EXPECT_EQ(view.rowIds(), (Ids{3, 4}));
  store.removeUser(3);
  EXPECT_EQ(view.rowIds(), (Ids{4}));
  store.detachView(view);
  store.addUser(U(5));
  EXPECT_EQ(view.rowIds(), (Ids{4}));
}

// rowText() left-aligns the id in a 10-character field and appends the nick directly. "12345" gets
// five spaces, "1" gets nine, and a ten-digit id leaves no gap.
TEST(UserRows, RowText) {
  struct Case {
    std::uint32_t id;
    const char* nick;
    const char* text;
  };
  const Case cases[] = {
      {12345, "小明", "12345     小明"},
      {1, "a", "1         a"},
      {4000000000u, "b", "4000000000b"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(rowText(U(c.id).nick(c.nick)), c.text);
  }
}

// User 5 was already present, so the list does not announce it. The viewer's own id and user 6 are
// new and visible, so both are announced. User 7 is a hidden stealth user: stored (count 4) but
// neither announced nor listed. Mic streams are still requested for both public-mic users, 6 and
// 7.
TEST(UserLists, ListArrivalAnnouncesNewVisibleUsersAndAsksPublicMicStreams) {
  RoomUsers users(viewerWhoSees({0}));
  users.userEntered(U(5));
  const std::vector<proto::RoomUser> list = {
      U(kOwnId),
      U(5),
      U(6).mic(kMicKindPublic),
      U(7).level(3).stealth().mic(kMicKindPublic),
  };
  const auto arrival = users.userListArrived(list, 45000.0, 45000.0, 0);
  Ids announced;
  for (const auto* u : arrival.announce) announced.push_back(u->userId);
  EXPECT_EQ(announced, (Ids{kOwnId, 6}));
  EXPECT_EQ(arrival.askMicStream, (Ids{6, 7}));
  EXPECT_EQ(users.store().count(), 4u);
  EXPECT_EQ(users.userView().rowIds(), (Ids{kOwnId, 5, 6}));
}

}  // namespace
}  // namespace session
