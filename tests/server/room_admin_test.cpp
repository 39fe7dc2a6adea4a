// Room administration on the server, on a fake clock: who may do what to whom (put out,
// managers, temporary managers, vice owners, black lists, settings), what each answer and
// broadcast says, and the entry the black lists, the address ranges and the coins refuse.

#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <map>

#include "server_room_fixture.h"
#include "server/hall/password_hash.h"
#include "server/admin/admin_requests.h"
#include "server/server_texts.h"

namespace server_test {
namespace {

using server::Datagram;

// Room 1001 of the demo data: 10001 owner (and level 1), 10002 vice owner, 10003 manager,
// 10004 temporary manager, 10005 and 10006 registered users; all present.
// `addresses` puts members at addresses of their own (host order; 127.0.0.1 otherwise).
struct AdminRoom : RoomFixture {
  explicit AdminRoom(const std::function<void(proto::RoomInfo&)>& setUp = {},
                     const std::map<std::int32_t, std::uint32_t>& addresses = {}) {
    if (setUp) changeRoom(setUp);
    auto at = [&](std::int32_t userId) {
      auto it = addresses.find(userId);
      return it == addresses.end() ? kClientIP : htonl(it->second);
    };
    owner = join(10001, at(10001));
    vice = join(10002, at(10002));
    manager = join(10003, at(10003));
    temp = join(10004, at(10004));
    alice = join(10005, at(10005));
    bob = join(10006, at(10006));
  }
  void TestBody() override {}
  using RoomFixture::changeRoom;
  using RoomFixture::dispatcher_;
  using RoomFixture::join;
  using RoomFixture::lastJoin_;
  using RoomFixture::portsGetting;
  using RoomFixture::received;
  using RoomFixture::store_;
  std::vector<Datagram> send(const Member& by, proto::Bytes data) { return from(by, std::move(data)); }
  std::int32_t kick(const Member& by, std::uint32_t user, std::uint8_t kind) {
    auto out = send(by, proto::build(proto::RoomKick{by.prefix(), kind, user}));
    return received<proto::RoomKickAck>(out, by).at(0).result;
  }
  std::int32_t banChat(const Member& by, std::uint32_t user) {
    auto out = send(by, proto::build(proto::RoomBanChat{by.prefix(), false, user}));
    return received<proto::RoomBanChatAck>(out, by).at(0).result;
  }
  std::int32_t blackList(const Member& by, std::uint32_t user) {
    auto out = send(by, proto::build(proto::RoomAddBlackUser{by.prefix(), user}));
    return received<proto::RoomAddBlackUserAck>(out, by).at(0).result;
  }
  std::int32_t blackIP(const Member& by, std::uint32_t first, std::uint32_t last) {
    auto out = send(by, proto::build(proto::RoomEditBlackIP{by.prefix(), proto::ModifyType::Add, 0, first, last}));
    return received<proto::RoomEditBlackIPAck>(out, by).at(0).result;
  }
  // Logs `userId` in from `ip` (network order) and fetches an entry to the room without
  // joining: the entry's own record and the hall port it came from.
  proto::SelfInfo fetchEntry(std::int32_t userId, std::uint32_t ip, std::uint16_t port) {
    auto login = dispatcher_.handle(
        {config_.hallPort, ip, port, proto::build(proto::HallLogin{1, userId, server::clientDigest("pw"), ""})}, now_);
    auto ack = proto::read<proto::HallLoginAck>(find(login, proto::cmdHallLoginAck)->data);
    auto enter = dispatcher_.handle(
        {config_.roomPorts[0], ip, port,
         proto::build(proto::HallEnterRoom{userId, kRoom, ack->self.sessionKey, 2, "", "", 0, 0, 0, 0})},
        now_);
    auto entered = proto::read<proto::HallEnterRoomAck>(find(enter, proto::cmdHallEnterRoomAck)->data);
    EXPECT_EQ(entered->errorText, "") << userId;
    return entered->self;
  }
  std::vector<Datagram> joinWith(const proto::SelfInfo& entry, std::uint32_t ip, std::uint16_t port) {
    return dispatcher_.handle(
        {config_.roomPorts[0], ip, port, proto::build(proto::RoomJoin{entry.userId, kRoom, entry.sessionValue, 0, ""})},
        now_);
  }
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
      {"nobody puts himself out", &AdminRoom::owner, 10001, 1, false},
      {"the target must be present", &AdminRoom::owner, 10009, 1, false},
      {"an unknown kind", &AdminRoom::owner, 10005, 4, false},
  };
  for (const Case& c : cases) {
    // Alice sits at an address of her own: blocking an address the asker shares is refused.
    AdminRoom r({}, {{10005, hostIP("10.3.0.4")}});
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
    AdminRoom r({}, {{10005, hostIP("10.3.0.4")}});
    r.send(r.owner, proto::build(proto::RoomKick{r.owner.prefix(), c.kind, 10005}));
    // The address block holds every user of that address; the others' entries are judged
    // from another address here.
    EXPECT_EQ(r.enterFrom(10005, htonl(hostIP("10.3.0.4"))), c.refusal) << int(c.kind);
    EXPECT_EQ(r.enterFrom(10006, htonl(hostIP("192.168.7.7"))), "") << int(c.kind);
  }
}

// Alice (10005) owns the room here, a registered account with no level of the site's; 10001
// ("owner" in the fixture's names) is only the site's level 1 in it; 10002 stays vice owner.
void alicesRoom(proto::RoomInfo& room) { room.ownerId = 10005; }

// The default vice owner's rights name every role, the owner's too: the standing of the owner
// and of the site's levels shields them from anyone below, whatever the templates say.
TEST(RoomAdminServer, NobodyBelowTheOwnerOrTheSiteLevelsPutsThemOutBansOrBarsThem) {
  enum class Op { PutOut, PutOutAndBar, BanChat, BlackList };
  struct Case {
    const char* name;
    Member AdminRoom::*by;
    std::uint32_t target;
    Op op;
    bool allowed;
  };
  const Case cases[] = {
      {"the vice owner may not put out the owner", &AdminRoom::vice, 10005, Op::PutOut, false},
      {"the vice owner may not put out and bar the owner", &AdminRoom::vice, 10005, Op::PutOutAndBar, false},
      {"the vice owner may not ban the owner", &AdminRoom::vice, 10005, Op::BanChat, false},
      {"the vice owner may not black-list the owner", &AdminRoom::vice, 10005, Op::BlackList, false},
      {"the vice owner may not put out a site level", &AdminRoom::vice, 10001, Op::PutOut, false},
      {"the vice owner may not black-list a site level", &AdminRoom::vice, 10001, Op::BlackList, false},
      {"the owner may not ban a site level", &AdminRoom::alice, 10001, Op::BanChat, false},
      {"the site level puts out the owner", &AdminRoom::owner, 10005, Op::PutOut, true},
      {"the site level black-lists the owner", &AdminRoom::owner, 10005, Op::BlackList, true},
      {"the vice owner still puts out a manager", &AdminRoom::vice, 10003, Op::PutOutAndBar, true},
      {"the vice owner still bans a manager", &AdminRoom::vice, 10003, Op::BanChat, true},
  };
  for (const Case& c : cases) {
    AdminRoom r(alicesRoom);
    const Member& by = r.*c.by;
    std::int32_t result = 0;
    bool done = false;
    switch (c.op) {
      case Op::PutOut:
      case Op::PutOutAndBar:
        result = r.kick(by, c.target, c.op == Op::PutOut ? 1 : 2);
        done = result == 0;
        EXPECT_EQ(r.present(c.target), !done) << c.name;
        break;
      case Op::BanChat:
        result = r.banChat(by, c.target);
        done = result == server::kBanDone;
        break;
      case Op::BlackList:
        result = r.blackList(by, c.target);
        done = result == server::kBlackUserDone;
        break;
    }
    EXPECT_EQ(done, c.allowed) << c.name << " (result " << result << ")";
    if (c.op == Op::PutOutAndBar || c.op == Op::BlackList) {
      EXPECT_EQ(r.store_.isBlackUser(1001, static_cast<std::int32_t>(c.target)), c.allowed) << c.name;
    }
  }
}

// The attack on the demo room, whose owner is also the site's level 1: the vice owner
// puts him out and bars him. And whatever someone above him listed, the owner gets in.
TEST(RoomAdminServer, TheOwnerIsNeverTurnedAwayFromHisOwnRoom) {
  AdminRoom demo;
  EXPECT_EQ(demo.kick(demo.vice, 10001, 2), server::kKickRefused);
  EXPECT_TRUE(demo.present(10001));
  EXPECT_EQ(demo.enterFrom(10001), "");

  AdminRoom r(alicesRoom);
  ASSERT_EQ(r.kick(r.owner, 10005, 2), 0);  // the site level may
  ASSERT_EQ(r.blackIP(r.owner, hostIP("10.9.0.0"), hostIP("10.9.0.255")), server::kBlackIPDone);
  EXPECT_EQ(r.enterFrom(10005), "");
  EXPECT_EQ(r.enterFrom(10005, htonl(hostIP("10.9.0.7"))), "");
  // Nor does a password the vice owners set, or a room full of others.
  r.changeRoom([](proto::RoomInfo& room) {
    room.password = "changed";
    room.maxUsers = 1;
  });
  r.dispatcher_.roomChanged(kRoom);
  EXPECT_EQ(r.enterFrom(10005), "");
  EXPECT_EQ(r.enterFrom(10007), "房间人数已满！");
}

// Ranges are judged by whom they hit. Everyone sits at an address of his own; bob shares
// the owner's.
TEST(RoomAdminServer, AnAddressRangeSparesTheOwnerAndThoseAboveTheAsker) {
  const std::map<std::int32_t, std::uint32_t> addresses = {
      {10001, hostIP("127.0.0.1")}, {10002, hostIP("10.1.0.2")}, {10003, hostIP("10.2.0.3")},
      {10004, hostIP("10.5.0.6")},  {10005, hostIP("10.3.0.4")}, {10006, hostIP("10.3.0.4")}};
  struct Case {
    const char* name;
    Member AdminRoom::*by;
    const char* first;
    const char* last;
    bool allowed;
  };
  const Case cases[] = {
      {"over the owner's address", &AdminRoom::vice, "10.3.0.0", "10.3.0.255", false},
      {"over a site level's address", &AdminRoom::vice, "127.0.0.0", "127.0.0.255", false},
      {"even a site level's range spares the owner", &AdminRoom::owner, "10.3.0.4", "10.3.0.4", false},
      {"everything below the asker", &AdminRoom::vice, "0.0.0.0", "10.1.0.1", false},
      {"everything above the asker", &AdminRoom::vice, "10.1.0.3", "255.255.255.255", false},
      {"wider than a /16, nobody inside", &AdminRoom::vice, "11.0.0.0", "11.1.0.0", false},
      {"a /16, nobody inside", &AdminRoom::vice, "11.0.0.0", "11.0.255.255", true},
      {"over a manager's address", &AdminRoom::vice, "10.2.0.0", "10.2.0.255", true},
  };
  for (const Case& c : cases) {
    AdminRoom r(alicesRoom, addresses);
    const Member& by = r.*c.by;
    EXPECT_EQ(r.blackIP(by, hostIP(c.first), hostIP(c.last)),
              c.allowed ? server::kBlackIPDone : server::kBlackIPAddFailed)
        << c.name;
  }
  // Putting out with the address blocked is a range of one address: bob's is the owner's.
  AdminRoom r(alicesRoom, addresses);
  EXPECT_EQ(r.kick(r.vice, 10006, 3), server::kKickRefused);
  EXPECT_TRUE(r.present(10006));
  EXPECT_EQ(r.kick(r.vice, 10004, 3), 0);
  EXPECT_EQ(r.enterFrom(10004, htonl(hostIP("10.5.0.6"))), "您的IP已被本房间封锁，不能进入！");
}

// An entry fetched before the bar is worth nothing once the bar is made: the join is checked
// again and answered with a put-out by the system.
TEST(RoomAdminServer, AJoinIsCheckedAgainstBarsMadeAfterItsEntry) {
  enum class Bar { None, BlackList, Address };
  struct Case {
    const char* name;
    Bar bar;
    std::uint8_t kind;  // the put-out the joiner is told of
  };
  const Case cases[] = {{"no bar", Bar::None, 0}, {"black list", Bar::BlackList, 2}, {"address", Bar::Address, 3}};
  const std::uint32_t ip = htonl(hostIP("10.7.0.7"));
  for (const Case& c : cases) {
    AdminRoom r(alicesRoom);
    const proto::SelfInfo entry = r.fetchEntry(10007, ip, 47000);
    if (c.bar == Bar::BlackList) {
      ASSERT_EQ(r.blackList(r.vice, 10007), server::kBlackUserDone) << c.name;
    }
    if (c.bar == Bar::Address) {
      ASSERT_EQ(r.blackIP(r.vice, hostIP("10.7.0.0"), hostIP("10.7.0.255")), server::kBlackIPDone) << c.name;
    }
    const Member carol{entry, 47001, ip};
    const auto out = r.joinWith(entry, ip, carol.roomPort);
    EXPECT_EQ(r.present(10007), c.bar == Bar::None) << c.name;
    EXPECT_EQ(AdminRoom::received<proto::RoomJoinAck>(out, carol).size(), c.bar == Bar::None ? 1u : 0u) << c.name;
    EXPECT_EQ(AdminRoom::portsGetting(out, proto::cmdRoomUserEntered).size(), c.bar == Bar::None ? 6u : 0u)
        << c.name;
    const auto told = AdminRoom::received<proto::RoomKicked>(out, carol);
    if (c.bar == Bar::None) {
      EXPECT_TRUE(told.empty()) << c.name;
      continue;
    }
    ASSERT_EQ(told.size(), 1u) << c.name;
    EXPECT_EQ(told[0].operatorId, -4) << c.name;
    EXPECT_EQ(told[0].kind, c.kind) << c.name;
    EXPECT_EQ(told[0].user, 10007u) << c.name;
    // The entry is spent: trying it again gets nothing at all.
    EXPECT_TRUE(r.joinWith(entry, ip, carol.roomPort).empty()) << c.name;
  }
}

// A put-out that bars the id claims a place on the black list like the list's own request
// does, and is refused when the list is full.
TEST(RoomAdminServer, APutOutThatBarsKeepsTheBlackListsCap) {
  AdminRoom r;
  for (std::int32_t id = 20001; id < 20001 + static_cast<std::int32_t>(server::kMaxBlackUsers); ++id) {
    r.store_.addBlackUser(1001, id);
  }
  r.dispatcher_.roomChanged(kRoom);
  EXPECT_EQ(r.blackList(r.owner, 10007), server::kBlackUserFailed);
  EXPECT_EQ(r.kick(r.owner, 10005, 2), server::kKickRefused);
  EXPECT_TRUE(r.present(10005));
  EXPECT_FALSE(r.store_.isBlackUser(1001, 10005));
  EXPECT_EQ(r.store_.blackUsers(1001).size(), server::kMaxBlackUsers);
  EXPECT_EQ(r.kick(r.owner, 10005, 1), 0);  // a plain put-out needs no place on the list
}

// A stealth member's record, and the news of his coming and going, reach only those whose
// rights let them see him: here the site level and the vice owner, not the manager nor users.
TEST(RoomAdminServer, AStealthMemberIsSentOnlyToThoseAllowedToSeeHim) {
  AdminRoom r;
  server::Account hidden;
  hidden.id = 10011;
  hidden.nick = "隐身者";
  hidden.isHide = 1;
  hidden.password = server::hashPassword(server::clientDigest("pw"), 1000);
  ASSERT_EQ(r.store_.addAccount(hidden), 10011);
  auto holds = [](const std::vector<proto::RoomUserList>& lists, std::uint32_t userId) {
    for (const auto& list : lists) {
      for (const auto& u : list.users) {
        if (u.userId == userId) return true;
      }
    }
    return false;
  };

  const Member stealth = r.join(10011);
  EXPECT_EQ(AdminRoom::portsGetting(r.lastJoin_, proto::cmdRoomUserEntered),
            (std::set<std::uint16_t>{r.owner.roomPort, r.vice.roomPort}));
  // He himself is listed to himself, with everybody else.
  const auto own = AdminRoom::received<proto::RoomUserList>(r.lastJoin_, stealth);
  EXPECT_TRUE(holds(own, 10011));
  EXPECT_TRUE(holds(own, 10006));

  const Member carol = r.join(10007);
  const auto carols = AdminRoom::received<proto::RoomUserList>(r.lastJoin_, carol);
  EXPECT_FALSE(holds(carols, 10011));
  EXPECT_TRUE(holds(carols, 10006));
  r.vice = r.join(10002);  // a new window of the vice owner lists him
  EXPECT_TRUE(holds(AdminRoom::received<proto::RoomUserList>(r.lastJoin_, r.vice), 10011));

  // Put out, then gone: only those who hold his record hear of either.
  const auto out = r.send(r.owner, proto::build(proto::RoomKick{r.owner.prefix(), 1, 10011}));
  const std::set<std::uint16_t> holders{r.owner.roomPort, r.vice.roomPort, stealth.roomPort};
  EXPECT_EQ(AdminRoom::portsGetting(out, proto::cmdRoomKicked), holders);
  EXPECT_EQ(AdminRoom::portsGetting(out, proto::cmdRoomUserLeft),
            (std::set<std::uint16_t>{r.owner.roomPort, r.vice.roomPort}));
  // A member who does not hide is still everybody's.
  const auto left = r.send(r.alice, proto::build(proto::RoomLeave{r.alice.prefix()}));
  EXPECT_EQ(AdminRoom::portsGetting(left, proto::cmdRoomUserLeft).size(), 6u);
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
