// Gifts end to end: RoomServer as a process, headless users with their own room drivers, the
// gift records each client receives and the balances the server's database holds. Every
// wait is for a record to arrive, never for a stretch of time.

#include <memory>
#include <set>

#include "base/ole_date.h"
#include "proto/room_gift_records.h"
#include "room_clients.h"
#include "server/store.h"

namespace session::test {
namespace {

constexpr std::uint32_t kCake = 4;     // 10 coins
constexpr std::uint32_t kCar = 10;     // 1000 coins
constexpr std::uint32_t kRose = 1;     // 1 coin
constexpr std::uint32_t kStar = 15;    // 1 coin, lucky
constexpr std::uint32_t kFire = 20;    // 200 coins, fireworks for everybody
constexpr std::uint32_t kPigSeal = 1;  // 10 coins
constexpr std::int32_t kStartCoins = 5005;

// What one client's gift hook heard.
struct GiftRecorder : RoomGiftHooks {
  std::vector<proto::RoomSendGiftAck> acks;
  std::vector<proto::RoomGift> gifts;
  std::vector<proto::RoomHorn> horns;
  std::vector<proto::RoomSendHornAck> hornAcks;
  std::vector<proto::RoomLuckGift> fireworks;
  std::vector<proto::RoomGiftValue> luckyWins;
  std::vector<proto::RoomSealAdded> sealsAdded;
  std::vector<proto::RoomSealRemoved> sealsRemoved;
  void onRoomSendGiftAck(const proto::RoomSendGiftAck& m) override { acks.push_back(m); }
  void onRoomGift(const proto::RoomGift& m) override { gifts.push_back(m); }
  void onRoomHorn(const proto::RoomHorn& m) override { horns.push_back(m); }
  void onRoomSendHornAck(const proto::RoomSendHornAck& m) override { hornAcks.push_back(m); }
  void onRoomLuckGift(const proto::RoomLuckGift& m) override { fireworks.push_back(m); }
  void onRoomGiftValue(const proto::RoomGiftValue& m) override { luckyWins.push_back(m); }
  void onRoomSealAdded(const proto::RoomSealAdded& m) override { sealsAdded.push_back(m); }
  void onRoomSealRemoved(const proto::RoomSealRemoved& m) override { sealsRemoved.push_back(m); }
};

struct GiftE2e : RoomClients {
  void SetUp() override {
    // Half the room shares a fireworks gift; every lucky gift wins ten times its price; a
    // sender's next gift needs no pause (the pause has its own test); more than twenty users
    // log in from one address.
    startServer("[Gifts]\nSeed=7\nFireworksPercent=50\nLuckyOdds=10:1000000\nMinIntervalMs=0\n"
                "[Limits]\nLoginPerAddress=100/1000\n",
                {"--users", "40", "--coins", std::to_string(kStartCoins)});
  }
  // `userId` logged in and joined to `roomId`, his gift records going to recorders[userId].
  RoomDriver* joined(std::int32_t userId, std::uint32_t roomId) {
    HeadlessUser& user = login(userId);
    RoomDriver* room = openRoom(user, roomId, RoomHooks{nullptr, &recorders[userId], nullptr, nullptr});
    if (!room || !runUntil([&] { return room->session().state() == RoomState::Joined; })) return nullptr;
    return room;
  }
  template <typename Record>
  static void send(RoomDriver* room, const Record& m) {
    room->channel().send(room->session().serverIp(), room->session().serverPort(), proto::build(m));
  }
  static void sendGift(RoomDriver* from, std::uint32_t to, std::uint32_t gift, std::uint32_t count) {
    send(from, proto::RoomSendGift{from->session().prefix(), to, gift, count, 0, false, ""});
  }
  // The server's own database, read beside the running server.
  server::Store& db() {
    if (!db_) db_ = std::make_unique<server::Store>((dir / "server" / "demo.db").string());
    return *db_;
  }
  std::int32_t coins(std::int32_t id) { return db().account(id)->coins; }
  std::int32_t points(std::int32_t id) { return db().account(id)->points; }
  void TearDown() override {
    db_.reset();
    RoomClients::TearDown();
  }

  std::map<std::int32_t, GiftRecorder> recorders;

