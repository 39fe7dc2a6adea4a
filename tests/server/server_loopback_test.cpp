// The server on loopback, talked to as a client does: through MessageChannel and the
// records of proto/.

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

#include "config/keys.h"
#include "net/message_channel.h"
#include "server/store_admin.h"
#include "server/server_loop.h"
#include "loopback_client.h"
#include "loopback_server.h"

namespace server {
namespace {

using namespace std::chrono_literals;
// Every demo account gets this password from initDemo in SetUp; the login cases expect any other
// text to be refused with the same error as an unknown id.
constexpr const char* kPassword = "loopback-pw";
// initDemo sets this as the demo rooms' password; EnterRoomWithAndWithoutItsPassword shows that a
// user who is not the owner needs it for room 1003.
constexpr const char* kRoomPassword = "door";

// Each helper sends one record and waits for its answer, checking arrival with EXPECT rather than
// ASSERT; when nothing arrives it returns a default-constructed record, so the calling test goes
// on and fails on its own checks instead of stopping.
class ServerLoopback : public LoopbackServerTest {
 protected:
  void SetUp() override {
    scratch("rc_server_");
    // One week-star pair; LoginAnswers compares the HallWeekStars record with this same value, so
    // any edit here is checked there.
    config_.weekStars = {{10001, 7}};
    // LoginAnswers checks only the king id 10001, the holders' nicknames and 300 troops against
    // this block; the other fields are not asserted anywhere shown.
    config_.castle = {true, 2, 9, 10001, 10002, 300};
    // A joining room window receives this exact text in its RoomMediaServers record.
    config_.mediaServers = "127.0.0.1,media.test";
    {
      Store store(config_.database.string());
      initDemo(store, 1000, std::string(kPassword), std::string(kRoomPassword));
      // The closed room 1004 is expected to answer a room search with result 2 and selector 0.
      Room closed = plainRoom(1004, "关闭的房间", 1, 10001);
      closed.closed = true;
      store.putRoom(closed);
      // The nicknames are read back from the store, so the castle check compares against what
      // initDemo wrote rather than fixed text.
      castleNicks_ = {store.account(10001)->nick, store.account(10002)->nick};
    }
    startLoop();
  }

  // Probe and login; the answer's own-user record.
  proto::HallLoginAck login(Client& c, std::int32_t userId, const std::string& password) {
    // The probe must be answered before the login goes out; a missing probe answer is recorded but
    // the login is still sent.
    c.send(config_.hallPort, proto::build(proto::HallProbe{0, userId}));
    EXPECT_TRUE(c.expect(proto::cmdHallProbeAck));
    // An empty password (the guest case, user 0) sends an empty digest; any other text is hashed
    // here, so callers pass the plain password.
    std::string digest = password.empty() ? "" : clientDigest(password);
    c.send(config_.hallPort, proto::build(proto::HallLogin{12345, userId, digest, "00AABBCCDDEE"}));
    auto ack = c.expect(proto::cmdHallLoginAck);
    EXPECT_TRUE(ack);
    return ack ? *proto::read<proto::HallLoginAck>(*ack) : proto::HallLoginAck{};
  }
  proto::HallFindRoomAck findRoom(Client& c, const proto::OwnUser& self, proto::RoomId roomId) {
    // The search carries the session key and user id; a kicked or logged-out session gets
    // kFindRoomNotLoggedIn.
    c.send(config_.hallPort, proto::build(proto::HallFindRoom{self.sessionKey, self.userId, roomId, 0, 0}));
    auto ack = c.expect(proto::cmdHallFindRoomAck);
    EXPECT_TRUE(ack);
    return ack ? *proto::read<proto::HallFindRoomAck>(*ack) : proto::HallFindRoomAck{};
  }
  proto::HallEnterRoomAck enterRoom(Client& c, const proto::OwnUser& self, proto::RoomId roomId,
                                    std::uint16_t port, const std::string& roomPassword = "") {
    // The entry request goes to the given room port, not the hall port, and names kLoopback and
    // that port; a room password defaults to empty.
    c.send(port, proto::build(proto::HallEnterRoom{self.userId, roomId, self.sessionKey, 2, self.password,
                                            roomPassword, 0, 0, kLoopback, port}));
    auto ack = c.expect(proto::cmdHallEnterRoomAck);
    EXPECT_TRUE(ack);
    return ack ? *proto::read<proto::HallEnterRoomAck>(*ack) : proto::HallEnterRoomAck{};
  }

