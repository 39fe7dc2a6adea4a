// A room on its real message channel: the session driver drains the queue within the room's
// dispatch budget, in arrival order, and the session's timers run on every step.

#include "session/room/room_driver.h"

#include <gtest/gtest.h>

#include "config/keys.h"
#include "net/packet_cipher.h"
#include "proto/record.h"
#include "room_fixture.h"

namespace {

using session_test::kRoomId;

// Each message names a distinct server, so the view's list of notices doubles as an arrival-order
// log. Because CostClock advances as it is read, how many messages fit in one step depends on how
// often the drain reads the clock.
TEST(RoomDriver, DrainsABurstInOrderWithinTheBudgetOfEachStep) {
  const net::PacketCipher cipher{config::Keys{}.packetKey};
  session_test::CostClock clock(20);  // 20 reads cost 1 ms
  session_test::RecordingView view;
  session::RoomDriver room(cipher, clock, view);
  room.enter(session_test::demoSelf(), session_test::demoRoom());
  // The later check that more than one step was needed relies on the burst outlasting a single
  // step's budget.
  constexpr int kBurst = 2000;
  for (int i = 0; i < kBurst; ++i) {
    const auto sealed =
        cipher.encrypt(proto::build(proto::RoomMediaServers{kRoomId, "s" + std::to_string(i)}));
    // Each message must come from the room server's address and port. The assertion stops the test
    // if the channel refuses one, because the order check below indexes all kBurst notices.
    ASSERT_TRUE(room.channel().acceptOnRecvThread(room.session().serverIp(),
                                                  room.session().serverPort(), sealed.data(),
                                                  sealed.size()));
  }
  std::vector<std::size_t> perStep;
  // The cap of 100 steps ends the loop if steps stop taking messages; hitting it leaves messages
  // queued and fails the check below.
  while (room.channel().queued() > 0 && perStep.size() < 100) {
    const std::size_t before = view.mediaServers.size();
    // Each step starts 30 ms later, and on top of that the clock gains a millisecond for every 20
    // reads made during the step.
    clock.advance(30);
    room.step();
    perStep.push_back(view.mediaServers.size() - before);
  }
  EXPECT_EQ(room.channel().queued(), 0u);
  ASSERT_EQ(view.mediaServers.size(), static_cast<std::size_t>(kBurst));
  for (int i = 0; i < kBurst; ++i) {
    // Index i must hold "s"+i, so arrival order has to survive across step boundaries.
    ASSERT_EQ(view.mediaServers[i], std::vector<std::string>{"s" + std::to_string(i)});
  }
  // The budget stopped the steps (no single step took the burst) and every step took some.
  EXPECT_GT(perStep.size(), 1u);
  for (std::size_t n : perStep) EXPECT_GE(n, 1u);
  EXPECT_TRUE(view.exits.empty());
}

// A put-out answer queued ahead of another message ends the room within the same step, and the
// message behind it is taken off the queue without being dispatched.
TEST(RoomDriver, AnEndedRoomIsShutAndTakesNothingMore) {
  const net::PacketCipher cipher{config::Keys{}.packetKey};
  base::FakeClock clock;
  session_test::RecordingView view;
  session::RoomDriver room(cipher, clock, view);
  room.enter(session_test::demoSelf(), session_test::demoRoom());
  const auto arrive = [&](const proto::Bytes& message) {
    const auto sealed = cipher.encrypt(message);
    return room.channel().acceptOnRecvThread(room.session().serverIp(),
                                             room.session().serverPort(), sealed.data(),
                                             sealed.size());
  };
  // This answer names the own user and ends the room with the exit line checked below.
  ASSERT_TRUE(arrive(proto::build(proto::RoomKickAck{0, kRoomId, 0, 10, session_test::kOwnId})));
  ASSERT_TRUE(arrive(proto::build(proto::RoomMediaServers{kRoomId, "after"})));
  clock.advance(30);
  room.step();
  EXPECT_TRUE(room.ended());
  EXPECT_EQ(view.exits, std::vector<std::string>{"你已在其它地方登录此房间"});
  EXPECT_TRUE(view.mediaServers.empty());
  EXPECT_EQ(room.channel().queued(), 0u);
  // The result is not asserted because the ended room may refuse the message; either way nothing
  // may reach the view and no second exit may follow.
  arrive(proto::build(proto::RoomMediaServers{kRoomId, "later"}));
  clock.advance(30);
  room.step();
  EXPECT_TRUE(view.mediaServers.empty());
  EXPECT_EQ(view.exits.size(), 1u);
}

}  // namespace
