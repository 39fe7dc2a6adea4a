// The list of open rooms: each room on its own endpoint; a room put out by the server is
// destroyed after the step that ended it and gets nothing more, while the others go on.

#include "session/room_list.h"

#include <gtest/gtest.h>

#include "config/keys.h"
#include "net/packet_cipher.h"
#include "proto/record.h"
#include "room_fixture.h"

namespace {


proto::Bytes kickAck(std::uint8_t reason) {
  proto::RecordWriter w(25, proto::cmdRoomKickAck);
  w.putU8(20, reason).putU32(21, session_test::kOwnId);
  return w.take();
}

struct RoomListTest : ::testing::Test {
  session::RoomDriver& open(std::uint32_t roomId, std::uint16_t line) {
    auto driver = std::make_unique<session::RoomDriver>(cipher, clock, views[roomId]);
    session::RoomDriver& room = *driver;
    EXPECT_TRUE(rooms.add(roomId, std::move(driver)));
    proto::RoomInfo info = session_test::demoRoom(line);
    info.roomId = roomId;
    room.enter(session_test::demoSelf(), info);
    return room;
  }
  // A message as the room server's receive path would queue it.
  void arrive(session::RoomDriver& room, const proto::Bytes& message) {
    const auto sealed = cipher.encrypt(message);
    ASSERT_TRUE(room.channel().acceptOnRecvThread(room.session().serverIp(),
                                                  room.session().serverPort(), sealed.data(),
                                                  sealed.size()));
  }

  net::PacketCipher cipher{config::Keys{}.packetKey};
  base::FakeClock clock;
  std::map<std::uint32_t, session_test::RecordingView> views;
  session::RoomList rooms;
};

TEST_F(RoomListTest, ARoomPutOutIsDestroyedAndTheOthersGoOn) {
  session::RoomDriver& first = open(1001, 1);
  session::RoomDriver& second = open(1002, 2);
  EXPECT_NE(first.channel().boundPort(), second.channel().boundPort());
  EXPECT_FALSE(rooms.add(1002, std::make_unique<session::RoomDriver>(cipher, clock, views[9])));

  arrive(first, kickAck(10));
  clock.advance(30);
  rooms.stepAll();
  EXPECT_EQ(views[1001].exits, std::vector<std::string>{"你已在其它地方登录此房间"});
  EXPECT_EQ(rooms.ids(), std::vector<std::uint32_t>{1002});
  EXPECT_EQ(rooms.find(1001), nullptr);

  // Castle notices reach the rooms still open.
  session::CastleNotice notice;
  notice.kind = 3;
  rooms.castleNotice(notice);
  EXPECT_TRUE(views[1001].castle.empty());
  EXPECT_EQ(views[1002].castle.size(), 1u);

  // Closing the last one empties the list; the room the user closed exits with no text.
  rooms.closeAll();
  EXPECT_EQ(rooms.size(), 0u);
  EXPECT_EQ(views[1002].exits, std::vector<std::string>{""});
}

}  // namespace