  std::pair<std::string, std::string> castleNicks_;  // the demo castle holders' nicknames
};

// A wrong password and an unknown id give the same text, level 0 and session key 0, while a guest
// (id 0, empty password) succeeds with level 16.
TEST_F(ServerLoopback, LoginAnswers) {
  struct Case {
    std::int32_t userId;
    std::string password;
    std::string error;
    std::uint8_t level;
  };
  const Case cases[] = {
      {10002, kPassword, "", 15},
      {10002, "wrong", "登录号码错误！", 0},
      {99999, kPassword, "登录号码错误！", 0},
      {0, "", "", 16},  // guest
  };
  for (const Case& c : cases) {
    Client client(cipher_);
    proto::HallLoginAck ack = login(client, c.userId, c.password);
    EXPECT_EQ(ack.errorText, c.error) << c.userId;
    EXPECT_EQ(ack.self.level, c.level) << c.userId;
    // Only a successful login is followed by the star and castle records, so refusals stop here
    // after checking the zero key.
    if (!c.error.empty()) {
      EXPECT_EQ(ack.self.sessionKey, 0);
      continue;
    }
    EXPECT_NE(ack.self.sessionKey, 0);
    EXPECT_EQ(ack.self.userId, c.userId);
    EXPECT_EQ(ack.self.maxRooms, 3);
    EXPECT_EQ(ack.hallUrl, config_.hallUrl);
    EXPECT_EQ(ack.bitrateUnit, 15);
    auto week = client.expect(proto::cmdHallWeekStars);
    ASSERT_TRUE(week);
    EXPECT_EQ(proto::read<proto::HallWeekStars>(*week)->stars, config_.weekStars);
    EXPECT_TRUE(client.expect(proto::cmdHallMonthStars));
    // The castle block names its holders from their accounts.
    auto castle = client.expect(proto::cmdHallKingQueen);
    ASSERT_TRUE(castle);
    auto block = *proto::read<proto::HallKingQueen>(*castle);
    EXPECT_EQ(block.kingId, 10001);
    EXPECT_EQ(block.kingNick, castleNicks_.first);
    EXPECT_EQ(block.queenNick, castleNicks_.second);
    EXPECT_FALSE(block.kingNick.empty());
    EXPECT_EQ(block.troops, 300);
  }
}

// The expected ids start from 10010, so the two registrations must get 10011 and then 10012; a
// record without a nick is refused, and the last id then logs in.
TEST_F(ServerLoopback, RegistrationHandsOutIdsInOrderAndTheyLogIn) {
  Client client(cipher_);
  std::int32_t previous = 10010;
  for (const char* nick : {"新人甲", "新人乙"}) {
    proto::Registration reg;
    reg.nick = nick;
    // Registration sends the digest directly, whereas login() hashes its argument itself, which is
    // why the final login passes the plain "secret".
    reg.password = clientDigest("secret");
    client.send(config_.hallPort, proto::build(reg));
    auto ack = client.expect(proto::cmdRegisterAck);
    ASSERT_TRUE(ack);
    auto got = *proto::read<proto::RegisterAck>(*ack);
    EXPECT_EQ(got.result, 0);
    EXPECT_EQ(got.newUserId, previous + 1);
    previous = got.newUserId;
  }
  proto::Registration noNick;
  noNick.password = clientDigest("x");
  client.send(config_.hallPort, proto::build(noNick));
  auto refused = client.expect(proto::cmdRegisterAck);
  ASSERT_TRUE(refused);
  EXPECT_NE(proto::read<proto::RegisterAck>(*refused)->result, 0);
  Client fresh(cipher_);
  EXPECT_EQ(login(fresh, previous, "secret").self.nick, "新人乙");
}

// The same ping is sent twice unchanged, yet each answer must carry a keep-alive pair that differs
// from the login's and from the previous answer's.
TEST_F(ServerLoopback, KeepAliveRotatesAndForgedSessionsGetNothing) {
  Client client(cipher_);
  proto::OwnUser self = login(client, 10002, kPassword).self;
  proto::HallKeepAlive ping{self.userId, self.sessionKey, self.keepAliveA, self.keepAliveB};
  client.send(config_.hallPort, proto::build(ping));
  auto first = client.expect(proto::cmdHallKeepAliveAck);
  ASSERT_TRUE(first);
  auto a1 = *proto::read<proto::HallKeepAliveAck>(*first);
  client.send(config_.hallPort, proto::build(ping));
  auto a2 = *proto::read<proto::HallKeepAliveAck>(*client.expect(proto::cmdHallKeepAliveAck));
  EXPECT_NE(std::pair(a1.keepAliveA, a1.keepAliveB), std::pair(self.keepAliveA, self.keepAliveB));
  EXPECT_NE(a1.keepAliveA, a2.keepAliveA);

  proto::HallKeepAlive forged = ping;
  // Flipping the lowest bit makes a key that differs by one from the real one; silentFor checks
  // that no answer comes.
  forged.sessionKey ^= 1;
  client.send(config_.hallPort, proto::build(forged));
  EXPECT_TRUE(client.silentFor(proto::cmdHallKeepAliveAck));
  // The right key from another address is not the session either.
  Client other(cipher_);
  // A second client sends the identical, valid ping and gets nothing, so a matching key and user
  // id alone do not reach the session.
  other.send(config_.hallPort, proto::build(ping));
  EXPECT_TRUE(other.silentFor(proto::cmdHallKeepAliveAck));
}

// Logging in again as 10003 sends HallKicked to the first client, and the first session's key is
// no longer accepted.
TEST_F(ServerLoopback, SecondLoginKicksTheFirst) {
  Client first(cipher_), second(cipher_);
  proto::OwnUser old = login(first, 10003, kPassword).self;
  login(second, 10003, kPassword);
  auto kicked = first.expect(proto::cmdHallKicked);
  ASSERT_TRUE(kicked);
  EXPECT_EQ(proto::read<proto::HallKicked>(*kicked)->userId, 10003);
  // The old session is gone: a room search gets "not logged in".
  EXPECT_EQ(findRoom(first, old, 1001).result, proto::kFindRoomNotLoggedIn);
}

// Per case: rooms 1001 to 1003 are found with selectors 1 to 3, unknown 4242 gives 1, closed 1004
// gives 2, a guest asking for 1002 gives 4; every refusal has selector 0.
TEST_F(ServerLoopback, FindRoomResultsAndPortSelector) {
  Client user(cipher_), guest(cipher_);
  proto::OwnUser u = login(user, 10005, kPassword).self;
  proto::OwnUser g = login(guest, 0, "").self;
  struct Case {
    bool asGuest;
    proto::RoomId roomId;
    std::int32_t result;
    std::int32_t selector;
  };
  const Case cases[] = {
      {false, 1001, 0, 1}, {false, 1002, 0, 2}, {false, 1003, 0, 3}, {false, 4242, 1, 0},
      {false, 1004, 2, 0}, {true, 1001, 0, 1},  {true, 1002, 4, 0},
  };
  for (const Case& c : cases) {
    auto ack = c.asGuest ? findRoom(guest, g, c.roomId) : findRoom(user, u, c.roomId);
    EXPECT_EQ(ack.roomId, c.roomId);
    EXPECT_EQ(ack.result, c.result) << c.roomId;
    EXPECT_EQ(ack.selector, c.selector) << c.roomId;
  }
  // Logout is sent without waiting for an answer; the next search already finds the session gone.
  user.send(config_.hallPort, proto::build(proto::HallLogout{u.sessionKey, u.userId, 0, 0}));
  EXPECT_EQ(findRoom(user, u, 1001).result, proto::kFindRoomNotLoggedIn);
}

TEST_F(ServerLoopback, EnterRoomWithAndWithoutItsPassword) {
  Client client(cipher_);
  // User 10001 enters room 1001 as its owner, so the entry carries kRoleOwner and the
  // room-settings right.
  proto::OwnUser self = login(client, 10001, kPassword).self;
  auto open = enterRoom(client, self, 1001, config_.roomPorts[0]);
  EXPECT_EQ(open.errorText, "");
  EXPECT_EQ(open.room.name, "欢乐大厅");
  EXPECT_EQ(open.room.serverPort, config_.roomPorts[0]);
  EXPECT_EQ(open.serverIP, kLoopback);
  EXPECT_NE(open.self.sessionValue, 0u);
  EXPECT_EQ(open.self.roomRole, kRoleOwner);
  EXPECT_TRUE(open.self.roleRights.roomSettings);
  struct Case {
    std::string password;
    std::string error;
  };
  // Room 1003 is 10001's: another user needs its password, its owner never does.
  Client other(cipher_);
  proto::OwnUser otherSelf = login(other, 10003, kPassword).self;
  // Empty and wrong passwords are refused with session value 0; only kRoomPassword yields a
  // session, and every answer keeps the port and an empty room password.
  for (const Case& c : {Case{"", "房间密码错误"}, Case{"nope", "房间密码错误"},
                        Case{kRoomPassword, ""}}) {
    auto ack = enterRoom(other, otherSelf, 1003, config_.roomPorts[2], c.password);
    EXPECT_EQ(ack.errorText, c.error) << c.password;
    EXPECT_EQ(ack.serverPort, config_.roomPorts[2]);
    EXPECT_EQ(ack.room.password, "");  // never handed out
    EXPECT_EQ(ack.self.sessionValue != 0, c.error.empty());
  }
  // The owner enters his own room 1003 with no password at all.
  auto owners = enterRoom(client, self, 1003, config_.roomPorts[2], "");
  EXPECT_EQ(owners.errorText, "");
  EXPECT_NE(owners.self.sessionValue, 0u);
}

// A is a registered user and B a guest; both fetch entries from the hall before any room window
// joins.
TEST_F(ServerLoopback, JoinListsUsersAndTellsTheOthers) {
  Client hallA(cipher_), hallB(cipher_), roomA(cipher_), roomB(cipher_);
  proto::OwnUser a = login(hallA, 10002, kPassword).self;
  proto::OwnUser b = login(hallB, 0, "").self;  // a guest
  std::uint16_t port = config_.roomPorts[0];
  auto enterA = enterRoom(hallA, a, 1001, port);
  auto enterB = enterRoom(hallB, b, 1001, port);

  // A forged session value gets nothing.
  roomA.send(port, proto::build(proto::RoomJoin{enterA.self.userId, 1001, enterA.self.sessionValue + 1, 0, "X"}));
  EXPECT_TRUE(roomA.silentFor(proto::cmdRoomJoinAck));

  roomA.send(port, proto::build(proto::RoomJoin{enterA.self.userId, 1001, enterA.self.sessionValue, 0, "X"}));
  auto joinAck = roomA.expect(proto::cmdRoomJoinAck);
  ASSERT_TRUE(joinAck);
  // A joiner is answered with the join ack, then the user list (only A here), then the media
  // server text.
  EXPECT_EQ(proto::read<proto::RoomJoinAck>(*joinAck)->reportedIP, kLoopback);
  auto listA = roomA.expect(proto::cmdRoomUserList);
  ASSERT_TRUE(listA);
  ASSERT_EQ(proto::read<proto::RoomUserList>(*listA)->users.size(), 1u);
  auto media = roomA.expect(proto::cmdRoomMediaServers);
  ASSERT_TRUE(media);
  EXPECT_EQ(proto::read<proto::RoomMediaServers>(*media)->servers, config_.mediaServers);

  roomB.send(port, proto::build(proto::RoomJoin{enterB.self.userId, 1001, enterB.self.sessionValue, 0, "X"}));
  ASSERT_TRUE(roomB.expect(proto::cmdRoomJoinAck));
  auto listB = proto::read<proto::RoomUserList>(*roomB.expect(proto::cmdRoomUserList));
  // B sees two users because A joined first, and A is told of B with the guest level and the
  // nickname 游客.
  ASSERT_EQ(listB->users.size(), 2u);
  auto entered = roomA.expect(proto::cmdRoomUserEntered);
  ASSERT_TRUE(entered);
  auto guest = proto::read<proto::RoomUserEntered>(*entered)->user;
  EXPECT_EQ(guest.userId, enterB.self.userId);
  EXPECT_EQ(guest.level, kLevelGuest);
  EXPECT_EQ(guest.nick, "游客");

  proto::RoomPrefix prefixB{enterB.self.userId, 1001, enterB.self.sessionValue, 0, 0};
  roomB.send(port, proto::build(proto::RoomKeepAlive{prefixB}));
  EXPECT_TRUE(roomB.expect(proto::cmdRoomKeepAliveAck));
  proto::RoomPrefix forged = prefixB;
  // Changing one bit of the session value makes both the keep-alive and the leave ignored: B gets
  // no ack and A hears of no departure.
  forged.sessionValue ^= 0x100;
  roomB.send(port, proto::build(proto::RoomKeepAlive{forged}));
  EXPECT_TRUE(roomB.silentFor(proto::cmdRoomKeepAliveAck));
  roomB.send(port, proto::build(proto::RoomLeave{forged}));
  EXPECT_TRUE(roomA.silentFor(proto::cmdRoomUserLeft));

  // Only the leave with the real prefix makes A receive RoomUserLeft naming B.
  roomB.send(port, proto::build(proto::RoomLeave{prefixB}));
  auto left = roomA.expect(proto::cmdRoomUserLeft);
  ASSERT_TRUE(left);
  EXPECT_EQ(proto::read<proto::RoomUserLeft>(*left)->userId, enterB.self.userId);
}

}  // namespace
}  // namespace server
