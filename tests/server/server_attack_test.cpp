// The server on real sockets, attacked from other loopback addresses (127.0.0.2 and up
// play other hosts): a login flood, a failing store and too many guests each cost the
// attacker, not the users already logged in; a vice owner cannot shut the owner out of his
// room, and an entry fetched before a bar does not get the barred user in.

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <thread>

#include "config/keys.h"
#include "server/store_admin.h"
#include "server/server_loop.h"
#include "server/server_texts.h"
#include "loopback_client.h"
#include "loopback_server.h"

namespace server {
namespace {

constexpr const char* kPassword = "attack-pw";

class ServerUnderAttack : public LoopbackServerTest {
 protected:
  void SetUp() override {
    scratch("rc_attack_");
    // Dear enough that a flood of checks would be felt if it ran on the dispatch thread.
    config_.passwordIterations = 20000;
    config_.limits.guestsPerAddress = 2;
    {
      Store store(config_.database.string());
      initDemo(store, config_.passwordIterations, std::string(kPassword), std::string("door"));
    }
    startLoop(nullptr);
  }

  proto::HallLoginAck login(Client& c, std::int32_t userId, const std::string& password,
                            std::chrono::milliseconds wait = std::chrono::seconds(3)) {
    std::string digest = password.empty() ? "" : clientDigest(password);
    c.send(config_.hallPort, proto::build(proto::HallLogin{12345, userId, digest, "00AABBCCDDEE"}));
    auto ack = c.expect(proto::cmdHallLoginAck, wait);
    EXPECT_TRUE(ack) << "no login answer for " << userId;
    return ack ? *proto::read<proto::HallLoginAck>(*ack) : proto::HallLoginAck{};
  }
  bool keepAliveAnswered(Client& c, const proto::OwnUser& self) {
    c.send(config_.hallPort, proto::build(proto::HallKeepAlive{self.userId, self.sessionKey, 0, 0}));
    return c.expect(proto::cmdHallKeepAliveAck).has_value();
  }
  std::int32_t findRoom(Client& c, const proto::OwnUser& self, proto::RoomId roomId) {
    c.send(config_.hallPort, proto::build(proto::HallFindRoom{self.sessionKey, self.userId, roomId, 0, 0}));
    auto ack = c.expect(proto::cmdHallFindRoomAck);
    return ack ? proto::read<proto::HallFindRoomAck>(*ack)->result : -1;
  }

