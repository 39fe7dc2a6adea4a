// The server's reading of a member's rights, against the demo templates.

#include "server/admin/room_rights.h"

#include <gtest/gtest.h>

#include "server/store_admin.h"

namespace server {
namespace {

// Builds a room member with only id, level and role set; every other field keeps its default, and
// the role defaults to none.
proto::RoomUser member(std::uint32_t id, std::uint8_t level, std::uint8_t role = kRoleNone) {
  proto::RoomUser u;
  u.userId = id;
  u.level = level;
  u.roomRole = role;
  return u;
}

class RoomRightsTest : public ::testing::Test {
 protected:
  // Each test gets a fresh in-memory store holding the default templates, so memberRights reads
  // the demo templates; config_ starts default-constructed and tests change only its castle
  // fields.
  RoomRightsTest() : store_(":memory:") { putDefaultTemplates(store_); }
  Store store_;
  ServerConfig config_;
};

TEST_F(RoomRightsTest, WhoMayBanWhom) {
  struct Case {
    const char* name;
    proto::RoomUser actor;
    proto::RoomUser target;
    bool may;
  };
  // Rights come from both the room role and the site level: a level 1 member with no role outranks
  // a manager, and a manager may not touch a level 1 target.
  const Case cases[] = {
      {"owner bans a manager", member(1, 15, kRoleOwner), member(2, 15, kRoleManager), true},
      {"manager bans a user", member(1, 15, kRoleManager), member(2, 15), true},
      {"manager bans a guest", member(1, 15, kRoleManager), member(900000001, 16), true},
      {"manager may not ban a manager", member(1, 15, kRoleManager), member(2, 15, kRoleManager), false},
      {"manager may not ban the owner", member(1, 15, kRoleManager), member(2, 15, kRoleOwner), false},
      {"manager may not ban the site's level 1", member(1, 15, kRoleManager), member(2, 1), false},
      {"temporary manager bans a user", member(1, 15, kRoleTempManager), member(2, 15), true},
      {"a user bans nobody", member(1, 15), member(2, 15), false},
      {"a guest bans nobody", member(900000001, 16), member(2, 16), false},
      {"level 1 without a role bans a manager", member(1, 1), member(2, 15, kRoleManager), true},
  };
  for (const auto& c : cases) {
    const proto::Rights r = memberRights(store_, config_, c.actor);
    // mayActOn judges the actor's ban right against this particular target, so the same right can
    // allow one target and refuse another.
    EXPECT_EQ(mayActOn(r.banChat, c.target), c.may) << c.name;
  }
}

TEST_F(RoomRightsTest, NoticesAndClearingFollowTheirBooleans) {
  struct Case {
    proto::RoomUser actor;
    bool notice;
    bool settings;
  };
  const Case cases[] = {
      {member(1, 15, kRoleOwner), true, true},
      {member(1, 15, kRoleManager), true, false},
      {member(1, 15, kRoleTempManager), false, false},
      {member(1, 15), false, false},
      {member(1, 16), false, false},
  };
  for (const auto& c : cases) {
    const proto::Rights r = memberRights(store_, config_, c.actor);
    // The role is cast to int so the failure message prints a number, not a raw byte.
    EXPECT_EQ(r.postNotice, c.notice) << int(c.actor.roomRole);
    EXPECT_EQ(r.roomSettings, c.settings) << int(c.actor.roomRole);
  }
}

TEST_F(RoomRightsTest, TheCastleLendsItsRightsOnlyWhileHeld) {
  config_.castle.kingId = 10005;
  config_.castle.queenId = 10006;
  const proto::RoomUser plain = member(10007, 15);
  struct Case {
    bool enabled;
    std::uint32_t id;
    bool may;
  };
  const Case cases[] = {{true, 10005, true}, {true, 10006, true}, {true, 10007, false},
                        {false, 10005, false}};
  for (const auto& c : cases) {
    // The loop reuses one config_, so each case sets enabled before reading rights; the last case
    // shows the king's id lending nothing once the castle is off.
    config_.castle.enabled = c.enabled;
    EXPECT_EQ(mayActOn(memberRights(store_, config_, member(c.id, 15)).banChat, plain), c.may)
        << c.id << " castle " << c.enabled;
  }
}

TEST_F(RoomRightsTest, AVacantCastleGivesUserZeroNothing) {
  config_.castle.enabled = true;
  // kingId and queenId keep their defaults here, and proto::grants asks whether the ban right
  // grants anything at all, with no target.
  EXPECT_FALSE(proto::grants(memberRights(store_, config_, member(0, 15)).banChat));
}

}  // namespace
}  // namespace server
