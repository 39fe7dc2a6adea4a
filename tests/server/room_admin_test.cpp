// Room administration on the server, on a fake clock: who may do what to whom (put out,
// managers, temporary managers, vice owners, black lists, settings), what each answer and
// broadcast says, and the entry the black lists, the address ranges and the coins refuse.

#include <gtest/gtest.h>

#include <arpa/inet.h>

#include "room_fixture.h"
#include "server/room_admin_handlers.h"
#include "server/server_texts.h"

namespace server_test {
namespace {

using server::Datagram;

// The address 10005 is in the room from: the others share one.
inline constexpr std::uint32_t kAliceIP = 0x0900000Au;  // 10.0.0.9

// Room 1001 of the demo data: 10001 owner (and level 1), 10002 vice owner, 10003 manager,
// 10004 temporary manager, 10005 and 10006 registered users; all present, 10005 from an
// address of his own.
struct AdminRoom : RoomFixture {
  explicit AdminRoom(const std::function<void(proto::RoomInfo&)>& setUp = {}) {
    if (setUp) changeRoom(setUp);
    owner = join(10001);
    vice = join(10002);
    manager = join(10003);
    temp = join(10004);
    alice = join(10005, kAliceIP);
    bob = join(10006);
  }
  void TestBody() override {}
  using RoomFixture::portsGetting;
  using RoomFixture::received;
  using RoomFixture::store_;
  std::vector<Datagram> send(const Member& by, proto::Bytes data) { return from(by, std::move(data)); }
  bool present(std::uint32_t userId) {
    auto out = send(owner, proto::build(proto::RoomGetUserIP{owner.header(), userId}));
    auto answers = received<proto::RoomUserIP>(out, owner);
    return !answers.empty() && answers[0].result != server::kUserIPGone;
  }
  // Logs `userId` in from `ip` (network order) and asks to enter the room: the refusal text,
  // empty when the entry is granted.
  std::string enterFrom(std::int32_t userId, std::uint32_t ip = kClientIP) {
    const auto port = static_cast<std::uint16_t>(45000 + 2 * joined_++);
    auto login = dispatcher_.handle(
        {config_.hallPort, ip, port,
         proto::build(proto::HallLogin{1, userId, userId ? server::clientDigest("pw") : "", ""})},
        now_);
    auto ack = proto::read<proto::HallLoginAck>(find(login, proto::cmdHallLoginAck)->data);
    auto enter = dispatcher_.handle(
        {config_.roomPorts[0], ip, port,
         proto::build(proto::HallEnterRoom{userId, kRoom, ack->self.sessionKey, 2, "", "", 0, 0, 0, 0})},
        now_);
    return proto::read<proto::HallEnterRoomAck>(find(enter, proto::cmdHallEnterRoomAck)->data)->errorText;
  }
  Member owner, vice, manager, temp, alice, bob;
};

std::uint32_t hostIP(const char* dotted) {
  in_addr a{};
  inet_pton(AF_INET, dotted, &a);
  return ntohl(a.s_addr);
}

TEST(RoomAdminServer, WhoMayPutOutWhom) {
  struct Case {
    const char* name;
    Member AdminRoom::*by;
    std::uint32_t target;
    std::uint8_t kind;
    bool allowed;
  };
  const Case cases[] = {
      {"a user may not", &AdminRoom::alice, 10006, 1, false},
      {"a temporary manager puts out a user", &AdminRoom::temp, 10005, 1, true},
      {"a temporary manager may not put out a manager", &AdminRoom::temp, 10003, 1, false},
      {"a temporary manager may not bar an id", &AdminRoom::temp, 10005, 2, false},
      {"a manager bars a user's id", &AdminRoom::manager, 10005, 2, true},
      {"a manager may not block an address", &AdminRoom::manager, 10005, 3, false},
      {"the owner blocks a user's address", &AdminRoom::owner, 10005, 3, true},
      {"the owner may not block the address he shares", &AdminRoom::owner, 10006, 3, false},
      {"nobody puts himself out", &AdminRoom::owner, 10001, 1, false},
      {"the target must be present", &AdminRoom::owner, 10009, 1, false},
      {"an unknown kind", &AdminRoom::owner, 10005, 4, false},
  };
  for (const Case& c : cases) {
    AdminRoom r;
    const Member& by = r.*c.by;
    auto out = r.send(by, proto::build(proto::RoomKick{by.prefix(), c.kind, c.target}));
    auto acks = AdminRoom::received<proto::RoomKickAck>(out, by);
    ASSERT_EQ(acks.size(), 1u) << c.name;
    EXPECT_EQ(acks[0].result, c.allowed ? 0 : server::kKickRefused) << c.name;
    auto told = AdminRoom::received<proto::RoomKicked>(out, r.bob);
    EXPECT_EQ(told.size(), c.allowed ? 1u : 0u) << c.name;
    if (c.allowed) {
      EXPECT_EQ(told[0].kind, c.kind);
      EXPECT_EQ(told[0].operatorId, static_cast<std::int32_t>(by.self.userId));
      EXPECT_EQ(AdminRoom::received<proto::RoomKicked>(out, r.alice).size(), 1u) << c.name;
    }
    EXPECT_EQ(r.present(c.target), !c.allowed && c.target != 10009) << c.name;
  }
}

TEST(RoomAdminServer, APutOutUserComesBackOnlyWhenNotBarred) {
  struct Case {
    std::uint8_t kind;
    const char* refusal;
  };
  const Case cases[] = {{1, ""}, {2, "您已被列入本房间的黑名单，不能进入！"}, {3, "您的IP已被本房间封锁，不能进入！"}};
  for (const Case& c : cases) {
    AdminRoom r;
    r.send(r.owner, proto::build(proto::RoomKick{r.owner.prefix(), c.kind, 10005}));
    // The address block holds every user of that address; the others' entries are judged
    // from another address here.
    EXPECT_EQ(r.enterFrom(10005, kAliceIP), c.refusal) << int(c.kind);
    EXPECT_EQ(r.enterFrom(10006, htonl(hostIP("192.168.7.7"))), "") << int(c.kind);
  }
}

TEST(RoomAdminServer, ManagersAndTheirAnswers) {
  struct Case {
    const char* name;
    Member AdminRoom::*by;
    bool add;
    std::uint32_t target;
    std::int32_t result;
    std::uint8_t newRole;  // the target's role afterwards (looked up in the store)
  };
  const Case cases[] = {
      {"a manager may not add managers", &AdminRoom::manager, true, 10005, server::kManagerNotAllowed, 0},
      {"the vice owner adds a user", &AdminRoom::vice, true, 10005, server::kManagerDone, 13},
      {"a manager already", &AdminRoom::owner, true, 10003, server::kManagerAlreadyManaging, 13},
      {"no such account", &AdminRoom::owner, true, 4444, server::kManagerNoSuchUser, 0},
      {"a temporary manager is promoted", &AdminRoom::owner, true, 10004, server::kManagerDone, 13},
      {"the vice owner is automatic", &AdminRoom::owner, false, 10002, server::kManagerAutomatic, 6},
      {"the owner removes a manager", &AdminRoom::owner, false, 10003, server::kManagerDone, 0},
      {"a user is no manager", &AdminRoom::owner, false, 10005, server::kManagerFailed, 0},
  };
  for (const Case& c : cases) {
    AdminRoom r;
    const Member& by = r.*c.by;
    std::vector<Datagram> out;
    std::int32_t result = 99;
    if (c.add) {
      out = r.send(by, proto::build(proto::RoomAddManager{by.prefix(), c.target}));
      auto acks = AdminRoom::received<proto::RoomAddManagerAck>(out, by);
      if (!acks.empty()) result = acks[0].result;
    } else {
      out = r.send(by, proto::build(proto::RoomDelManager{by.prefix(), c.target}));
      auto acks = AdminRoom::received<proto::RoomDelManagerAck>(out, by);
      if (!acks.empty()) result = acks[0].result;
    }
    EXPECT_EQ(result, c.result) << c.name;
    const std::uint32_t told = c.add ? proto::cmdRoomManagerAdded : proto::cmdRoomManagerRemoved;
    EXPECT_EQ(AdminRoom::portsGetting(out, told).size(), c.result == 0 ? 6u : 0u) << c.name;
    const std::uint8_t role = c.target == 10002 ? 6 : r.store_.roomRole(1001, static_cast<std::int32_t>(c.target));
    EXPECT_EQ(role, c.newRole) << c.name;
  }
}

TEST(RoomAdminServer, TemporaryManagersAreAddedAndRemovedWithTheirBroadcasts) {
  AdminRoom r;
  // A temporary manager may not make another one.
  auto out = r.send(r.temp, proto::build(proto::RoomAddTempManager{r.temp.prefix(), 10005}));
  EXPECT_TRUE(AdminRoom::portsGetting(out, proto::cmdRoomTempManagerAdded).empty());
  out = r.send(r.manager, proto::build(proto::RoomAddTempManager{r.manager.prefix(), 10005}));
  auto added = AdminRoom::received<proto::RoomTempManagerAdded>(out, r.bob);
  ASSERT_EQ(added.size(), 1u);
  EXPECT_EQ(added[0].user, 10005u);
  EXPECT_EQ(added[0].role.roleType, 14u);
  EXPECT_EQ(r.store_.roomRole(1001, 10005), 14);
  // The list of temporary managers names both now.
  out = r.send(r.owner, proto::build(proto::RoomGetTempManagers{r.owner.prefix()}));
  auto list = AdminRoom::received<proto::RoomTempManagers>(out, r.owner);
  ASSERT_EQ(list.size(), 1u);
  ASSERT_EQ(list[0].users.size(), 2u);
  out = r.send(r.manager, proto::build(proto::RoomDelTempManager{r.manager.prefix(), 10005}));
  auto removed = AdminRoom::received<proto::RoomTempManagerRemoved>(out, r.alice);
  ASSERT_EQ(removed.size(), 1u);
  EXPECT_EQ(removed[0].user.userId, 10005u);
  EXPECT_EQ(removed[0].user.roomRole, 0);
  EXPECT_EQ(r.store_.roomRole(1001, 10005), 0);
}

TEST(RoomAdminServer, BlackListsAndTheirLists) {
  AdminRoom r;
  auto addBlack = [&](const Member& by, std::uint32_t user) {
    auto out = r.send(by, proto::build(proto::RoomAddBlackUser{by.prefix(), user}));
    return AdminRoom::received<proto::RoomAddBlackUserAck>(out, by).at(0).result;
  };
  EXPECT_EQ(addBlack(r.temp, 10006), server::kBlackUserNotAllowed);
  EXPECT_EQ(addBlack(r.manager, 10002), server::kBlackUserNotAllowed);  // above him
  EXPECT_EQ(addBlack(r.manager, 4444), server::kBlackUserNoSuchUser);
  EXPECT_EQ(addBlack(r.manager, 10007), server::kBlackUserDone);  // absent accounts too
  EXPECT_TRUE(r.store_.isBlackUser(1001, 10007));
  auto out = r.send(r.manager, proto::build(proto::RoomGetBlackUsers{r.manager.prefix()}));
  auto list = AdminRoom::received<proto::RoomBlackUsers>(out, r.manager);
  ASSERT_EQ(list.size(), 1u);
  ASSERT_EQ(list[0].users.size(), 1u);
  EXPECT_EQ(list[0].users[0].userId, 10007u);
  EXPECT_EQ(list[0].users[0].nick, "演示7");
  EXPECT_EQ(r.enterFrom(10007), "您已被列入本房间的黑名单，不能进入！");
  out = r.send(r.manager, proto::build(proto::RoomDelBlackUser{r.manager.prefix(), 10007}));
  EXPECT_EQ(AdminRoom::received<proto::RoomDelBlackUserAck>(out, r.manager).at(0).result, server::kBlackUserDone);
  EXPECT_EQ(r.enterFrom(10007), "");
  // A user's list request without any right of the page is not answered.
  out = r.send(r.alice, proto::build(proto::RoomGetBlackUsers{r.alice.prefix()}));
  EXPECT_TRUE(AdminRoom::received<proto::RoomBlackUsers>(out, r.alice).empty());
}

TEST(RoomAdminServer, BlackIPRangesKeepTheirAddressesOut) {
  AdminRoom r;
  auto edit = [&](const Member& by, proto::ModifyType type, std::uint32_t id, std::uint32_t first,
                  std::uint32_t last) {
    auto out = r.send(by, proto::build(proto::RoomEditBlackIP{by.prefix(), type, id, first, last}));
    return AdminRoom::received<proto::RoomEditBlackIPAck>(out, by).at(0);
  };
  const auto add = proto::ModifyType::Add;
  EXPECT_EQ(edit(r.manager, add, 0, hostIP("10.0.0.1"), hostIP("10.0.0.9")).result, server::kBlackIPNotAllowed);
  EXPECT_EQ(edit(r.owner, add, 0, hostIP("10.0.0.9"), hostIP("10.0.0.1")).result, server::kBlackIPAddFailed);
  // A range that holds the asker's own address would shut him out as well.
  EXPECT_EQ(edit(r.owner, add, 0, hostIP("127.0.0.0"), hostIP("127.0.0.255")).result, server::kBlackIPAddFailed);
  const auto done = edit(r.owner, add, 0, hostIP("10.0.0.1"), hostIP("10.0.0.9"));
  ASSERT_EQ(done.result, server::kBlackIPDone);
  EXPECT_NE(done.entry.entryId, 0u);
  EXPECT_EQ(done.entry.first, hostIP("10.0.0.1"));

  EXPECT_EQ(r.enterFrom(10007, htonl(hostIP("10.0.0.5"))), "您的IP已被本房间封锁，不能进入！");
  EXPECT_EQ(r.enterFrom(10009, htonl(hostIP("10.0.0.9"))), "您的IP已被本房间封锁，不能进入！");
  EXPECT_EQ(r.enterFrom(10008, htonl(hostIP("10.0.0.10"))), "");

  auto out = r.send(r.owner, proto::build(proto::RoomGetBlackIPs{r.owner.prefix()}));
  auto list = AdminRoom::received<proto::RoomBlackIPs>(out, r.owner);
  ASSERT_EQ(list.size(), 1u);
  ASSERT_EQ(list[0].entries.size(), 1u);
  EXPECT_EQ(list[0].entries[0].last, hostIP("10.0.0.9"));

  EXPECT_EQ(edit(r.owner, proto::ModifyType::Delete, done.entry.entryId + 100, 0, 0).result,
            server::kBlackIPDeleteFailed);
  EXPECT_EQ(edit(r.owner, proto::ModifyType::Delete, done.entry.entryId, 0, 0).result, server::kBlackIPDone);
  EXPECT_EQ(r.enterFrom(10007, htonl(hostIP("10.0.0.5"))), "");
}

TEST(RoomAdminServer, SettingsNeedTheRightAndReachEveryMember) {
  AdminRoom r;
  auto out = r.send(r.manager, proto::build(proto::RoomGetSettings{r.manager.prefix()}));
  EXPECT_TRUE(AdminRoom::received<proto::RoomSettings>(out, r.manager).empty());
  out = r.send(r.owner, proto::build(proto::RoomGetSettings{r.owner.prefix()}));
  auto settings = AdminRoom::received<proto::RoomSettings>(out, r.owner);
  ASSERT_EQ(settings.size(), 1u);
  EXPECT_EQ(settings[0].room.name, "欢乐大厅");

  proto::RoomInfo saved = settings[0].room;
  saved.name = "新的大厅";
  saved.welcome = "新欢迎词";
  saved.maxUsers = 30000;  // read-only in the dialog: the server keeps its own
  saved.ownerId = 10005;
  saved.banMinutes = 500;
  saved.giftShowIntervalMs = 70;
  out = r.send(r.manager, proto::build(proto::RoomSaveSettings{r.manager.prefix(), saved}));
  EXPECT_TRUE(AdminRoom::portsGetting(out, proto::cmdRoomInfoChanged).empty());
  out = r.send(r.owner, proto::build(proto::RoomSaveSettings{r.owner.prefix(), saved}));
  EXPECT_EQ(AdminRoom::portsGetting(out, proto::cmdRoomInfoChanged).size(), 6u);
  auto changed = AdminRoom::received<proto::RoomInfoChanged>(out, r.bob);
  ASSERT_EQ(changed.size(), 1u);
  EXPECT_EQ(changed[0].room.name, "新的大厅");
  EXPECT_EQ(changed[0].room.welcome, "新欢迎词");
  EXPECT_EQ(changed[0].room.password, "");
  const auto stored = r.store_.room(1001)->info;
  EXPECT_EQ(stored.name, "新的大厅");
  EXPECT_EQ(stored.maxUsers, 500);
  EXPECT_EQ(stored.ownerId, 10001u);
  EXPECT_EQ(stored.banMinutes, 60);
  EXPECT_EQ(stored.giftShowIntervalMs, 70);

  out = r.send(r.owner, proto::build(proto::RoomSetWelcomeStyle{r.owner.prefix(), "color:#FF0000"}));
  changed = AdminRoom::received<proto::RoomInfoChanged>(out, r.alice);
  ASSERT_EQ(changed.size(), 1u);
  EXPECT_EQ(changed[0].room.welcomeStyle, "color:#FF0000");
}

TEST(RoomAdminServer, ViceOwnersAreTheOwnersChoice) {
  AdminRoom r;
  auto set = [&](const Member& by, std::int16_t op, std::uint32_t user) {
    auto out = r.send(by, proto::build(proto::RoomSetViceOwner{by.prefix(), op, user}));
    return AdminRoom::received<proto::RoomSetViceOwnerAck>(out, by).at(0).message;
  };
  EXPECT_FALSE(set(r.vice, 1, 10005).empty());  // a vice owner does not appoint vice owners
  EXPECT_EQ(set(r.owner, 1, 10005), "");
  EXPECT_EQ(set(r.owner, 1, 10006), "");
  EXPECT_FALSE(set(r.owner, 1, 10007).empty());  // three already
  EXPECT_FALSE(set(r.owner, 1, 10005).empty());  // listed already
  const auto vices = r.store_.room(1001)->info.viceOwners;
  EXPECT_EQ(vices, (std::array<std::uint32_t, 3>{10002, 10005, 10006}));
  EXPECT_EQ(set(r.owner, 2, 10002), "");
  EXPECT_EQ(r.store_.room(1001)->info.viceOwners[0], 0u);
}

TEST(RoomAdminServer, EntryHoldsTheRoomsMinimumOfCoins) {
  AdminRoom r([](proto::RoomInfo& room) {
    room.roomType = 3;
    room.minCoins = 200000;  // the demo accounts hold 100000
  });
  EXPECT_EQ(r.enterFrom(10007), "您的金币不足，不能进入本房间！");
  EXPECT_EQ(r.enterFrom(10003), "");  // those who run the room come in anyway
  AdminRoom ordinary([](proto::RoomInfo& room) {
    room.roomType = 0;
    room.minCoins = 200000;
  });
  EXPECT_EQ(ordinary.enterFrom(10007), "");
}

TEST(RoomAdminServer, EntryHoldsTheRoomsMaximumOfUsers) {
  AdminRoom r([](proto::RoomInfo& room) { room.maxUsers = 6; });
  EXPECT_EQ(r.enterFrom(10007), "房间人数已满！");
}

}  // namespace
}  // namespace server_test
