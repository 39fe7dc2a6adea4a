/*
 * Tests how a user's effective rights are combined. A right set grants only when it holds a value
 * other than zero, level rights and role rights are merged, and a castle king or queen adds that
 * holder's rights. The castle rights count only when they are known and the user's own id matches
 * the holder.
 */
#include "proto/rights_rules.h"

#include <gtest/gtest.h>

#include <array>

namespace proto {
namespace {

// Level is fixed at 15, so the cases differ only by id.
SelfInfo selfWithId(std::uint32_t id) {
  SelfInfo s;
  s.userId = id;
  s.level = 15;
  return s;
}

TEST(Rights, SetsGrantOnlyWithAValueOtherThanZero) {
  struct Case {
    proto::RightSet set;
    bool grants;
  };
  // {0} and the empty set grant nothing, and any set holding a value besides 0 grants.
  const Case cases[] = {
      {makeRightSet({0}), false}, {proto::RightSet{}, false}, {makeRightSet({0, 5}), true},
      {makeRightSet({5}), true},  {makeRightSet({1}), true},  {makeRightSet({255}), true},
  };
  for (const auto& c : cases) EXPECT_EQ(grants(c.set), c.grants);
}

TEST(Rights, UnionOfLevelAndRoleRights) {
  proto::SelfInfo self = selfWithId(7);
  self.levelRights.roomSettings = true;
  self.levelRights.kick = makeRightSet({0, 3});
  self.levelRights.value357 = -5;
  self.levelRights.micKinds = 0b0000'0110;
  self.levelRights.flags364 = {1, 0, 0, 0};
  self.roleRights.postNotice = true;
  self.roleRights.kick = makeRightSet({200});
  self.roleRights.seeIP = makeRightSet({0, 13});
  self.roleRights.value357 = -9;
  self.roleRights.micKinds = 0b0100'0001;
  self.roleRights.exchange = true;
  self.roleRights.flags364 = {0, 0, 0, 1};

  // Booleans are OR-ed and sets united, so kick becomes {0, 3} plus {200}. micKinds is bit-OR-ed,
  // 0b0110 with 0b0100'0001 giving 0b0100'0111, and flags364 is OR-ed element by element. value357
  // comes out as -5 from the pair -5 and -9, and rights set on neither side stay false or empty.
  const proto::Rights r = effectiveRights(self, {});
  EXPECT_TRUE(r.roomSettings);
  EXPECT_TRUE(r.postNotice);
  EXPECT_EQ(r.kick, makeRightSet({0, 3, 200}));
  EXPECT_EQ(r.seeIP, makeRightSet({0, 13}));
  EXPECT_EQ(r.value357, -5);
  EXPECT_EQ(r.micKinds, 0b0100'0111);
  EXPECT_TRUE(r.exchange);
  EXPECT_FALSE(r.watchPrivateMic);
  EXPECT_EQ(r.flags364, (std::array<std::uint8_t, 4>{1, 0, 0, 1}));
  EXPECT_EQ(r.managers, proto::RightSet{});
}

TEST(Rights, CastleHoldersAddTheirRights) {
  proto::HallKingQueenRights castle;
  castle.king.managers = makeRightSet({1});
  castle.queen.banChat = makeRightSet({2});
  struct Case {
    const char* name;
    std::uint32_t ownId;
    std::uint32_t king;
    std::uint32_t queen;
    bool castleKnown;
    bool managers;
    bool banChat;
  };
  // Id 7 matches the king and gets managers, id 8 matches the queen and gets banChat, and 7
  // holding both seats gets both. A null castle pointer adds nothing, and own id 0 does not match
  // a vacant castle's 0 holders.
  const Case cases[] = {
      {"lord", 7, 7, 8, true, true, false},
      {"lady", 8, 7, 8, true, false, true},
      {"both", 7, 7, 7, true, true, true},
      {"neither", 9, 7, 8, true, false, false},
      {"rights not yet from the hall", 7, 7, 8, false, false, false},
      {"vacant castle, own id 0", 0, 0, 0, true, false, false},
  };
  for (const auto& c : cases) {
    const proto::Rights r = effectiveRights(selfWithId(c.ownId),
                                            {c.king, c.queen, c.castleKnown ? &castle : nullptr});
    EXPECT_EQ(grants(r.managers), c.managers) << c.name;
    EXPECT_EQ(grants(r.banChat), c.banChat) << c.name;
  }
}

}  // namespace
}  // namespace proto
