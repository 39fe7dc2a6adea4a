// Being in a room, on the dispatcher with a fake clock: the keep-alive and the silent
// member's end, a second join of the same user, the user records of the list, keeping a
// room as favourite, and the operator's notices.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>

#include "proto/room_admin_records.h"
#include "server/store_admin.h"
#include "server/admin/admin_requests.h"
#include "server/dispatcher.h"

namespace server {
namespace {

constexpr std::uint32_t kClientIP = 0x0100007f;

// One room window: where it joined from and what it joined with.
struct Window {
  std::uint16_t port = 0;
  proto::SelfInfo self;
  proto::RoomPrefix prefix() const { return {self.userId, 1001, self.sessionValue, 0, 0}; }
};

class RoomPresence : public ::testing::Test {
 protected:
  RoomPresence() : store_(":memory:"), log_(LogLevel::Error, nullptr), dispatcher_(store_, config_, log_) {
    initDemo(store_, 1000, std::string("pw"), std::string("door"));
  }

  std::vector<Datagram> hall(std::uint16_t fromPort, proto::Bytes data) {
    return dispatcher_.handle({config_.hallPort, kClientIP, fromPort, std::move(data)}, now_);
  }
  std::vector<Datagram> room(std::uint16_t fromPort, proto::Bytes data) {
    return dispatcher_.handle({config_.roomPorts[0], kClientIP, fromPort, std::move(data)}, now_);
  }
  static std::vector<const Datagram*> all(const std::vector<Datagram>& out, std::uint32_t command,
                                          std::uint16_t toPort = 0) {
    std::vector<const Datagram*> found;
    for (const auto& d : out) {
      if (proto::isCommand(d.data, command) && (toPort == 0 || d.port == toPort)) found.push_back(&d);
    }
    return found;
  }
  static const Datagram* find(const std::vector<Datagram>& out, std::uint32_t command,
                              std::uint16_t toPort = 0) {
    auto found = all(out, command, toPort);
    return found.empty() ? nullptr : found.front();
  }
  // A hall session's key: logs in from `hallPort` (a guest with id 0).
  std::int32_t login(std::int32_t userId, std::uint16_t hallPort) {
    auto ack = proto::read<proto::HallLoginAck>(
        find(hall(hallPort, proto::build(proto::HallLogin{1, userId, userId ? clientDigest("pw") : "", ""})),
             proto::cmdHallLoginAck)->data);
    return ack->self.sessionKey;
  }
  // Enters `roomId` for the hall session and joins from `roomPort`; the join's answers in `joined`.
  Window enterAndJoin(std::int32_t userId, std::int32_t sessionKey, std::uint16_t hallPort,
                      std::uint16_t roomPort, std::vector<Datagram>* joined = nullptr,
                      proto::RoomId roomId = 1001) {
    std::uint16_t line = static_cast<std::uint16_t>(roomId - 1000);
    auto enter = dispatcher_.handle(
        {config_.roomPorts[line - 1], kClientIP, hallPort,
         proto::build(proto::HallEnterRoom{userId, roomId, sessionKey, 2, "", roomId == 1003 ? "door" : "", 0, 0, 0, 0})},
        now_);
    Window w{roomPort, proto::read<proto::HallEnterRoomAck>(find(enter, proto::cmdHallEnterRoomAck)->data)->self};
    auto out = dispatcher_.handle(
        {config_.roomPorts[line - 1], kClientIP, roomPort,
         proto::build(proto::RoomJoin{w.self.userId, static_cast<std::uint32_t>(roomId), w.self.sessionValue, 0, ""})},
        now_);
    if (joined) *joined = out;
    return w;
  }
  Window join(std::int32_t userId, std::uint16_t hallPort, std::uint16_t roomPort,
              std::vector<Datagram>* joined = nullptr) {
    return enterAndJoin(userId, login(userId, hallPort), hallPort, roomPort, joined);
  }
  std::vector<proto::RoomUser> listed(const std::vector<Datagram>& out) {
    std::vector<proto::RoomUser> users;
    for (const Datagram* d : all(out, proto::cmdRoomUserList)) {
      auto list = proto::read<proto::RoomUserList>(d->data);
      users.insert(users.end(), list->users.begin(), list->users.end());
    }
    return users;
  }
  ServerConfig config_;
  Store store_;
  ServerLog log_;
  Dispatcher dispatcher_;
  base::TickMs now_ = 5000;
};

// A member who stops sending keep-alives is forgotten after the room time-out (300 s, as
// long as a client waits for its answers), not before; the others are told.
TEST_F(RoomPresence, SilentMemberIsForgottenAfterTheRoomTimeOutAndNotBefore) {
  EXPECT_EQ(config_.roomTimeoutMs, 300000u);
  config_.hallTimeoutMs = 3600000;  // the hall sessions outlive every case: only rooms time out here
  struct Case {
    base::TickMs silentMs;
    bool stillThere;
  };
  const Case cases[] = {{30000, true}, {299999, true}, {300000, true}, {300001, false}, {600000, false}};
  std::uint16_t port = 41000;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.silentMs);
    Window talker = join(10002, port, port + 1);
    Window quiet = join(10003, port + 2, port + 3);
    const base::TickMs start = now_;
    // The talker keeps talking every 30 s, the quiet one says nothing after joining.
    std::vector<Datagram> told;
    for (base::TickMs t = 30000; t < c.silentMs; t += 30000) {
      now_ = start + t;
      room(talker.port, proto::build(proto::RoomKeepAlive{talker.prefix()}));
    }
    now_ = start + c.silentMs;
    room(talker.port, proto::build(proto::RoomKeepAlive{talker.prefix()}));
    told = dispatcher_.tick(now_);
    auto quietKeepAlive = room(quiet.port, proto::build(proto::RoomKeepAlive{quiet.prefix()}));
    EXPECT_EQ(find(quietKeepAlive, proto::cmdRoomKeepAliveAck) != nullptr, c.stillThere);
    const Datagram* left = find(told, proto::cmdRoomUserLeft, talker.port);
    EXPECT_EQ(left != nullptr, !c.stillThere);
    if (left) {
      EXPECT_EQ(proto::read<proto::RoomUserLeft>(left->data)->userId, quiet.self.userId);
    }
    // Both leave before the next case.
    room(talker.port, proto::build(proto::RoomLeave{talker.prefix()}));
    room(quiet.port, proto::build(proto::RoomLeave{quiet.prefix()}));
    EXPECT_EQ(dispatcher_.roomMemberCount(1001), 0u);
    port += 10;
  }
}