  // The hall window asks to enter room 1001: the answer (its error text empty when granted).
  proto::HallEnterRoomAck enterRoom(Client& hall, const proto::OwnUser& self) {
    hall.send(config_.roomPorts[0], proto::build(proto::HallEnterRoom{self.userId, 1001, self.sessionKey, 2,
                                                                      self.password, "", 0, 0, 0, 0}));
    auto ack = hall.expect(proto::cmdHallEnterRoomAck);
    EXPECT_TRUE(ack) << "no entry answer for " << self.userId;
    return ack ? *proto::read<proto::HallEnterRoomAck>(*ack) : proto::HallEnterRoomAck{};
  }
  // The room window joins with an entry and waits for the answer.
  bool join(Client& window, const proto::SelfInfo& entry) {
    window.send(config_.roomPorts[0], proto::build(proto::RoomJoin{entry.userId, 1001, entry.sessionValue, 0, ""}));
    return window.expect(proto::cmdRoomJoinAck).has_value();
  }

};

TEST_F(ServerUnderAttack, LoginFloodFromOneHostLeavesOtherUsersServed) {
  Client user(cipher_);
  proto::OwnUser self = login(user, 10002, kPassword).self;
  ASSERT_NE(self.sessionKey, 0);

  Client attacker(cipher_, loopbackHost(2));
  constexpr int kFlood = 400;
  for (int i = 0; i < kFlood; ++i) {
    // Mostly ids that do not exist, and some guesses at a real one.
    std::int32_t id = i % 4 == 0 ? 10003 : 50000 + i;
    attacker.send(config_.hallPort, proto::build(proto::HallLogin{static_cast<std::uint32_t>(i), id,
                                                           clientDigest("guess" + std::to_string(i)), ""}));
  }
  // While the flood is being handled the user's keep-alives are answered.
  for (int i = 0; i < 5; ++i) EXPECT_TRUE(keepAliveAnswered(user, self)) << i;
  // Another host logs in as usual. Its check may queue behind the flood's few allowed ones,
  // which a loaded machine under the sanitizers can stretch past the usual 3 s.
  Client neighbour(cipher_, loopbackHost(3));
  EXPECT_EQ(login(neighbour, 10004, kPassword, std::chrono::seconds(15)).errorText, "");

  // Past the address's burst the flood gets the clear text, and no more passwords are
  // checked for it than the burst allows.
  int wrong = 0;
  bool tooOften = false;
  while (!tooOften) {
    auto ack = attacker.expect(proto::cmdHallLoginAck);
    ASSERT_TRUE(ack) << "no refusal for the flood";
    std::string text = proto::read<proto::HallLoginAck>(*ack)->errorText;
    tooOften = text == kTextLoginTooOften;
    wrong += text == kTextLoginWrong ? 1 : 0;
  }
  EXPECT_LE(wrong, static_cast<int>(config_.limits.loginPerAddress.burst) + 1);
  EXPECT_TRUE(keepAliveAnswered(user, self));
}

TEST_F(ServerUnderAttack, InjectedStoreFailureLeavesTheServerRunning) {
  Client user(cipher_);
  proto::OwnUser self = login(user, 10002, kPassword).self;
  ASSERT_NE(self.sessionKey, 0);
  store_->injectFaults(StoreFault::IoError, 1000000);

  Client newcomer(cipher_, loopbackHost(3));
  EXPECT_EQ(login(newcomer, 10005, kPassword).errorText, kTextServerBusy);
  EXPECT_EQ(findRoom(user, self, 1001), proto::kFindRoomServerClosed);
  EXPECT_TRUE(keepAliveAnswered(user, self));

  store_->injectFaults(StoreFault::None, 0);
  EXPECT_EQ(login(newcomer, 10005, kPassword).errorText, "");
  EXPECT_EQ(findRoom(user, self, 1001), proto::kFindRoomOk);
  EXPECT_TRUE(keepAliveAnswered(user, self));
}

TEST_F(ServerUnderAttack, GuestsBeyondTheCapPerHostAreRefused) {
  std::vector<std::unique_ptr<Client>> guests;
  std::vector<std::string> texts;
  for (int i = 0; i < 3; ++i) {
    guests.push_back(std::make_unique<Client>(cipher_, loopbackHost(4)));
    texts.push_back(login(*guests.back(), 0, "").errorText);
  }
  EXPECT_EQ(texts, (std::vector<std::string>{"", "", std::string(kTextGuestsFromAddress)}));
  Client elsewhere(cipher_, loopbackHost(5));
  EXPECT_EQ(login(elsewhere, 0, "").errorText, "");
}

// The vice owner of the demo room (from another host) tries every way to shut its owner out:
// put out and barred, black-listed, and two address ranges that hold every address but his
// own. The owner stays, and enters again as he likes.
TEST_F(ServerUnderAttack, AViceOwnerCannotShutTheOwnerOutOfHisRoom) {
  Client ownerHall(cipher_), ownerWindow(cipher_);
  const proto::OwnUser owner = login(ownerHall, 10001, kPassword).self;
  ASSERT_TRUE(join(ownerWindow, enterRoom(ownerHall, owner).self));
  Client viceHall(cipher_, loopbackHost(2)), viceWindow(cipher_, loopbackHost(2));
  const proto::OwnUser vice = login(viceHall, 10002, kPassword).self;
  const proto::SelfInfo viceEntry = enterRoom(viceHall, vice).self;
  ASSERT_TRUE(join(viceWindow, viceEntry));
  const proto::RoomPrefix p{viceEntry.userId, 1001, viceEntry.sessionValue, 0, 0};

  viceWindow.send(config_.roomPorts[0], proto::build(proto::RoomKick{p, 2, 10001}));
  auto kick = viceWindow.expect(proto::cmdRoomKickAck);
  ASSERT_TRUE(kick);
  EXPECT_LT(proto::read<proto::RoomKickAck>(*kick)->result, 0);
  viceWindow.send(config_.roomPorts[0], proto::build(proto::RoomAddBlackUser{p, 10001}));
  auto black = viceWindow.expect(proto::cmdRoomAddBlackUserAck);
  ASSERT_TRUE(black);
  EXPECT_NE(proto::read<proto::RoomAddBlackUserAck>(*black)->result, 0);
  // 127.0.0.2 in host order is 0x7f000002: everything below it, and everything above.
  for (auto [first, last] : {std::pair<std::uint32_t, std::uint32_t>{0, 0x7f000001u}, {0x7f000003u, 0xffffffffu}}) {
    viceWindow.send(config_.roomPorts[0],
                    proto::build(proto::RoomEditBlackIP{p, proto::ModifyType::Add, 0, first, last}));
    auto range = viceWindow.expect(proto::cmdRoomEditBlackIPAck);
    ASSERT_TRUE(range);
    EXPECT_NE(proto::read<proto::RoomEditBlackIPAck>(*range)->result, 0) << first;
  }
  EXPECT_TRUE(ownerWindow.silentFor(proto::cmdRoomKicked));
  // He comes in again from his own machine as the room's owner.
  Client again(cipher_);
  const proto::HallEnterRoomAck entry = enterRoom(ownerHall, owner);
  EXPECT_EQ(entry.errorText, "");
  EXPECT_TRUE(join(again, entry.self));
}

// A user fetches a room entry, is black-listed, and joins with the entry he already holds.
TEST_F(ServerUnderAttack, AnEntryFetchedBeforeABarDoesNotLetTheBarredUserIn) {
  Client viceHall(cipher_), viceWindow(cipher_);
  const proto::OwnUser vice = login(viceHall, 10002, kPassword).self;
  const proto::SelfInfo viceEntry = enterRoom(viceHall, vice).self;
  ASSERT_TRUE(join(viceWindow, viceEntry));
  Client userHall(cipher_, loopbackHost(3)), userWindow(cipher_, loopbackHost(3));
  const proto::OwnUser user = login(userHall, 10007, kPassword).self;
  const proto::HallEnterRoomAck entry = enterRoom(userHall, user);
  ASSERT_EQ(entry.errorText, "");

  viceWindow.send(config_.roomPorts[0],
                  proto::build(proto::RoomAddBlackUser{{viceEntry.userId, 1001, viceEntry.sessionValue, 0, 0}, 10007}));
  auto black = viceWindow.expect(proto::cmdRoomAddBlackUserAck);
  ASSERT_TRUE(black);
  ASSERT_EQ(proto::read<proto::RoomAddBlackUserAck>(*black)->result, 0);

  userWindow.send(config_.roomPorts[0], proto::build(proto::RoomJoin{entry.self.userId, 1001, entry.self.sessionValue, 0, ""}));
  auto putOut = userWindow.expect(proto::cmdRoomKicked);
  ASSERT_TRUE(putOut);
  EXPECT_EQ(proto::read<proto::RoomKicked>(*putOut)->operatorId, -4);
  EXPECT_EQ(proto::read<proto::RoomKicked>(*putOut)->user, 10007u);
  EXPECT_TRUE(userWindow.silentFor(proto::cmdRoomJoinAck));
  EXPECT_TRUE(viceWindow.silentFor(proto::cmdRoomUserEntered));
  EXPECT_EQ(enterRoom(userHall, user).errorText, kTextBlackListed);
}

}  // namespace
}  // namespace server
