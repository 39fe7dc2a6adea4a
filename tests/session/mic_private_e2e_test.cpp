// Private mics through the reference server with headless clients: a confirm-first mic is
// watched only after its owner says yes, a friends-only mic after the friendship is asked and
// answered, a paid mic charges the viewer's coins once and refuses when they are short, and a
// manager who takes a private mic away closes it for its owner and its viewers alike.

#include "mic_clients.h"
#include "server/store.h"

namespace session::test {
namespace {

constexpr std::uint32_t kRoom = 1001;

class MicPrivateE2e : public MicClients {
 protected:
  void SetUp() override { startServer(); }
  // The mic kind `c`'s room shows for `userId`; -1 while he is not listed.
  static int kindSeen(MicClient& c, std::uint32_t userId) {
    RoomDriver* room = c.rooms.find(kRoom);
    const proto::RoomUser* user = room && room->session().users() ? room->session().users()->store().listedUser(userId)
                                                                 : nullptr;
    return user ? user->micKind : -1;
  }
  std::int32_t coinsOf(std::int32_t userId) {
    server::Store store((dir / "server" / "demo.db").string());
    return store.account(userId)->coins;
  }
};

TEST_F(MicPrivateE2e, AConfirmFirstMicIsWatchedOnlyAfterTheOwnerAccepts) {
  // The room's vice owner (10002) may take a confirm-first mic.
  const auto in = loginAndEnter(kRoom, {10002, 10003});
  const Member& owner = in[0];
  const Member& viewer = in[1];
  ASSERT_TRUE(owner.desk && viewer.desk);

  owner.desk->requestMic(4);
  ASSERT_TRUE(runUntil([&] { return owner.desk->ownKind() == 4; }));
  ASSERT_TRUE(runUntil([&] { return kindSeen(*viewer.client, 10002) == 4; }));

  viewer.desk->connectPrivateMic(10002, clock.now());
  ASSERT_TRUE(runUntil([&] { return owner.view->watchQuestions == std::vector<std::uint32_t>{10003}; }));
  EXPECT_TRUE(viewer.view->privatePanels.empty()) << "nothing may open before the owner answers";

  owner.desk->answerWatchRequest(10003, true);
  ASSERT_TRUE(runUntil([&] { return viewer.view->privatePanels.contains(10002); }));
  EXPECT_TRUE(viewer.view->saw("用户演示2(10002)同意你的单连视频请求"));
  EXPECT_TRUE(viewer.view->saw("单连视频成功！"));
  const std::string play = viewer.view->privatePanels[10002];
  EXPECT_EQ(play.rfind(owner.desk->ownStream() + "?ticket=", 0), 0u) << play;
  ASSERT_TRUE(runUntil([&] { return !owner.desk->allowedViewers().empty(); }));
  EXPECT_EQ(owner.desk->allowedViewers()[0].userId, 10003u);
}

TEST_F(MicPrivateE2e, AFriendsMicOpensAfterTheFriendshipIsAnswered) {
  const auto in = loginAndEnter(kRoom, {10007, 10008});
  const Member& owner = in[0];
  const Member& viewer = in[1];
  ASSERT_TRUE(owner.desk && viewer.desk);
  owner.desk->requestMic(3);
  ASSERT_TRUE(runUntil([&] { return kindSeen(*viewer.client, 10007) == 3; }));

  viewer.desk->connectPrivateMic(10007, clock.now());
  ASSERT_TRUE(runUntil([&] { return viewer.view->saw("请求对方好友私麦操作失败，请确认自己是否是对方好友"); }));

  owner.desk->requestFriend(10008);
  ASSERT_TRUE(runUntil([&] { return viewer.view->friendQuestions == std::vector<std::uint32_t>{10007}; }));
  viewer.desk->answerFriend(10007, true);
  ASSERT_TRUE(runUntil([&] { return owner.view->saw("演示8(10008)已同意您连接其好友!"); }));
  EXPECT_TRUE(owner.desk->friends().contains(10008));
  EXPECT_TRUE(viewer.desk->friends().contains(10007));

  viewer.desk->connectPrivateMic(10007, clock.now());
  ASSERT_TRUE(runUntil([&] { return viewer.view->privatePanels.contains(10007); }));
}

TEST_F(MicPrivateE2e, APaidMicChargesOnceAndRefusesWhenCoinsAreShort) {
  const auto in = loginAndEnter(kRoom, {10002, 10007, 10008});
  const Member& owner = in[0];
  const Member& rich = in[1];
  const Member& poor = in[2];
  ASSERT_TRUE(owner.desk && rich.desk && poor.desk);
  {
    server::Store store((dir / "server" / "demo.db").string());
    ASSERT_TRUE(store.setBalance(10008, 29, 0));
  }
  owner.desk->requestMic(5, 4, 3);  // three cakes of 10 coins
  ASSERT_TRUE(runUntil([&] { return owner.desk->ownKind() == 5; }));
  ASSERT_TRUE(runUntil([&] { return kindSeen(*rich.client, 10002) == 5 && kindSeen(*poor.client, 10002) == 5; }));
  const std::int32_t before = coinsOf(10007);

  rich.desk->connectPrivateMic(10002, clock.now());
  ASSERT_TRUE(runUntil([&] { return !rich.view->paidOffers.empty(); }));
  EXPECT_EQ(rich.view->paidOffers[0], std::make_tuple(10002u, 4, 3));
  rich.desk->buyPaidMic(10002, 4, 3);
  ASSERT_TRUE(runUntil([&] { return rich.view->privatePanels.contains(10002); }));
  EXPECT_EQ(rich.view->coins, std::vector<std::int32_t>{before - 30});
  // Buying again costs nothing more.
  rich.desk->buyPaidMic(10002, 4, 3);
  ASSERT_TRUE(runUntil([&] { return rich.view->coins.size() == 2; }));
  EXPECT_EQ(rich.view->coins[1], before - 30);
  EXPECT_EQ(coinsOf(10007), before - 30);

  poor.desk->buyPaidMic(10002, 4, 3);
  ASSERT_TRUE(runUntil([&] { return poor.view->saw("余额不够，发送收费麦礼品失败，连接收费麦失败！"); }));
  EXPECT_TRUE(poor.view->privatePanels.empty());
  EXPECT_EQ(coinsOf(10008), 29);

  // The owner leaves the paid mic: the paid viewing ends with it, and is not put down to coins.
  owner.desk->requestMic(0);
  ASSERT_TRUE(runUntil([&] { return !rich.view->privatePanels.contains(10002); }));
  EXPECT_EQ(kindSeen(*rich.client, 10002), 0);
  EXPECT_FALSE(rich.view->saw("用户因虚拟币不够而无法继续观看演示2(10002)的收费私麦"));
}

TEST_F(MicPrivateE2e, AManagerTakesAPrivateMicAwayAndEveryClientSaysSoInItsOwnWords) {
  const auto in = loginAndEnter(kRoom, {10003, 10007, 10008});
  const Member& manager = in[0];
  const Member& owner = in[1];
  const Member& viewer = in[2];
  ASSERT_TRUE(manager.desk && owner.desk && viewer.desk);
  owner.desk->requestMic(2);
  ASSERT_TRUE(runUntil([&] { return kindSeen(*viewer.client, 10007) == 2 && kindSeen(*manager.client, 10007) == 2; }));
  viewer.desk->connectPrivateMic(10007, clock.now());
  ASSERT_TRUE(runUntil([&] { return viewer.view->privatePanels.contains(10007); }));

  manager.desk->holdMic(10007, true);
  ASSERT_TRUE(runUntil([&] { return owner.desk->ownKind() == 0 && !viewer.view->privatePanels.contains(10007); }));
  EXPECT_TRUE(owner.view->saw("你被 演示3(10003) 抱下私麦!"));
  EXPECT_FALSE(owner.desk->publishing());
  ASSERT_TRUE(runUntil([&] { return manager.view->saw("用户 演示7(10007) 被你抱下私麦!"); }));
  EXPECT_TRUE(viewer.view->saw("用户 演示7(10007) 被用户 演示3(10003) 抱下私麦!"));
  EXPECT_EQ(kindSeen(*viewer.client, 10007), 0);
  EXPECT_EQ(kindSeen(*manager.client, 10007), 0);
}

}  // namespace
}  // namespace session::test