TEST_F(RoomPresence, KeepAliveIsAnsweredWithTheSendersAddressAndKeepsTheMember) {
  config_.hallTimeoutMs = 3600000;  // only the room presence could time out here
  Window w = join(10002, 41001, 41002);
  now_ += 250000;
  auto out = room(w.port, proto::build(proto::RoomKeepAlive{w.prefix()}));
  const Datagram* ack = find(out, proto::cmdRoomKeepAliveAck, w.port);
  ASSERT_NE(ack, nullptr);
  auto read = proto::read<proto::RoomKeepAliveAck>(ack->data);
  EXPECT_EQ(read->reportedIP, kClientIP);
  EXPECT_EQ(read->reportedPort, w.port);
  now_ += 250000;  // 500 s after the join, 250 s after the keep-alive
  dispatcher_.tick(now_);
  EXPECT_EQ(dispatcher_.roomMemberCount(1001), 1u);
}

// The same user joining again from another window puts the first one out with reason 10;
// the others see him leave and enter again, so their list holds the new record.
TEST_F(RoomPresence, SecondJoinOfTheSameUserPutsTheFirstOut) {
  const std::int32_t key = login(10002, 41001);
  Window first = enterAndJoin(10002, key, 41001, 41002);
  Window other = join(10003, 41003, 41004);
  std::vector<Datagram> out;
  Window second = enterAndJoin(10002, key, 41001, 41005, &out);

  const Datagram* putOut = find(out, proto::cmdRoomKickAck, first.port);
  ASSERT_NE(putOut, nullptr);
  auto ack = proto::read<proto::RoomKickAck>(putOut->data);
  EXPECT_EQ(ack->reason, 10);
  EXPECT_EQ(ack->result, 0);
  EXPECT_EQ(ack->user, 10002u);
  EXPECT_EQ(find(out, proto::cmdRoomKickAck, second.port), nullptr);

  // To the other member: the leave, then the entering, in that order.
  std::vector<std::uint32_t> toOther;
  for (const auto& d : out) {
    if (d.port == other.port) toOther.push_back(*proto::messageCommand(d.data));
  }
  EXPECT_EQ(toOther, (std::vector<std::uint32_t>{proto::cmdRoomUserLeft, proto::cmdRoomUserEntered}));
  EXPECT_EQ(proto::read<proto::RoomUserLeft>(find(out, proto::cmdRoomUserLeft, other.port)->data)->userId, 10002u);
  EXPECT_EQ(find(out, proto::cmdRoomUserLeft, first.port), nullptr);  // the first window was told already
  EXPECT_EQ(dispatcher_.roomMemberCount(1001), 2u);
  auto users = listed(out);
  EXPECT_EQ(users.size(), 2u);

  // The first window's requests no longer count; the second's do.
  const auto badBefore = dispatcher_.drops().badSession;
  EXPECT_EQ(find(room(first.port, proto::build(proto::RoomKeepAlive{first.prefix()})), proto::cmdRoomKeepAliveAck), nullptr);
  EXPECT_EQ(dispatcher_.drops().badSession, badBefore + 1);
  EXPECT_NE(find(room(second.port, proto::build(proto::RoomKeepAlive{second.prefix()})), proto::cmdRoomKeepAliveAck), nullptr);
}

