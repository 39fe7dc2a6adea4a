// Gifts, fireworks, lucky gifts, seals, horns and exchanges on the room server, with the
// test's own time: each request's checks and answers, what every member is told, and the
// money they move — never below zero, never created or lost.

#include "server/gifts/gift_requests.h"
#include "server_room_fixture.h"

namespace server_test {
namespace {

// Gift ids as the server's catalogue holds them; the expected balances below subtract these
// prices. kPigSeal is a seal id, numbered apart from gifts, so it shares the value 1 with kRose.
constexpr std::uint32_t kRose = 1;      // 1 coin, ordinary
constexpr std::uint32_t kCake = 4;      // 10 coins, ordinary
constexpr std::uint32_t kCar = 10;      // 1000 coins: a luxury gift
constexpr std::uint32_t kCastle = 12;   // 3000 coins, site-wide
constexpr std::uint32_t kStar = 15;     // 1 coin, lucky up to 500 times
constexpr std::uint32_t kBurst = 19;    // 100 coins, fireworks for the managers
constexpr std::uint32_t kFire = 20;     // 200 coins, fireworks for everybody
constexpr std::uint32_t kHorse = 23;    // 10 coins, castle siege: never anonymous
constexpr std::uint32_t kPigSeal = 1;   // 10 coins, 30 minutes

// A little-endian uint32 of a carried record.
std::uint32_t u32(const proto::GiftShowRecord& r, std::size_t at) {
  // Assembles four bytes starting at `at`, lowest first. The top byte is widened to uint32 before
  // its shift of 24, so a byte of 0x80 or more is not shifted through a signed int. For example,
  // bytes 0A 00 00 00 give 10, which is kCar.
  return r[at] | r[at + 1] << 8 | r[at + 2] << 16 | static_cast<std::uint32_t>(r[at + 3]) << 24;
}

// Members are joined inside each test. Balances are read straight from store_, the account store
// the gifts are paid from, so a test can compare moneyTotal before and after a request.
class RoomGiftTest : public RoomFixture {
 protected:
  // Each call first adds 1000 ms, more than the 200 ms that ASenderFasterThanTheIntervalIsRefused
  // shows the interval to be, so consecutive calls never meet it.
  std::vector<server::Datagram> gift(const Member& from, std::uint32_t to, std::uint32_t giftId,
                                     std::uint32_t count, bool anonymous = false, const std::string& words = "") {
    now_ += 1000;  // past the sender's gift interval unless a test says otherwise
    return this->from(from, proto::build(proto::RoomSendGift{from.prefix(), to, giftId, count, 0, anonymous, words}));
  }
  std::int32_t coins(std::uint32_t id) { return store_.account(static_cast<std::int32_t>(id))->coins; }
  std::int32_t points(std::uint32_t id) { return store_.account(static_cast<std::int32_t>(id))->points; }
  void setCoins(std::uint32_t id, std::int32_t coins) { store_.setBalance(static_cast<std::int32_t>(id), coins, points(id)); }
  // Expects exactly one answer to the member. With none, it returns a default answer, so the
  // failed expectation is reported instead of an index past the end.
  static proto::RoomSendGiftAck ackOf(const std::vector<server::Datagram>& out, const Member& to) {
    auto acks = received<proto::RoomSendGiftAck>(out, to);
    EXPECT_EQ(acks.size(), 1u);
    return acks.empty() ? proto::RoomSendGiftAck{} : acks[0];
  }
  // Logs `userId` in and joins `roomId` from a port of its own: a member of another room.
  Member joinOther(std::int32_t userId, std::uint32_t roomId, std::size_t line) {
    // Each call takes the next two ports from joined_, hall then room: with joined_ at 3 they are
    // 43006 and 43007. `line` picks one of the server's room ports, counting from 1.
    const auto hallPort = static_cast<std::uint16_t>(43000 + 2 * joined_);
    const auto roomPort = static_cast<std::uint16_t>(hallPort + 1);
    const std::uint16_t linePort = config_.roomPorts[line - 1];
    ++joined_;
    // The three steps must run in this order because each needs the previous answer: the login
    // gives the session key that the entry carries, and the entry's answer gives the session value
    // that the join carries.
    auto login = proto::read<proto::HallLoginAck>(
        find(hall(hallPort, proto::build(proto::HallLogin{1, userId, server::clientDigest("pw"), ""})),
             proto::cmdHallLoginAck)->data);
    auto enter = dispatcher_.handle({linePort, kClientIP, hallPort,
                                     proto::build(proto::HallEnterRoom{userId, roomId, login->self.sessionKey, 2, "",
                                                                       "", 0, 0, 0, 0})},
                                    now_);
    auto self = proto::read<proto::HallEnterRoomAck>(find(enter, proto::cmdHallEnterRoomAck)->data)->self;
    dispatcher_.handle({linePort, kClientIP, roomPort,
                        proto::build(proto::RoomJoin{self.userId, roomId, self.sessionValue, 0, ""})},
                       now_);
    EXPECT_TRUE(dispatcher_.roomMemberCount(roomId) >= 1);
    return Member{self, roomPort, kClientIP};
  }
};

// Three cakes at 10 coins each: alice pays 30, bob gains 30 points and keeps his coins, and the
// total of all money is unchanged.
TEST_F(RoomGiftTest, AGiftMovesExactlyItsPriceAndEachMemberSeesOnlyHisOwnBalances) {
  Member alice = join(10007), bob = join(10008), carol = join(10009);
  const std::int64_t total = store_.moneyTotal();
  auto out = gift(alice, bob.self.userId, kCake, 3);
  const auto ack = ackOf(out, alice);
  EXPECT_EQ(ack.result, server::kGiftSent);
  EXPECT_EQ(ack.receiver, bob.self.userId);
  EXPECT_EQ(ack.sentCount, 3);
  EXPECT_EQ(coins(10007), 100000 - 30);
  EXPECT_EQ(points(10008), 30);
  EXPECT_EQ(coins(10008), 100000);
  EXPECT_EQ(store_.moneyTotal(), total);

  // Every member gets one notice naming both sides, but the balance fields are zero except for
  // one's own: alice sees her coins, bob his points and coins, and carol none of them.
  for (const Member* m : {&alice, &bob, &carol}) {
    auto notices = received<proto::RoomGift>(out, *m);
    ASSERT_EQ(notices.size(), 1u) << m->self.userId;
    const auto& n = notices[0];
    EXPECT_EQ(n.sender, 10007u);
    EXPECT_EQ(n.receiver, 10008u);
    EXPECT_EQ(n.giftId, kCake);
    EXPECT_EQ(n.count, 3);
    EXPECT_EQ(n.senderName, "演示7");
    EXPECT_EQ(n.receiverName, "演示8");
    EXPECT_EQ(n.luxury, 0);
    EXPECT_EQ(n.senderCoins, m == &alice ? 100000 - 30 : 0);
    EXPECT_EQ(n.receiverPoints, m == &bob ? 30 : 0);
    EXPECT_EQ(n.receiverCoins, m == &bob ? 100000 : 0);
  }
  EXPECT_TRUE(received<proto::RoomShowGiftList>(out, carol).empty());
}

// Each case resets alice's coins first and reads them back afterwards. Only the last case spends:
// 35 coins buy 3 of 5 cakes for 30, answered as fewer sent. Only in that case does bob get a
// notice.
TEST_F(RoomGiftTest, RefusalsAreAnsweredAndCostNothing) {
  Member alice = join(10007), bob = join(10008), guest = join(0);
  struct Case {
    const char* what;
    std::uint32_t to;
    std::uint32_t giftId;
    std::uint32_t count;
    std::int32_t coins;
    std::int32_t result;
    std::int16_t sent;
    std::int32_t spent;
  };
  const Case cases[] = {
      {"to himself", 10007, kRose, 1, 100, server::kGiftToSelf, 0, 0},
      {"to nobody in the room", 10009, kRose, 1, 100, server::kGiftNoReceiver, 0, 0},
      {"to nobody at all", 0, kRose, 1, 100, server::kGiftNoReceiver, 0, 0},
      {"to a guest", guest.self.userId, kRose, 1, 100, server::kGiftToGuest, 0, 0},
      {"without coins", 10008, kRose, 1, 0, server::kGiftNoCoins, 0, 0},
      {"short of one", 10008, kCake, 1, 9, server::kGiftNotEvenOne, 0, 0},
      {"short of all", 10008, kCake, 5, 35, server::kGiftFewerSent, 3, 30},
  };
  for (const Case& c : cases) {
    setCoins(10007, c.coins);
    auto out = gift(alice, c.to, c.giftId, c.count);
    const auto ack = ackOf(out, alice);
    EXPECT_EQ(ack.result, c.result) << c.what;
    EXPECT_EQ(ack.sentCount, c.sent) << c.what;
    EXPECT_EQ(coins(10007), c.coins - c.spent) << c.what;
    EXPECT_EQ(received<proto::RoomGift>(out, bob).size(), c.spent ? 1u : 0u) << c.what;
  }
  // A guest has no coins to give.
  now_ += 1000;
  auto out = from(guest, proto::build(proto::RoomSendGift{guest.prefix(), 10008, kRose, 1, 0, false, ""}));
  EXPECT_EQ(ackOf(out, guest).result, server::kGiftNoCoins);
  // A gift the server does not sell, or no gift at all, is no request.
  EXPECT_TRUE(gift(alice, 10008, 999, 1).empty());
  EXPECT_TRUE(gift(alice, 10008, kRose, 0).empty());
}

// The first gift goes. 150 ms later the next is too fast. 50 ms after that, 200 ms after the
// first, it goes, so the refused request did not restart the interval. Two roses cost 2 coins.
TEST_F(RoomGiftTest, ASenderFasterThanTheIntervalIsRefused) {
  Member alice = join(10007), bob = join(10008);
  EXPECT_EQ(ackOf(gift(alice, bob.self.userId, kRose, 1), alice).result, server::kGiftSent);
  now_ += 150;
  auto out = from(alice, proto::build(proto::RoomSendGift{alice.prefix(), 10008, kRose, 1, 0, false, ""}));
  EXPECT_EQ(ackOf(out, alice).result, server::kGiftTooFast);
  now_ += 50;
  out = from(alice, proto::build(proto::RoomSendGift{alice.prefix(), 10008, kRose, 1, 0, false, ""}));
  EXPECT_EQ(ackOf(out, alice).result, server::kGiftSent);
  EXPECT_EQ(coins(10007), 100000 - 2);
}

// With the anonymous flag set, alice's own notice still names her, while bob and carol see sender
// 0 and kAnonymousName, and bob still sees his 10 points. A kHorse gift ignores the flag.
TEST_F(RoomGiftTest, AnAnonymousGiverIsKnownOnlyToHimselfButACastleGiftNamesHim) {
  Member alice = join(10007), bob = join(10008), carol = join(10009);
  auto out = gift(alice, bob.self.userId, kCake, 1, true);
  EXPECT_EQ(received<proto::RoomGift>(out, alice)[0].sender, 10007u);
  for (const Member* m : {&bob, &carol}) {
    const auto seen = received<proto::RoomGift>(out, *m)[0];
    EXPECT_EQ(seen.sender, 0u);
    EXPECT_EQ(seen.senderName, server::kAnonymousName);
  }
  // The receiver still sees what he gained.
  EXPECT_EQ(received<proto::RoomGift>(out, bob)[0].receiverPoints, 10);
  out = gift(alice, bob.self.userId, kHorse, 1, true);
  EXPECT_EQ(received<proto::RoomGift>(out, carol)[0].sender, 10007u);
}

// elsewhere joins room 1002 on the second line. A 1000-coin car is flagged luxury, and the room's
// strip gets one record with fields at byte offsets 0 (giver), 36 (receiver), 72 (gift) and 152
// (room). Members of other rooms get news of it instead; the room's own members do not.
TEST_F(RoomGiftTest, ALuxuryGiftGoesOnTheStripOfTheRoomAndAsNewsToTheOthers) {
  Member alice = join(10007), bob = join(10008);
  Member elsewhere = joinOther(10009, 1002, 2);
  auto out = gift(alice, bob.self.userId, kCar, 1, false, "生日快乐");
  EXPECT_EQ(received<proto::RoomGift>(out, bob)[0].luxury, 1);
  const auto strips = received<proto::RoomShowGiftList>(out, bob);
  ASSERT_EQ(strips.size(), 1u);
  ASSERT_EQ(strips[0].shows.size(), 1u);
  const auto& show = strips[0].shows[0];
  EXPECT_EQ(u32(show, 72), kCar);     // the gift
  EXPECT_EQ(u32(show, 36), 10008u);   // its receiver
  EXPECT_EQ(u32(show, 0), 10007u);    // its giver
  EXPECT_EQ(u32(show, 152), kRoom);
  const auto news = received<proto::RoomGiftNews>(out, elsewhere);
  ASSERT_EQ(news.size(), 1u);
  EXPECT_EQ(news[0].giftId, kCar);
  EXPECT_EQ(news[0].roomId, 1002u);     // each room's copy names that room
  EXPECT_EQ(news[0].value141, 1001);    // and the room the gift was given in
  EXPECT_TRUE(received<proto::RoomGiftNews>(out, bob).empty());

  // A newcomer's join carries the strip.
  join(10006);
  // lastJoin_ holds what the newcomer's join produced, and its join answer must carry the same
  // record byte for byte.
  const auto joinAck = proto::read<proto::RoomJoinAck>(find(lastJoin_, proto::cmdRoomJoinAck)->data);
  ASSERT_EQ(joinAck->giftShows.size(), 1u);
  EXPECT_EQ(joinAck->giftShows[0], show);
}

// A castle to id 0 pays 3000 points to 10001, the room's owner. Two castles to 10010, who is not
// in the room, pay him 6000. In all alice pays 9000 and the total holds. 12345 has no account and
// is refused as no receiver.
TEST_F(RoomGiftTest, ASiteWideGiftToTheRoomIsItsOwnersAndToAnIdReachesAnAbsentAccount) {
  Member alice = join(10007);
  const std::int64_t total = store_.moneyTotal();
  EXPECT_EQ(ackOf(gift(alice, 0, kCastle, 1), alice).result, server::kGiftSent);
  EXPECT_EQ(points(10001), 3000);  // the owner of room 1001
  EXPECT_EQ(ackOf(gift(alice, 10010, kCastle, 2), alice).result, server::kGiftSent);
  EXPECT_EQ(points(10010), 6000);
  EXPECT_EQ(coins(10007), 100000 - 9000);
  EXPECT_EQ(store_.moneyTotal(), total);
  EXPECT_EQ(ackOf(gift(alice, 12345, kCastle, 1), alice).result, server::kGiftNoReceiver);
}

// Fireworks ignore the count and go once. A burst's 100 coins split into 50 points each for 10003
// and 10004, and 10008 gets none. A fire's 200 coins split among the three account holders other
// than the sender, 66 each, and the 2 left over from 198 go to the house.
TEST_F(RoomGiftTest, FireworksAreSharedByTheirMembersOnly) {
  Member sender = join(10007), manager = join(10003), temp = join(10004), plain = join(10008), guest = join(0);
  const std::int64_t total = store_.moneyTotal();
  const std::int64_t house = store_.houseCoins();
  // For the managers: 100 coins between the manager and the temporary manager.
  auto out = gift(sender, 0, kBurst, 9);
  EXPECT_EQ(ackOf(out, sender).sentCount, 1);  // fireworks go once, whatever the count
  EXPECT_EQ(coins(10007), 100000 - 100);
  EXPECT_EQ(points(10003), 50);
  EXPECT_EQ(points(10004), 50);
  EXPECT_EQ(points(10008), 0);
  const auto dividends = received<proto::RoomLuckGift>(out, plain);
  ASSERT_EQ(dividends.size(), 1u);
  EXPECT_EQ(dividends[0].winners, (std::vector<std::uint32_t>{10003, 10004}));
  EXPECT_EQ(dividends[0].prize, 50);
  EXPECT_FALSE(dividends[0].prizeInCoins);

  // For everybody with an account but the sender: 200 coins among three, 2 left to the house.
  out = gift(sender, 0, kFire, 1);
  EXPECT_EQ(received<proto::RoomLuckGift>(out, guest)[0].winners, (std::vector<std::uint32_t>{10003, 10004, 10008}));
  EXPECT_EQ(points(10008), 66);
  EXPECT_EQ(points(10003), 50 + 66);
  EXPECT_EQ(store_.houseCoins(), house + 2);
  EXPECT_EQ(store_.moneyTotal(), total);
  (void)manager;
  (void)temp;
}

// With a sure win of ten times the price, seven 1-coin stars cost alice 7, give bob 7 points, and
// bring her 70 from the house. Only she is sent a balance, while bob sees the win in a value
// notice and a horn.
TEST_F(RoomGiftTest, ALuckyWinIsPaidFromTheHouseToTheSenderAlone) {
  config_.gifts.luckyOdds = {{10, 1000000}};  // every lucky gift wins ten times its price
  Member alice = join(10007), bob = join(10008);
  const std::int64_t total = store_.moneyTotal();
  const std::int64_t house = store_.houseCoins();
  auto out = gift(alice, bob.self.userId, kStar, 7);
  EXPECT_EQ(coins(10007), 100000 - 7 + 70);
  EXPECT_EQ(points(10008), 7);
  EXPECT_EQ(coins(10008), 100000);
  EXPECT_EQ(store_.houseCoins(), house - 70);
  EXPECT_EQ(store_.moneyTotal(), total);
  const auto values = received<proto::RoomGiftValue>(out, bob);
  ASSERT_EQ(values.size(), 1u);
  EXPECT_EQ(values[0].user, 10007u);
  EXPECT_EQ(values[0].value20, 7);  // seven wins of the highest (and only) prize
  EXPECT_EQ(values[0].count, 70);   // the prize is this many times the price
  EXPECT_EQ(received<proto::RoomBalance>(out, alice).at(0).coins, 100000 - 7 + 70);
  EXPECT_TRUE(received<proto::RoomBalance>(out, bob).empty());
  EXPECT_EQ(received<proto::RoomHornEx>(out, bob).size(), 1u);

  // A house that cannot pay a prize pays none: nothing is made out of nothing.
  store_.spendHouse(store_.houseCoins() - 5);
  // Left with 5 coins, the house cannot pay the 10-coin prize for one star, so it pays nothing and
  // keeps its 5.
  out = gift(alice, bob.self.userId, kStar, 1);
  EXPECT_EQ(store_.houseCoins(), 5);
  EXPECT_TRUE(received<proto::RoomGiftValue>(out, bob).empty());
  // A gift whose highest multiple is below every prize never wins.
  store_.creditHouse(1000);
  // After 1000 more coins for the house, the star is redefined with a highest multiple of 5, below
  // the only prize of 10, so three stars win nothing.
  store_.putGift(server::GiftItem{15, 1, server::kGiftLucky, 5});
  out = gift(alice, bob.self.userId, kStar, 3);
  EXPECT_TRUE(received<proto::RoomGiftValue>(out, bob).empty());
}

// The seal costs alice 10 coins without changing the total. Every member sees it with an expiry
// 30/1440 of a day, 30 minutes, after the server clock, and a newcomer's user list shows bob with
// seal 1.
TEST_F(RoomGiftTest, ASealIsPaidShownToEveryoneKeptAcrossAJoinAndTakenOffWhenItRunsOut) {
  // Everybody stays for the half hour the seal lasts.
  config_.roomTimeoutMs = config_.hallTimeoutMs = 24 * 3600000;
  Member alice = join(10007), bob = join(10008), carol = join(10009);
  const std::int64_t total = store_.moneyTotal();
  auto out = from(alice, proto::build(proto::RoomAddSeal{alice.prefix(), bob.self.userId, kPigSeal}));
  const auto acks = received<proto::RoomAddSealAck>(out, alice);
  ASSERT_EQ(acks.size(), 1u);
  EXPECT_EQ(acks[0].result, 0);
  EXPECT_EQ(acks[0].coins, 100000 - 10);
  EXPECT_EQ(coins(10007), 100000 - 10);
  EXPECT_EQ(store_.moneyTotal(), total);
  for (const Member* m : {&alice, &bob, &carol}) {
    const auto added = received<proto::RoomSealAdded>(out, *m);
    ASSERT_EQ(added.size(), 1u);
    EXPECT_EQ(added[0].stamper, 10007u);
    EXPECT_EQ(added[0].stamped, 10008u);
    EXPECT_EQ(added[0].sealId, 1);
    EXPECT_NEAR(added[0].expiry - added[0].serverClock, 30.0 / 1440.0, 1e-6);
  }
  // A newcomer's list shows the seal.
  Member dave = join(10006);
  bool listed = false;
  for (const auto& list : received<proto::RoomUserList>(lastJoin_, dave)) {
    for (const auto& u : list.users) {
      if (u.userId == 10008) listed = u.sealId == 1;
    }
  }
  EXPECT_TRUE(listed);

  // 29 minutes on it is still there; at 30 every room he is in sees it go.
  now_ += 29 * 60000;
  // At 29 minutes a tick removes nothing. 61 s later, at 30:01, a tick removes the seal with
  // clearer 0, and the store no longer holds it.
  EXPECT_TRUE(received<proto::RoomSealRemoved>(dispatcher_.tick(now_), carol).empty());
  now_ += 61000;
  auto ticked = dispatcher_.tick(now_);
  const auto removed = received<proto::RoomSealRemoved>(ticked, carol);
  ASSERT_EQ(removed.size(), 1u);
  EXPECT_EQ(removed[0].clearer, 0u);
  EXPECT_EQ(removed[0].user, 10008u);
  EXPECT_FALSE(store_.userSeal(10008));
  // The client's own notice of the run-out seal finds it gone and is answered as done.
  out = from(bob, proto::build(proto::RoomClearSeal{bob.prefix(), 0, bob.self.userId, kPigSeal}));
  // Bob's own clear after the run-out finds no seal; it is answered 0 and nothing is broadcast.
  EXPECT_EQ(received<proto::RoomClearSealAck>(out, bob).at(0).result, 0);
  EXPECT_TRUE(received<proto::RoomSealRemoved>(out, carol).empty());
}

// bob is sealed first, so the last case finds him taken. Each case gives alice 100 coins and
// expects them untouched, with no notice to bob. At the end, 9 coins are one short of the 10-coin
// seal on carol.
TEST_F(RoomGiftTest, SealRefusals) {
  Member alice = join(10007), bob = join(10008), guest = join(0);
  from(alice, proto::build(proto::RoomAddSeal{alice.prefix(), bob.self.userId, kPigSeal}));
  struct Case {
    const char* what;
    std::uint32_t user;
    std::uint32_t seal;
    std::int32_t coins;
    std::int32_t result;
  };
  const Case cases[] = {
      {"on himself", 10007, kPigSeal, 100, server::kSealToSelf},
      {"on nobody in the room", 10009, kPigSeal, 100, server::kSealNoUser},
      {"on a guest", guest.self.userId, kPigSeal, 100, server::kSealOnGuest},
      {"an unknown seal", 10008, 99, 100, server::kSealUnknown},
      {"on a sealed user", 10008, kPigSeal, 100, server::kSealTaken},
  };
  for (const Case& c : cases) {
    setCoins(10007, c.coins);
    auto out = from(alice, proto::build(proto::RoomAddSeal{alice.prefix(), c.user, c.seal}));
    EXPECT_EQ(received<proto::RoomAddSealAck>(out, alice).at(0).result, c.result) << c.what;
    EXPECT_EQ(coins(10007), c.coins) << c.what;
    EXPECT_TRUE(received<proto::RoomSealAdded>(out, bob).empty()) << c.what;
  }
  Member carol = join(10009);
  setCoins(10007, 9);
  auto out = from(alice, proto::build(proto::RoomAddSeal{alice.prefix(), carol.self.userId, kPigSeal}));
  EXPECT_EQ(received<proto::RoomAddSealAck>(out, alice).at(0).result, server::kSealNoCoins);
  EXPECT_EQ(coins(10007), 9);
}

// At a clearing price of 500, carol's refused clears cost nothing. The clearer field must be her
// own id, the user must be present and carry that seal, and 499 coins is short. Bob clearing his
// own seal with clearer 0 before it runs out is refused. With 600 coins carol pays 500, keeps 100,
// and alice sees carol as the clearer.
TEST_F(RoomGiftTest, ClearingASealCostsItsPriceAndNeedsTheRightSeal) {
  config_.gifts.clearSealPrice = 500;
  Member alice = join(10007), bob = join(10008), carol = join(10009);
  from(alice, proto::build(proto::RoomAddSeal{alice.prefix(), bob.self.userId, kPigSeal}));
  const std::int64_t total = store_.moneyTotal();
  auto clear = [&](const Member& by, std::uint32_t clearer, std::uint32_t user, std::uint32_t seal) {
    return from(by, proto::build(proto::RoomClearSeal{by.prefix(), clearer, user, seal}));
  };
  struct Case {
    const char* what;
    std::uint32_t clearer;
    std::uint32_t user;
    std::uint32_t seal;
    std::int32_t coins;
    std::int32_t result;
  };
  const Case cases[] = {
      {"in another's name", 10008, 10008, kPigSeal, 1000, server::kClearFailed},
      {"nobody in the room", 10009, 10010, kPigSeal, 1000, server::kClearNoUser},
      {"another seal", 10009, 10008, 2, 1000, server::kClearNoSeal},
      {"an unsealed user", 10009, 10007, kPigSeal, 1000, server::kClearNoSeal},
      {"short of coins", 10009, 10008, kPigSeal, 499, server::kClearNoCoins},
  };
  for (const Case& c : cases) {
    setCoins(10009, c.coins);
    auto out = clear(carol, c.clearer, c.user, c.seal);
    EXPECT_EQ(received<proto::RoomClearSealAck>(out, carol).at(0).result, c.result) << c.what;
    EXPECT_EQ(coins(10009), c.coins) << c.what;
  }
  // Bob asks for his own seal's end before it ran out: refused, it stays.
  auto out = clear(bob, 0, 10008, kPigSeal);
  EXPECT_EQ(received<proto::RoomClearSealAck>(out, bob).at(0).result, server::kClearFailed);
  EXPECT_TRUE(store_.userSeal(10008));

  setCoins(10009, 600);
  const std::int64_t before = store_.moneyTotal();
  out = clear(carol, 10009, 10008, kPigSeal);
  const auto ack = received<proto::RoomClearSealAck>(out, carol).at(0);
  EXPECT_EQ(ack.result, 0);
  EXPECT_EQ(ack.user, 10009u);
  EXPECT_EQ(ack.coins, 100);
  EXPECT_EQ(received<proto::RoomSealRemoved>(out, alice).at(0).clearer, 10009u);
  EXPECT_FALSE(store_.userSeal(10008));
  EXPECT_EQ(store_.moneyTotal(), before);
  (void)total;
}

// The server replaces the client's nick, sender id and link text length. Every member, in this
// room and in room 1002, sees alice's id and name, room kRoom and length 0, while the background
// is kept. A type 1 horn costs 500.
TEST_F(RoomGiftTest, AHornIsPaidAndReachesEveryRoomWithTheServersOwnSender) {
  Member alice = join(10007), bob = join(10008);
  Member elsewhere = joinOther(10009, 1002, 2);
  proto::RoomSendHorn horn;
  horn.prefix = alice.prefix();
  horn.nick = "冒充的名字";
  horn.params.senderId = 10001;
  horn.params.hornType = 1;
  horn.params.background = 2;
  horn.params.fontName = "宋体";
  horn.params.linkTextLength = 3;
  horn.text = "<p></p>大家好";
  auto out = from(alice, proto::build(horn));
  const auto ack = received<proto::RoomSendHornAck>(out, alice).at(0);
  EXPECT_EQ(ack.result, server::kHornSent);
  EXPECT_EQ(ack.coins, 100000 - 500);
  EXPECT_EQ(coins(10007), 100000 - 500);
  for (const Member* m : {&alice, &bob, &elsewhere}) {
    const auto horns = received<proto::RoomHorn>(out, *m);
    ASSERT_EQ(horns.size(), 1u) << m->self.userId;
    EXPECT_EQ(horns[0].sender, 10007u);
    EXPECT_EQ(horns[0].senderNick, "演示7");
    EXPECT_EQ(horns[0].params.senderId, 10007u);
    EXPECT_EQ(horns[0].params.roomNumber, kRoom);
    EXPECT_EQ(horns[0].params.background, 2);
    EXPECT_EQ(horns[0].params.linkTextLength, 0);
    EXPECT_EQ(horns[0].text, "<p></p>大家好");
  }
  EXPECT_EQ(received<proto::RoomHorn>(out, elsewhere)[0].roomId, 1002u);

  // A small horn costs less; without its price nothing goes out.
  setCoins(10007, 99);
  // With 99 coins a type 0 horn is refused: the balance is unchanged and nothing is relayed.
  horn.params.hornType = 0;
  out = from(alice, proto::build(horn));
  EXPECT_EQ(received<proto::RoomSendHornAck>(out, alice).at(0).result, server::kHornNoCoins);
  EXPECT_EQ(received<proto::RoomSendHornAck>(out, alice).at(0).coins, 99);
  EXPECT_TRUE(received<proto::RoomHorn>(out, bob).empty());
  EXPECT_EQ(coins(10007), 99);
}

// At 90 coins per hundred points, alice starts with 1000 points and no coins, and each refusal
// leaves her points alone. 0xffffff9c is -100 as a signed 32-bit number. The digest is also
// accepted in upper case, and 500 points become 450 coins with the total unchanged.
TEST_F(RoomGiftTest, AnExchangeNeedsTheRightThePasswordAndThePoints) {
  config_.gifts.exchangeCoinsPerHundred = 90;
  Member alice = join(10007), guest = join(0);
  store_.setBalance(10007, 0, 1000);
  auto exchange = [&](const Member& m, std::uint32_t amount, const std::string& password) {
    auto out = from(m, proto::build(proto::RoomExchange{m.prefix(), amount, password}));
    const auto acks = received<proto::RoomExchangeAck>(out, m);
    EXPECT_EQ(acks.size(), 1u);
    return acks.empty() ? proto::RoomExchangeAck{} : acks[0];
  };
  const std::string right = server::clientDigest("pw");
  struct Case {
    const char* what;
    std::uint32_t amount;
    std::string password;
    std::int32_t result;
  };
  const Case cases[] = {
      {"nothing", 0, right, server::kExchangeNotPositive},
      {"a negative amount", 0xffffff9c, right, server::kExchangeNotPositive},
      {"below the minimum", 99, right, server::kExchangeBelowMinimum},
      {"more than he has", 1001, right, server::kExchangeAboveBalance},
      {"a wrong password", 500, server::clientDigest("wrong"), server::kExchangeBadPassword},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(exchange(alice, c.amount, c.password).result, c.result) << c.what;
    EXPECT_EQ(points(10007), 1000) << c.what;
  }
  EXPECT_EQ(exchange(guest, 500, right).result, server::kExchangeNoRight);

  const std::int64_t total = store_.moneyTotal();
  std::string upper = right;
  for (auto& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  const auto done = exchange(alice, 500, upper);
  EXPECT_EQ(done.result, server::kExchangeDone);
  EXPECT_EQ(done.coinsGained, 450);
  EXPECT_EQ(done.pointsSpent, 500);
  EXPECT_EQ(points(10007), 500);
  EXPECT_EQ(coins(10007), 450);
  EXPECT_EQ(store_.moneyTotal(), total);  // the site's tenth is the house's
}

// Six senders with 25 coins each ask for two 10-coin cakes every round. The first round takes 20
// and leaves 5, and no later round can buy even one, so each sender ends at 5 and the receiver at
// 120 points.
TEST_F(RoomGiftTest, ManySendersOnFewCoinsNeverGoBelowZeroAndLoseNothing) {
  std::vector<Member> senders;
  for (std::int32_t id = 10005; id <= 10010; ++id) senders.push_back(join(id));
  Member receiver = join(10003);
  for (const Member& s : senders) setCoins(s.self.userId, 25);
  const std::int64_t total = store_.moneyTotal();
  // Round after round, every sender asks for more than is left.
  for (int round = 0; round < 5; ++round) {
    now_ += 1000;
    for (const Member& s : senders) {
      from(s, proto::build(proto::RoomSendGift{s.prefix(), receiver.self.userId, kCake, 2, 0, false, ""}));
    }
  }
  for (const Member& s : senders) EXPECT_EQ(coins(s.self.userId), 5) << s.self.userId;
  EXPECT_EQ(points(10003), 6 * 20);
  EXPECT_EQ(store_.moneyTotal(), total);
}

}  // namespace
}  // namespace server_test