 private:
  std::unique_ptr<server::Store> db_;
};

TEST_F(GiftE2e, AGiftMovesExactlyItsPriceAndBothClientsSeeTheirBalances) {
  RoomDriver* alice = joined(10007, 1001);
  RoomDriver* bob = joined(10008, 1001);
  ASSERT_NE(alice, nullptr);
  ASSERT_NE(bob, nullptr);
  const std::int64_t total = db().moneyTotal();
  sendGift(alice, 10008, kCake, 3);
  ASSERT_TRUE(runUntil([&] { return !recorders[10007].acks.empty() && !recorders[10008].gifts.empty(); }));
  EXPECT_EQ(recorders[10007].acks[0].result, 0);
  EXPECT_EQ(recorders[10007].acks[0].sentCount, 3);
  ASSERT_TRUE(runUntil([&] { return !recorders[10007].gifts.empty(); }));
  const proto::RoomGift& seenBySender = recorders[10007].gifts[0];
  const proto::RoomGift& seenByReceiver = recorders[10008].gifts[0];
  EXPECT_EQ(seenBySender.senderCoins, kStartCoins - 30);
  EXPECT_EQ(seenByReceiver.receiverPoints, 30);
  EXPECT_EQ(seenByReceiver.senderCoins, 0);  // the sender's balance is his own business
  EXPECT_EQ(coins(10007), kStartCoins - 30);
  EXPECT_EQ(points(10008), 30);
  EXPECT_EQ(coins(10008), kStartCoins);
  EXPECT_EQ(db().moneyTotal(), total);
}

TEST_F(GiftE2e, TwentyConcurrentSendersNeverGoBelowZeroAndTheSumIsKept) {
  constexpr std::int32_t kFirstSender = 10011;
  constexpr std::int32_t kSenders = 20;
  constexpr std::int32_t kReceiver = 10040;
  RoomDriver* receiver = joined(kReceiver, 1001);
  ASSERT_NE(receiver, nullptr);
  std::vector<RoomDriver*> senders;
  for (std::int32_t id = kFirstSender; id < kFirstSender + kSenders; ++id) {
    senders.push_back(joined(id, 1001));
    ASSERT_NE(senders.back(), nullptr) << id;
  }
  const std::int64_t total = db().moneyTotal();
  // All at once, each asks for more than its balance holds: 6 cars of 1000 coins.
  for (RoomDriver* s : senders) sendGift(s, kReceiver, kCar, 6);
  ASSERT_TRUE(runUntil([&] {
    for (std::int32_t id = kFirstSender; id < kFirstSender + kSenders; ++id) {
      if (recorders[id].acks.empty()) return false;
    }
    return true;
  }));
  for (std::int32_t id = kFirstSender; id < kFirstSender + kSenders; ++id) {
    const auto& ack = recorders[id].acks[0];
    EXPECT_EQ(ack.result, 6) << id;  // fewer sent than asked
    EXPECT_EQ(ack.sentCount, kStartCoins / 1000) << id;
    EXPECT_EQ(coins(id), kStartCoins % 1000) << id;
  }
  EXPECT_EQ(points(kReceiver), kSenders * (kStartCoins / 1000) * 1000);
  EXPECT_EQ(db().moneyTotal(), total);

  // Again at once, each for more than the 5 coins he has left.
  for (RoomDriver* s : senders) sendGift(s, kReceiver, kCake, 1);
  ASSERT_TRUE(runUntil([&] {
    for (std::int32_t id = kFirstSender; id < kFirstSender + kSenders; ++id) {
      if (recorders[id].acks.size() < 2) return false;
    }
    return true;
  }));
  for (std::int32_t id = kFirstSender; id < kFirstSender + kSenders; ++id) {
    EXPECT_EQ(recorders[id].acks[1].result, 19) << id;  // not even one
    EXPECT_GE(coins(id), 0) << id;
  }
  EXPECT_EQ(db().moneyTotal(), total);
}

TEST_F(GiftE2e, AHornReachesAClientInAnotherRoom) {
  RoomDriver* alice = joined(10007, 1001);
  RoomDriver* carol = joined(10009, 1002);
  ASSERT_NE(alice, nullptr);
  ASSERT_NE(carol, nullptr);
  proto::RoomSendHorn horn;
  horn.prefix = alice->session().prefix();
  horn.nick = "演示7";
  horn.params.senderId = 10007;
  horn.params.fontName = "宋体";
  horn.text = "<p></p>今晚八点一号房间有节目";
  send(alice, horn);
  ASSERT_TRUE(runUntil([&] { return !recorders[10009].horns.empty() && !recorders[10007].hornAcks.empty(); }));
  const proto::RoomHorn& heard = recorders[10009].horns[0];
  EXPECT_EQ(heard.sender, 10007u);
  EXPECT_EQ(heard.senderNick, "演示7");
  EXPECT_EQ(heard.params.roomNumber, 1001u);
  EXPECT_EQ(heard.text, "<p></p>今晚八点一号房间有节目");
  EXPECT_EQ(recorders[10007].hornAcks[0].coins, kStartCoins - 100);
  EXPECT_EQ(coins(10007), kStartCoins - 100);
}

TEST_F(GiftE2e, FireworksAndLuckyWinsCreditOnlyTheirWinners) {
  RoomDriver* sender = joined(10007, 1001);
  ASSERT_NE(sender, nullptr);
  const std::vector<std::int32_t> others{10008, 10009, 10010, 10011, 10012, 10013};
  for (std::int32_t id : others) ASSERT_NE(joined(id, 1001), nullptr) << id;
  std::map<std::int32_t, std::int32_t> pointsBefore, coinsBefore;
  for (std::int32_t id : others) {
    pointsBefore[id] = points(id);
    coinsBefore[id] = coins(id);
  }
  const std::int64_t total = db().moneyTotal();
  sendGift(sender, 0, kFire, 1);
  ASSERT_TRUE(runUntil([&] { return !recorders[10008].fireworks.empty(); }));
  const proto::RoomLuckGift dividend = recorders[10008].fireworks[0];
  const std::set<std::uint32_t> winners(dividend.winners.begin(), dividend.winners.end());
  ASSERT_FALSE(winners.empty());
  EXPECT_EQ(dividend.prize, 200 / static_cast<std::int32_t>(winners.size()));
  for (std::int32_t id : others) {
    const bool won = winners.contains(static_cast<std::uint32_t>(id));
    EXPECT_EQ(points(id), pointsBefore[id] + (won ? dividend.prize : 0)) << id;
    EXPECT_EQ(coins(id), coinsBefore[id]) << id;
  }
  EXPECT_FALSE(winners.contains(10007));
  EXPECT_EQ(coins(10007), kStartCoins - 200);
  EXPECT_EQ(db().moneyTotal(), total);

  // A lucky gift's win is the sender's alone: the receiver gains the gift, no prize.
  sendGift(sender, 10008, kStar, 4);
  ASSERT_TRUE(runUntil([&] { return !recorders[10009].luckyWins.empty(); }));
  EXPECT_EQ(recorders[10009].luckyWins[0].user, 10007u);
  EXPECT_EQ(coins(10007), kStartCoins - 200 - 4 + 40);
  EXPECT_EQ(coins(10008), coinsBefore[10008]);
  EXPECT_EQ(points(10008), pointsBefore[10008] + (winners.contains(10008) ? dividend.prize : 0) + 4);
  EXPECT_EQ(db().moneyTotal(), total);
}

TEST_F(GiftE2e, ASealShowsInEveryListAndGoesWhenItRunsOut) {
  RoomDriver* alice = joined(10007, 1001);
  RoomDriver* bob = joined(10008, 1001);
  RoomDriver* carol = joined(10009, 1001);
  ASSERT_NE(alice, nullptr);
  ASSERT_NE(bob, nullptr);
  ASSERT_NE(carol, nullptr);
  send(alice, proto::RoomAddSeal{alice->session().prefix(), 10008, kPigSeal});
  ASSERT_TRUE(runUntil([&] {
    return !recorders[10007].sealsAdded.empty() && !recorders[10008].sealsAdded.empty() &&
           !recorders[10009].sealsAdded.empty();
  }));
  EXPECT_EQ(recorders[10009].sealsAdded[0].stamped, 10008u);
  EXPECT_EQ(recorders[10009].sealsAdded[0].sealId, static_cast<std::int32_t>(kPigSeal));
  EXPECT_EQ(coins(10007), kStartCoins - 10);
  ASSERT_TRUE(db().userSeal(10008));
  // Its half hour is cut short in the database, as an operator would: the server takes it
  // off at its next round and every member hears of it.
  server::UserSeal seal = *db().userSeal(10008);
  ASSERT_TRUE(db().removeUserSeal(10008, seal.sealId));
  seal.expiry = base::oleNowLocal() - 1.0 / 1440;
  ASSERT_TRUE(db().putUserSeal(seal));
  ASSERT_TRUE(runUntil([&] {
    return !recorders[10007].sealsRemoved.empty() && !recorders[10008].sealsRemoved.empty() &&
           !recorders[10009].sealsRemoved.empty();
  }));
  EXPECT_EQ(recorders[10009].sealsRemoved[0].user, 10008u);
  EXPECT_EQ(recorders[10009].sealsRemoved[0].clearer, 0u);
  EXPECT_FALSE(db().userSeal(10008));
}

}  // namespace
}  // namespace session::test