TEST_F(RoomPresence, JoiningAgainFromTheSameWindowPutsNobodyOut) {
  const std::int32_t key = login(10002, 41001);
  enterAndJoin(10002, key, 41001, 41002);
  std::vector<Datagram> out;
  enterAndJoin(10002, key, 41001, 41002, &out);
  EXPECT_EQ(find(out, proto::cmdRoomKickAck), nullptr);
  EXPECT_NE(find(out, proto::cmdRoomJoinAck, 41002), nullptr);
  EXPECT_EQ(dispatcher_.roomMemberCount(1001), 1u);
}

// Each member's record in the list comes from his account, his role in the room and the
// templates of his level and role.
TEST_F(RoomPresence, UserListRecordsAreBuiltFromTheAccountAndTheRoomRole) {
  Account hidden;
  hidden.id = 10020;
  hidden.nick = "隐身者";
  hidden.level = 3;  // a special level without a template of its own
  hidden.isHide = 1;
  hidden.memberType = 1;
  hidden.profile.headPicture = 7;
  hidden.password = hashPassword(clientDigest("pw"), 1000);
  ASSERT_EQ(store_.addAccount(hidden), 10020);

  std::uint16_t port = 42000;
  for (std::int32_t id : {10002, 10003, 10004, 10005, 10006, 10020, 0}) {
    join(id, port, port + 1);
    port += 2;
  }
  // The owner joins last: a stealth member's record goes only to those allowed to see him.
  std::vector<Datagram> out;
  join(10001, port, port + 1, &out);
  auto users = listed(out);
  ASSERT_EQ(users.size(), 8u);
  auto user = [&](std::uint32_t id) {
    auto it = std::find_if(users.begin(), users.end(), [&](const auto& u) { return u.userId == id; });
    return it == users.end() ? proto::RoomUser{} : *it;
  };
  struct Case {
    std::uint32_t id;
    std::uint8_t level;
    std::string levelName, levelPicture;
    std::uint8_t role;
    std::string roleName, rolePicture;
    std::int16_t memberType;
  };
  const Case cases[] = {
      {10001, 1, "站长", "level1", kRoleOwner, "房主", "owner", 0},
      {10002, 15, "注册用户", "level15", kRoleViceOwner, "副房主", "viceowner", 0},
      {10003, 15, "注册用户", "level15", kRoleManager, "管理员", "manager", 0},
      {10004, 15, "注册用户", "level15", kRoleTempManager, "临时管理", "tempmgr", 0},
      {10005, 15, "注册用户", "level15", kRoleNone, "", "", 2},
      {10020, 3, "注册用户", "level15", kRoleNone, "", "", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    proto::RoomUser u = user(c.id);
    EXPECT_EQ(u.userId, c.id);
    EXPECT_EQ(u.level, c.level);
    EXPECT_EQ(u.levelName, c.levelName);
    EXPECT_EQ(u.levelPicture, c.levelPicture);
    EXPECT_EQ(u.roomRole, c.role);
    EXPECT_EQ(u.role.roleType, c.role);
    EXPECT_EQ(u.role.name, c.roleName);
    EXPECT_EQ(u.role.picture, c.rolePicture);
    EXPECT_EQ(u.memberType, c.memberType);
  }
  EXPECT_EQ(user(10001).role.color, 0xff0000u);
  EXPECT_EQ(user(10020).nick, "隐身者");
  EXPECT_EQ(user(10020).headPicture, 7);
  EXPECT_TRUE(user(10020).stealth);
  EXPECT_FALSE(user(10002).stealth);
  auto guest = std::find_if(users.begin(), users.end(), [](const auto& u) { return u.userId >= kFirstGuestRoomId; });
  ASSERT_NE(guest, users.end());
  EXPECT_EQ(guest->level, kLevelGuest);
  EXPECT_EQ(guest->levelName, "游客");
  EXPECT_EQ(guest->roomRole, kRoleNone);
}

// A role the operator gives in the store shows in the next join's record once the server is
// told the room changed; until then the room's roles in memory hold.
TEST_F(RoomPresence, OperatorsRoleChangeShowsAfterTheRoomIsReadAgain) {
  auto roleOnJoin = [&](std::int32_t userId, std::uint16_t port) {
    std::vector<Datagram> out;
    join(userId, port, port + 1, &out);
    auto users = listed(out);
    auto it = std::find_if(users.begin(), users.end(), [&](const auto& u) { return u.userId == static_cast<std::uint32_t>(userId); });
    return it == users.end() ? std::uint8_t{0xff} : it->roomRole;
  };
  EXPECT_EQ(roleOnJoin(10006, 42001), kRoleNone);
  store_.setRoomRole(1001, 10007, kRoleManager);
  EXPECT_EQ(roleOnJoin(10007, 42003), kRoleNone);
  room(42004, proto::build(proto::RoomLeave{{10007, 1001, 0, 0, 0}}));  // a wrong value: ignored
  ASSERT_TRUE(dispatcher_.roomChanged(1001));
  EXPECT_EQ(roleOnJoin(10007, 42005), kRoleManager);
}

TEST_F(RoomPresence, CollectKeepsTheRoomAsFavouriteForAccountsOnly) {
  Window user = join(10002, 43001, 43002);
  Window guest = join(0, 43003, 43004);
  struct Case {
    const char* what;
    Window window;
    std::int32_t result;
  };
  const Case cases[] = {{"a user", user, kCollectDone},
                        {"the same again", user, kCollectDone},
                        {"a guest", guest, kCollectRefused}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto out = room(c.window.port, proto::build(proto::RoomCollect{c.window.prefix()}));
    const Datagram* ack = find(out, proto::cmdRoomCollectAck, c.window.port);
    ASSERT_NE(ack, nullptr);
    auto read = proto::read<proto::RoomCollectAck>(ack->data);
    EXPECT_EQ(read->result, c.result);
    EXPECT_EQ(read->roomId, 1001u);
  }
  EXPECT_EQ(store_.favouriteRooms(10002), std::vector<std::int32_t>{1001});
  // Someone who is not in the room gets nothing and keeps nothing.
  const auto bad = dispatcher_.drops().badSession;
  auto out = room(43009, proto::build(proto::RoomCollect{{10003, 1001, user.self.sessionValue, 0, 0}}));
  EXPECT_TRUE(out.empty());
  EXPECT_EQ(dispatcher_.drops().badSession, bad + 1);
  EXPECT_TRUE(store_.favouriteRooms(10003).empty());
}

TEST_F(RoomPresence, RestartNoticeReachesEveryMemberOfEveryRoom) {
  Window a = join(10002, 44001, 44002);
  Window b = join(10003, 44003, 44004);
  enterAndJoin(10005, login(10005, 44005), 44005, 44006, nullptr, 1002);
  auto out = dispatcher_.restartNotice("系统升级");
  ASSERT_EQ(out.size(), 3u);
  for (std::uint16_t port : {a.port, b.port, std::uint16_t{44006}}) {
    const Datagram* d = find(out, proto::cmdRoomRestartNotice, port);
    ASSERT_NE(d, nullptr) << port;
    EXPECT_EQ(proto::read<proto::RoomRestartNotice>(d->data)->reason, "系统升级");
  }
  EXPECT_EQ(proto::read<proto::RoomRestartNotice>(find(out, proto::cmdRoomRestartNotice, 44006)->data)->roomId, 1002u);
  EXPECT_EQ(find(out, proto::cmdRoomRestartNotice, 44006)->localPort, config_.roomPorts[1]);
}

// The operator edits the room in the store; the members get the new record, never its password.
TEST_F(RoomPresence, ChangedRoomRecordReachesItsMembersWithoutThePassword) {
  Window a = join(10002, 45001, 45002);
  enterAndJoin(10005, login(10005, 45003), 45003, 45004, nullptr, 1002);
  Room edited = *store_.room(1001);
  edited.info.name = "新名字";
  edited.info.welcome = "新欢迎词";
  edited.info.password = "secret";
  store_.putRoom(edited);
  auto out = dispatcher_.roomChanged(1001);
  ASSERT_TRUE(out);
  ASSERT_EQ(out->size(), 1u);
  EXPECT_EQ(out->front().port, a.port);
  auto changed = proto::read<proto::RoomInfoChanged>(out->front().data);
  EXPECT_EQ(changed->room.name, "新名字");
  EXPECT_EQ(changed->room.welcome, "新欢迎词");
  EXPECT_EQ(changed->room.password, "");
  EXPECT_EQ(changed->room.serverPort, config_.roomPorts[0]);
  EXPECT_FALSE(dispatcher_.roomChanged(4242));
  auto empty = dispatcher_.roomChanged(1003);
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->empty());
}


