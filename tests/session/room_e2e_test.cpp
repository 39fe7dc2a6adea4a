// Room sessions against the reference server on loopback: two users log in to the hall,
// enter room 1001 with their own room endpoints, see each other arrive, keep the room alive
// and leave; a second room can be open at the same time.

#include "room_clients.h"

namespace session::test {
namespace {

struct RoomE2e : RoomClients {
  void SetUp() override { startServer(); }
  HeadlessUser& login(std::int32_t userId) {
    HeadlessUser& c = RoomClients::login(userId);
    EXPECT_TRUE(c.hallView.messages.empty());
    return c;
  }
  RoomDriver* enter(HeadlessUser& c, std::uint32_t roomId) { return openRoom(c, roomId); }
};

TEST_F(RoomE2e, JoinSeeOthersKeepAliveAndLeave) {
  HeadlessUser& a = login(10001);
  RoomDriver* roomA = enter(a, 1001);
  ASSERT_NE(roomA, nullptr);
  ASSERT_TRUE(runUntil([&] { return roomA->session().state() == RoomState::Joined; }));
  EXPECT_EQ(roomA->session().serverPort(), 20011);
  ASSERT_TRUE(runUntil([&] { return roomA->session().users()->store().listedUser(10001); }));
  EXPECT_FALSE(roomA->session().mediaServers().empty());

  HeadlessUser& b = login(10002);
  RoomDriver* roomB = enter(b, 1001);
  ASSERT_NE(roomB, nullptr);
  ASSERT_TRUE(runUntil([&] { return roomB->session().users()->store().count() == 2; }));
  EXPECT_NE(roomB->session().users()->store().listedUser(10001), nullptr);
  ASSERT_TRUE(runUntil([&] { return roomA->session().users()->store().listedUser(10002); }));

  // The keep-alive goes out after 1001 ticks and is answered.
  for (int i = 0; i < 1001; ++i) {
    clock.clock.advance(30);
    stepAll();
  }
  ASSERT_TRUE(runUntil([&] { return roomA->session().keepAliveAnswers() > 0; }));
  EXPECT_TRUE(a.roomViews[1001].exits.empty());

  // B leaves: A sees him go; B's room is gone from his list.
  b.rooms.close(1001);
  EXPECT_EQ(b.rooms.size(), 0u);
  EXPECT_EQ(b.roomViews[1001].exits, std::vector<std::string>{""});
  ASSERT_TRUE(runUntil([&] { return !a.roomViews[1001].left.empty(); }));
  EXPECT_EQ(a.roomViews[1001].left, std::vector<std::uint32_t>{10002});
  EXPECT_EQ(roomA->session().users()->store().listedUser(10002), nullptr);
}

TEST_F(RoomE2e, TwoRoomsOpenAtOnce) {
  HeadlessUser& a = login(10001);
  RoomDriver* first = enter(a, 1001);
  RoomDriver* second = enter(a, 1002);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  ASSERT_TRUE(runUntil([&] {
    return first->session().state() == RoomState::Joined &&
           second->session().state() == RoomState::Joined;
  }));
  EXPECT_EQ(a.rooms.ids(), (std::vector<std::uint32_t>{1001, 1002}));
  EXPECT_NE(first->channel().boundPort(), second->channel().boundPort());
  a.rooms.close(1001);
  EXPECT_EQ(a.rooms.ids(), std::vector<std::uint32_t>{1002});
  ASSERT_TRUE(runUntil([&] { return second->session().users()->store().count() == 1; }));
}

}  // namespace
}  // namespace session::test
