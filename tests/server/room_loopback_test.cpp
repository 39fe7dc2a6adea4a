// The room side of a running server on loopback, through the real transport: a second join
// of the same user puts the first window out, and the operator's commands over the control
// socket reach the rooms' members.

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <thread>

#include "config/keys.h"
#include "proto/room_admin_records.h"
#include "proto/room_session_records.h"
#include "server/store_admin.h"
#include "server/control_socket.h"
#include "server/server_loop.h"
#include "loopback_client.h"
#include "loopback_server.h"

namespace server {
namespace {

constexpr const char* kPassword = "room-pw";

class RoomLoopback : public LoopbackServerTest {
 protected:
  void SetUp() override {
    scratch("rc_room_");
    config_.controlSocket = dir_ / "roomserver.control";
    {
      Store store(config_.database.string());
      initDemo(store, 1000, std::string(kPassword), std::string("door"));
    }
    // The store is opened inside its own block, so it is closed again before the server loop
    // starts on the same database.
    startLoop();
  }

  proto::OwnUser login(Client& hall, std::int32_t userId) {
    // The digest comes from the same password that initDemo wrote for the demo users, so the login
    // is accepted.
    hall.send(config_.hallPort, proto::build(proto::HallLogin{1, userId, clientDigest(kPassword), ""}));
    auto ack = hall.expect(proto::cmdHallLoginAck);
    EXPECT_TRUE(ack);
    // A missing ack yields an empty OwnUser, so the test goes on and fails through EXPECT rather
    // than by dereferencing nothing.
    return ack ? proto::read<proto::HallLoginAck>(*ack)->self : proto::OwnUser{};
  }
  // The hall window enters room 1001; the room window joins it and sees the answer.
  proto::SelfInfo enterAndJoin(Client& hall, const proto::OwnUser& self, Client& window) {
    // The hall's enter request and the window's join both go to the first room port.
    const std::uint16_t port = config_.roomPorts[0];
    hall.send(port, proto::build(proto::HallEnterRoom{self.userId, 1001, self.sessionKey, 2,
                                                      self.password, "", 0, 0, kLoopback, port}));
    auto enter = hall.expect(proto::cmdHallEnterRoomAck);
    EXPECT_TRUE(enter);
    if (!enter) return {};
    proto::SelfInfo own = proto::read<proto::HallEnterRoomAck>(*enter)->self;
    // The window joins with the session value from the enter ack, not with the hall's session key.
    window.send(port, proto::build(proto::RoomJoin{own.userId, 1001, own.sessionValue, 0, ""}));
    EXPECT_TRUE(window.expect(proto::cmdRoomJoinAck));
    return own;
  }

};

TEST_F(RoomLoopback, SecondJoinOfTheSameUserPutsTheFirstWindowOut) {
  Client hallA(cipher_), first(cipher_), second(cipher_);
  Client hallB(cipher_), other(cipher_);
  proto::OwnUser a = login(hallA, 10002);
  proto::OwnUser b = login(hallB, 10003);
  enterAndJoin(hallA, a, first);
  enterAndJoin(hallB, b, other);
  ASSERT_TRUE(first.expect(proto::cmdRoomUserEntered));
  // Whatever `other` received up to here is set aside, so the expects below see only what the
  // second join causes.
  other.drop();

  enterAndJoin(hallA, a, second);
  auto putOut = first.expect(proto::cmdRoomKickAck);
  ASSERT_TRUE(putOut);
  auto ack = proto::read<proto::RoomKickAck>(*putOut);
  EXPECT_EQ(ack->reason, 10);
  EXPECT_EQ(ack->user, 10002u);
  // B sees the old presence leave before the new one enters, and the expects read them in that
  // order.
  auto left = other.expect(proto::cmdRoomUserLeft);
  auto entered = other.expect(proto::cmdRoomUserEntered);
  ASSERT_TRUE(left && entered);
  EXPECT_EQ(proto::read<proto::RoomUserLeft>(*left)->userId, 10002u);
  EXPECT_EQ(proto::read<proto::RoomUserEntered>(*entered)->user.userId, 10002u);
  EXPECT_TRUE(second.silentFor(proto::cmdRoomKickAck));
  // Two members remain: A through the second window, and B.
  EXPECT_EQ(loop_->dispatcher().roomMemberCount(1001), 2u);
}

TEST_F(RoomLoopback, OperatorCommandsReachTheMembers) {
  Client hall(cipher_), window(cipher_);
  proto::OwnUser self = login(hall, 10002);
  enterAndJoin(hall, self, window);

  // The count in the answer is the number of room members the notice reached; here that is the
  // single joined window.
  std::string answer = sendControlCommand(config_.controlSocket, "restart-notice 系统升级");
  EXPECT_EQ(answer, "ok: restart notice sent to 1 members");
  auto notice = window.expect(proto::cmdRoomRestartNotice);
  ASSERT_TRUE(notice);
  EXPECT_EQ(proto::read<proto::RoomRestartNotice>(*notice)->reason, "系统升级");

  {
    // The operator's edit, from another connection to the database as the command line makes it.
    Store operatorStore(config_.database.string());
    // This is a separate Store on the same file, so the server learns of the edit only through the
    // room-changed command below.
    Room room = *operatorStore.room(1001);
    room.info.welcome = "今晚有活动";
    room.info.password = "hidden";
    operatorStore.putRoom(room);
  }
  EXPECT_EQ(sendControlCommand(config_.controlSocket, "room-changed 1001"),
            "ok: room 1001 sent to 1 members");
  auto changed = window.expect(proto::cmdRoomInfoChanged);
  ASSERT_TRUE(changed);
  auto record = proto::read<proto::RoomInfoChanged>(*changed);
  EXPECT_EQ(record->room.welcome, "今晚有活动");
  // The stored password is "hidden", but the record sent to members carries an empty password.
  EXPECT_EQ(record->room.password, "");
  // A room id that is not in the database is answered with an error text.
  EXPECT_EQ(sendControlCommand(config_.controlSocket, "room-changed 4242"),
            "error: no room 4242 in the database");
}

}  // namespace
}  // namespace server