// The address of a member goes only to a member whose rights name the target's standing.
TEST_F(RoomPresence, UserAddressOnlyWithTheRight) {
  std::map<std::int32_t, Window> in;
  std::uint16_t port = 46000;
  for (std::int32_t id : {10001, 10002, 10003, 10005}) {
    in[id] = join(id, port, port + 1);
    port += 2;
  }
  struct Case {
    std::int32_t asker;
    std::uint32_t target;
    std::int32_t result;
  };
  const Case cases[] = {
      {10001, 10005, kUserIPDone},       // the owner may see everybody's
      {10002, 10001, kUserIPDone},       // the vice owner too
      {10003, 10005, kUserIPNotAllowed}, // a manager's template names no one
      {10005, 10001, kUserIPNotAllowed}, // a registered user: never
      {10001, 10009, kUserIPGone},       // not in the room
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.asker) + " asks for " + std::to_string(c.target));
    const Window& w = in[c.asker];
    auto out = room(w.port, proto::build(proto::RoomGetUserIP{{w.self.userId, 1001, w.self.sessionValue}, c.target}));
    ASSERT_EQ(out.size(), 1u);
    auto answer = proto::read<proto::RoomUserIP>(out.front().data);
    ASSERT_TRUE(answer);
    EXPECT_EQ(out.front().port, w.port);
    EXPECT_EQ(answer->user, c.target);
    EXPECT_EQ(answer->result, c.result);
    EXPECT_EQ(answer->address, c.result == kUserIPDone ? kClientIP : 0u);
  }
  // Someone who is not a member gets nothing at all.
  auto out = room(46999, proto::build(proto::RoomGetUserIP{{10001, 1001, 12345}, 10005}));
  EXPECT_TRUE(out.empty());
}

