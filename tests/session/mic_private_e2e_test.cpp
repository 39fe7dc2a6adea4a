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
  MicClient& owner = login(10002);  // the room's vice owner may take a confirm-first mic
  MicClient& viewer = login(10003);
  MicDesk* ownerDesk = enter(owner, kRoom);
  MicDesk* viewerDesk = enter(viewer, kRoom);
  ASSERT_TRUE(ownerDesk && viewerDesk);
  RecordingMicView& ownerView = *owner.micViews[kRoom];
  RecordingMicView& viewerView = *viewer.micViews[kRoom];

  ownerDesk->requestMic(4);
  ASSERT_TRUE(runUntil([&] { return ownerDesk->ownKind() == 4; }));
  ASSERT_TRUE(runUntil([&] { return kindSeen(viewer, 10002) == 4; }));

  viewerDesk->connectPrivateMic(10002, clock.now());
  ASSERT_TRUE(runUntil([&] { return ownerView.watchQuestions == std::vector<std::uint32_t>{10003}; }));
  EXPECT_TRUE(viewerView.privatePanels.empty()) << "nothing may open before the owner answers";

  ownerDesk->answerWatchRequest(10003, true);
  ASSERT_TRUE(runUntil([&] { return viewerView.privatePanels.contains(10002); }));
  EXPECT_TRUE(viewerView.saw("用户演示2(10002)同意你的单连视频请求"));
  EXPECT_TRUE(viewerView.saw("单连视频成功！"));
  const std::string play = viewerView.privatePanels[10002];
  EXPECT_EQ(play.rfind(ownerDesk->ownStream() + "?ticket=", 0), 0u) << play;
  ASSERT_TRUE(runUntil([&] { return !ownerDesk->allowedViewers().empty(); }));
  EXPECT_EQ(ownerDesk->allowedViewers()[0].userId, 10003u);
}

TEST_F(MicPrivateE2e, AFriendsMicOpensAfterTheFriendshipIsAnswered) {
  MicClient& owner = login(10007);
  MicClient& viewer = login(10008);
  MicDesk* ownerDesk = enter(owner, kRoom);
  MicDesk* viewerDesk = enter(viewer, kRoom);
  ASSERT_TRUE(ownerDesk && viewerDesk);
  RecordingMicView& ownerView = *owner.micViews[kRoom];
  RecordingMicView& viewerView = *viewer.micViews[kRoom];
  ownerDesk->requestMic(3);
  ASSERT_TRUE(runUntil([&] { return kindSeen(viewer, 10007) == 3; }));

  viewerDesk->connectPrivateMic(10007, clock.now());
  ASSERT_TRUE(runUntil([&] { return viewerView.saw("请求对方好友私麦操作失败，请确认自己是否是对方好友"); }));

  ownerDesk->requestFriend(10008);
  ASSERT_TRUE(runUntil([&] { return viewerView.friendQuestions == std::vector<std::uint32_t>{10007}; }));
  viewerDesk->answerFriend(10007, true);
  ASSERT_TRUE(runUntil([&] { return ownerView.saw("演示8(10008)已同意您连接其好友!"); }));
  EXPECT_TRUE(ownerDesk->friends().contains(10008));
  EXPECT_TRUE(viewerDesk->friends().contains(10007));

  viewerDesk->connectPrivateMic(10007, clock.now());
  ASSERT_TRUE(runUntil([&] { return viewerView.privatePanels.contains(10007); }));
}

