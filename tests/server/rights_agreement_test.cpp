// The rights a member's client works out from what the hall sent it, and the rights the
// server enforces, both held against one table written out by hand from the demo templates.
// A client that computes more than the server allows shows buttons that only earn refusals;
// one that computes less hides what the user may do.

#include <gtest/gtest.h>

#include "proto/rights_rules.h"
#include "server_room_fixture.h"
#include "server/admin/room_rights.h"

namespace server_test {
namespace {

struct Expected {
  const char* who;
  std::int32_t userId;  // 0: a guest
  bool roomSettings;
  bool postNotice;
  bool moveQueue;
  bool watchPrivateMic;
  bool mayBanAUser;
  bool mayKickAManager;
};

// Room 1001 of the demo data: 10001 owner and site level 1, 10002 vice owner, 10003 manager,
// 10004 temporary manager, 10005 registered user.
constexpr Expected kTable[] = {
    {"owner", 10001, true, true, true, true, true, true},
    {"vice owner", 10002, true, true, true, true, true, true},
    {"manager", 10003, false, true, true, true, true, false},
    {"temporary manager", 10004, false, false, false, true, true, false},
    {"registered user", 10005, false, false, false, true, false, false},
    {"guest", 0, false, false, false, false, false, false},
};

void expectRow(const proto::Rights& r, const Expected& e, const char* side) {
  proto::RoomUser registered;
  registered.userId = 10006;
  registered.level = server::kLevelRegistered;
  proto::RoomUser manager = registered;
  manager.roomRole = server::kRoleManager;
  EXPECT_EQ(r.roomSettings, e.roomSettings) << side << ": " << e.who;
  EXPECT_EQ(r.postNotice, e.postNotice) << side << ": " << e.who;
  EXPECT_EQ(r.moveQueue, e.moveQueue) << side << ": " << e.who;
  EXPECT_EQ(r.watchPrivateMic, e.watchPrivateMic) << side << ": " << e.who;
  EXPECT_EQ(server::mayActOn(r.banChat, registered), e.mayBanAUser) << side << ": " << e.who;
  EXPECT_EQ(server::mayActOn(r.kick, manager), e.mayKickAManager) << side << ": " << e.who;
}

using RightsAgreement = RoomFixture;

TEST_F(RightsAgreement, ClientAndServerReadEveryRoleAsTheTableSays) {
  for (const Expected& e : kTable) {
    const Member m = join(e.userId);
    // The client's reading: the level and role rights of its own record, no castle held.
    expectRow(proto::effectiveRights(m.self, {}), e, "client");
    // The server's reading of the same member, as it sits in the room.
    proto::RoomUser member;
    member.userId = m.self.userId;
    member.level = m.self.level;
    member.roomRole = m.self.roomRole;
    expectRow(server::memberRights(store_, config_, member), e, "server");
  }
}

}  // namespace
}  // namespace server_test