// The profile comes from the store; contact details only to their owner.
TEST_F(RoomPresence, UserProfileFromTheStoreWithContactsOnlyForTheirOwner) {
  Account a;
  a.id = 10030;
  a.nick = "资料齐全";
  a.profile = Profile{3, 1, 28, "中国", "浙江", "0571-1234", "13800000000", "a@example.org", "12345", "你好"};
  a.password = hashPassword(clientDigest("pw"), 1000);
  ASSERT_EQ(store_.addAccount(a), 10030);
  Window owner = join(10030, 47001, 47002);
  Window other = join(10005, 47003, 47004);
  Window guest = join(0, 47005, 47006);
  auto ask = [&](const Window& w, std::uint32_t target) {
    auto out = room(w.port, proto::build(proto::RoomGetUserInfo{w.prefix(), target}));
    EXPECT_EQ(out.size(), 1u);
    return out.empty() ? proto::UserProfile{} : proto::read<proto::RoomUserInfo>(out.front().data)->profile;
  };
  proto::UserProfile seen = ask(other, 10030);
  EXPECT_EQ(seen.userId, 10030u);
  EXPECT_EQ(seen.nick, "资料齐全");
  EXPECT_EQ(seen.sex, 1);
  EXPECT_EQ(seen.age, 28);
  EXPECT_EQ(seen.country, "中国");
  EXPECT_EQ(seen.province, "浙江");
  EXPECT_EQ(seen.note, "你好");
  EXPECT_EQ(seen.phone + seen.mobile + seen.email + seen.qq, "");
  proto::UserProfile own = ask(owner, 10030);
  EXPECT_EQ(own.phone, "0571-1234");
  EXPECT_EQ(own.mobile, "13800000000");
  EXPECT_EQ(own.email, "a@example.org");
  EXPECT_EQ(own.qq, "12345");
  // A guest has no account; someone gone has nothing to show: an empty profile under the id.
  proto::UserProfile ofGuest = ask(other, guest.self.userId);
  EXPECT_EQ(ofGuest.userId, guest.self.userId);
  EXPECT_EQ(ofGuest.age, 0);
  EXPECT_EQ(ask(other, 10009), (proto::UserProfile{10009, "", 0, 0, "", "", "", "", "", "", ""}));
}

// A chat ban belongs to the room: entering again shows the flag in the new record.
TEST_F(RoomPresence, ChatBanShowsInTheRecordAfterEnteringAgain) {
  Window owner = join(10001, 48001, 48002);
  Window user = join(10005, 48003, 48004);
  room(owner.port, proto::build(proto::RoomBanChat{owner.prefix(), false, 10005}));
  room(user.port, proto::build(proto::RoomLeave{user.prefix()}));
  std::vector<Datagram> out;
  enterAndJoin(10005, login(10005, 48005), 48005, 48006, &out);
  const Datagram* entered = find(out, proto::cmdRoomUserEntered, owner.port);
  ASSERT_NE(entered, nullptr);
  EXPECT_TRUE(proto::read<proto::RoomUserEntered>(entered->data)->user.chatBanned);
}

}  // namespace
}  // namespace server