TEST_F(MicPrivateE2e, APaidMicChargesOnceAndRefusesWhenCoinsAreShort) {
  MicClient& owner = login(10002);
  MicClient& rich = login(10007);
  MicClient& poor = login(10008);
  MicDesk* ownerDesk = enter(owner, kRoom);
  MicDesk* richDesk = enter(rich, kRoom);
  MicDesk* poorDesk = enter(poor, kRoom);
  ASSERT_TRUE(ownerDesk && richDesk && poorDesk);
  {
    server::Store store((dir / "server" / "demo.db").string());
    ASSERT_TRUE(store.setBalance(10008, 29, 0));
  }
  ownerDesk->requestMic(5, 4, 3);  // three cakes of 10 coins
  ASSERT_TRUE(runUntil([&] { return ownerDesk->ownKind() == 5; }));
  ASSERT_TRUE(runUntil([&] { return kindSeen(rich, 10002) == 5 && kindSeen(poor, 10002) == 5; }));
  const std::int32_t before = coinsOf(10007);

  RecordingMicView& richView = *rich.micViews[kRoom];
  richDesk->connectPrivateMic(10002, clock.now());
  ASSERT_TRUE(runUntil([&] { return !richView.paidOffers.empty(); }));
  EXPECT_EQ(richView.paidOffers[0], std::make_tuple(10002u, 4, 3));
  richDesk->buyPaidMic(10002, 4, 3);
  ASSERT_TRUE(runUntil([&] { return richView.privatePanels.contains(10002); }));
  EXPECT_EQ(richView.coins, std::vector<std::int32_t>{before - 30});
  // Buying again costs nothing more.
  richDesk->buyPaidMic(10002, 4, 3);
  ASSERT_TRUE(runUntil([&] { return richView.coins.size() == 2; }));
  EXPECT_EQ(richView.coins[1], before - 30);
  EXPECT_EQ(coinsOf(10007), before - 30);

  RecordingMicView& poorView = *poor.micViews[kRoom];
  poorDesk->buyPaidMic(10002, 4, 3);
  ASSERT_TRUE(runUntil([&] { return poorView.saw("余额不够，发送收费麦礼品失败，连接收费麦失败！"); }));
  EXPECT_TRUE(poorView.privatePanels.empty());
  EXPECT_EQ(coinsOf(10008), 29);

  // The owner leaves the paid mic: the paid viewing ends with it, and is not put down to coins.
  ownerDesk->requestMic(0);
  ASSERT_TRUE(runUntil([&] { return !richView.privatePanels.contains(10002); }));
  EXPECT_EQ(kindSeen(rich, 10002), 0);
  EXPECT_FALSE(richView.saw("用户因虚拟币不够而无法继续观看演示2(10002)的收费私麦"));
}

TEST_F(MicPrivateE2e, AManagerTakesAPrivateMicAwayAndEveryClientSaysSoInItsOwnWords) {
  MicClient& manager = login(10003);
  MicClient& owner = login(10007);
  MicClient& viewer = login(10008);
  MicDesk* managerDesk = enter(manager, kRoom);
  MicDesk* ownerDesk = enter(owner, kRoom);
  MicDesk* viewerDesk = enter(viewer, kRoom);
  ASSERT_TRUE(managerDesk && ownerDesk && viewerDesk);
  RecordingMicView& managerView = *manager.micViews[kRoom];
  RecordingMicView& ownerView = *owner.micViews[kRoom];
  RecordingMicView& viewerView = *viewer.micViews[kRoom];
  ownerDesk->requestMic(2);
  ASSERT_TRUE(runUntil([&] { return kindSeen(viewer, 10007) == 2 && kindSeen(manager, 10007) == 2; }));
  viewerDesk->connectPrivateMic(10007, clock.now());
  ASSERT_TRUE(runUntil([&] { return viewerView.privatePanels.contains(10007); }));

  managerDesk->holdMic(10007, true);
  ASSERT_TRUE(runUntil([&] { return ownerDesk->ownKind() == 0 && !viewerView.privatePanels.contains(10007); }));
  EXPECT_TRUE(ownerView.saw("你被 演示3(10003) 抱下私麦!"));
  EXPECT_FALSE(ownerDesk->publishing());
  ASSERT_TRUE(runUntil([&] { return managerView.saw("用户 演示7(10007) 被你抱下私麦!"); }));
  EXPECT_TRUE(viewerView.saw("用户 演示7(10007) 被用户 演示3(10003) 抱下私麦!"));
  EXPECT_EQ(kindSeen(viewer, 10007), 0);
  EXPECT_EQ(kindSeen(manager, 10007), 0);
}

}  // namespace
}  // namespace session::test
