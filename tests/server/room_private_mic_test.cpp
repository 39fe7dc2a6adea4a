// Watching private mics on the room server, with the test's own time: each kind's rule for
// who may watch, the tickets the media gate asks for, the owner's confirmation, paying once
// and never below zero, friends kept in the store, stopping and forbidding, and recording
// consent relayed only from the recorded user.

#include "server_room_fixture.h"

namespace server_test {
namespace {

// The stream and ticket of a "NAME?ticket=T" play name.
std::pair<std::string, std::string> splitTicket(const std::string& playName) {
  const auto at = playName.find("?ticket=");
  if (at == std::string::npos) return {playName, ""};
  return {playName.substr(0, at), playName.substr(at + 8)};
}

class RoomPrivateMicTest : public RoomFixture {
 protected:
  std::string takeMic(const Member& m, std::uint8_t kind, std::uint32_t gift = 0, std::uint32_t count = 0) {
    auto acks = received<proto::RoomMicAck>(from(m, proto::build(proto::RoomMicRequest{m.header(), kind, gift, count})), m);
    EXPECT_EQ(acks.size(), 1u);
    if (acks.empty()) return {};
    EXPECT_EQ(acks[0].result, server::kMicDone) << int(kind);
    // The owner hears "NAME?key=K"; viewers play the name.
    const std::string& told = acks[0].stream;
    if (kind == 0) return told;
    EXPECT_EQ(told.find("?key="), 33u) << told;
    const std::string name = told.substr(0, told.find('?'));
    keys_[name] = told.substr(name.size() + 5);
    return name;
  }
  // Whether the owner's publish of `name`, with the key his mic answer told him, goes through.
  bool publishes(const std::string& name) { return grants().mayPublish(name, keys_[name]); }
  std::map<std::string, std::string> keys_;
  std::vector<server::Datagram> watch(const Member& viewer, const Member& owner) {
    return from(viewer, proto::build(proto::RoomConnectMic{viewer.prefix(), owner.self.userId, false}));
  }
  // Whether `viewer` may play `owner`'s private stream with what `out` handed him.
  bool mayPlayGranted(const std::vector<server::Datagram>& out, const Member& viewer, const std::string& stream) {
    const auto granted = received<proto::RoomConnectMicGranted>(out, viewer);
    if (granted.size() != 1) return false;
    const auto [name, ticket] = splitTicket(granted[0].stream);
    EXPECT_EQ(name, stream);
    return grants().mayPlay(name, ticket, kClientIP);
  }
  std::int32_t coinsOf(const Member& m) { return store_.account(static_cast<std::int32_t>(m.self.userId))->coins; }
  const server::StreamGrants& grants() { return dispatcher_.streamGrants(); }
};

TEST_F(RoomPrivateMicTest, AnyoneMayWatchAnOpenPrivateMicWithATicketOfHisOwn) {
  Member owner = join(10007), viewer = join(10008);
  const std::string stream = takeMic(owner, 2);
  auto out = watch(viewer, owner);
  EXPECT_TRUE(mayPlayGranted(out, viewer, stream));
  // The owner hears of his new viewer without a question.
  const auto told = received<proto::RoomConnectMic>(out, owner);
  ASSERT_EQ(told.size(), 1u);
  EXPECT_EQ(told[0].user, 10008u);
  EXPECT_FALSE(told[0].needsConfirmation);
  EXPECT_FALSE(grants().mayPlay(stream, "", kClientIP));
  EXPECT_FALSE(grants().mayPlay(stream, "0123456789abcdef0123456789abcdef", kClientIP));

  // The ticket plays from the address the viewer talks to the room from, and publishes
  // nothing: a play name and a publish key are different things.
  const auto ticket = splitTicket(received<proto::RoomConnectMicGranted>(out, viewer)[0].stream).second;
  constexpr std::uint32_t kOtherHost = 0x0200007f;  // 127.0.0.2
  EXPECT_FALSE(grants().mayPlay(stream, ticket, kOtherHost));
  EXPECT_FALSE(grants().mayPlay(stream, ticket, 0));
  EXPECT_FALSE(grants().mayPublish(stream, ticket));

  // The owner leaves the mic: the ticket dies with the name.
  takeMic(owner, 0);
  EXPECT_FALSE(grants().mayPlay(stream, ticket, kClientIP));
}

TEST_F(RoomPrivateMicTest, AFriendsMicOpensOnlyToFriendsTheStoreRemembers) {
  Member owner = join(10007), viewer = join(10008), stranger = join(10009);
  const std::string stream = takeMic(owner, 3);
  auto out = watch(viewer, owner);
  const auto refused = received<proto::RoomConnectMicFailed>(out, viewer);
  ASSERT_EQ(refused.size(), 1u);
  EXPECT_EQ(refused[0].result, server::kWatchNotFriend);
  EXPECT_TRUE(received<proto::RoomConnectMicGranted>(out, viewer).empty());

  // The owner asks; a third user cannot answer in the viewer's place.
  out = from(owner, proto::build(proto::RoomFriendRequest{owner.prefix(), 10008, false}));
  const auto asked = received<proto::RoomFriendRequest>(out, viewer);
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].user, 10007u);
  EXPECT_TRUE(asked[0].showDialog);
  out = from(stranger, proto::build(proto::RoomFriendAnswer{stranger.header(), 10007, true}));
  EXPECT_TRUE(out.empty());
  EXPECT_FALSE(store_.areFriends(10007, 10009));

  out = from(viewer, proto::build(proto::RoomFriendAnswer{viewer.header(), 10007, true}));
  const auto result = received<proto::RoomFriendResult>(out, owner);
  ASSERT_EQ(result.size(), 1u);
  EXPECT_TRUE(result[0].accepted);
  EXPECT_EQ(result[0].user, 10008u);
  EXPECT_TRUE(store_.areFriends(10008, 10007));
  // Answering twice changes nothing; asking again says they are friends already.
  EXPECT_TRUE(from(viewer, proto::build(proto::RoomFriendAnswer{viewer.header(), 10007, true})).empty());
  out = from(owner, proto::build(proto::RoomFriendRequest{owner.prefix(), 10008, false}));
  EXPECT_EQ(received<proto::RoomFriendFailed>(out, owner).at(0).result, server::kFriendAlready);

  out = watch(viewer, owner);
  EXPECT_TRUE(mayPlayGranted(out, viewer, stream));
  const auto ticket = splitTicket(received<proto::RoomConnectMicGranted>(out, viewer)[0].stream).second;

  // Ending the friendship tells both and takes the ticket back.
  out = from(viewer, proto::build(proto::RoomRemoveFriend{viewer.prefix(), 10007}));
  EXPECT_EQ(received<proto::RoomFriendRemoved>(out, owner).size(), 1u);
  EXPECT_EQ(received<proto::RoomFriendRemoved>(out, viewer).size(), 1u);
  EXPECT_FALSE(store_.areFriends(10007, 10008));
  EXPECT_FALSE(grants().mayPlay(stream, ticket, kClientIP));
}

TEST_F(RoomPrivateMicTest, AConfirmFirstMicIsWatchedOnlyAfterTheOwnerSaysYes) {
  Member owner = join(10002), plain = join(10007), manager = join(10003);
  const std::string stream = takeMic(owner, 4);

  // A registered user without a role is never put to the owner.
  auto out = watch(plain, owner);
  EXPECT_EQ(received<proto::RoomConnectMicFailed>(out, plain).at(0).result, server::kWatchRefused);
  EXPECT_TRUE(received<proto::RoomConnectMic>(out, owner).empty());

  out = watch(manager, owner);
  EXPECT_TRUE(received<proto::RoomConnectMicGranted>(out, manager).empty());
  const auto question = received<proto::RoomConnectMic>(out, owner);
  ASSERT_EQ(question.size(), 1u);
  EXPECT_EQ(question[0].user, 10003u);
  EXPECT_TRUE(question[0].needsConfirmation);

  // Somebody else's yes is no answer; the owner's no is told and lets nobody in.
  EXPECT_TRUE(from(plain, proto::build(proto::RoomConnectMicAnswer{plain.header(), 10003, true})).empty());
  out = from(owner, proto::build(proto::RoomConnectMicAnswer{owner.header(), 10003, false}));
  const auto no = received<proto::RoomConnectMicAnswer>(out, manager);
  ASSERT_EQ(no.size(), 1u);
  EXPECT_FALSE(no[0].granted);
  EXPECT_EQ(no[0].user, 10002u);
  EXPECT_TRUE(received<proto::RoomConnectMicGranted>(out, manager).empty());
  // A late yes to the question already answered changes nothing.
  EXPECT_TRUE(from(owner, proto::build(proto::RoomConnectMicAnswer{owner.header(), 10003, true})).empty());

  watch(manager, owner);
  out = from(owner, proto::build(proto::RoomConnectMicAnswer{owner.header(), 10003, true}));
  EXPECT_TRUE(received<proto::RoomConnectMicAnswer>(out, manager).at(0).granted);
  EXPECT_TRUE(mayPlayGranted(out, manager, stream));
}

TEST_F(RoomPrivateMicTest, APaidMicChargesOnceAndRefusesWhenCoinsAreShort) {
  Member owner = join(10002), rich = join(10007), poor = join(10008);
  const std::string stream = takeMic(owner, 5, 4, 3);  // three cakes of 10 coins
  const std::int32_t ownerPoints = store_.account(10002)->points;
  ASSERT_TRUE(store_.setBalance(10008, 29, 0));

  auto out = watch(rich, owner);
  const auto offer = received<proto::RoomPaidMicOffer>(out, rich);
  ASSERT_EQ(offer.size(), 1u);
  EXPECT_EQ(offer[0].owner, 10002u);
  EXPECT_EQ(offer[0].giftId, 4);
  EXPECT_EQ(offer[0].giftCount, 3);
  EXPECT_TRUE(received<proto::RoomConnectMicGranted>(out, rich).empty());

  const std::int32_t before = coinsOf(rich);
  // Terms other than the offer's buy nothing and cost nothing.
  out = from(rich, proto::build(proto::RoomBuyPaidMic{rich.header(), 10002, 1, 1, 0, 0}));
  auto ack = received<proto::RoomBuyPaidMicAck>(out, rich);
  ASSERT_EQ(ack.size(), 1u);
  EXPECT_EQ(ack[0].result, server::kPaidMicGone);
  EXPECT_EQ(coinsOf(rich), before);
  EXPECT_TRUE(received<proto::RoomConnectMicGranted>(out, rich).empty());
  // The offer's terms buy the viewing at the owner's price.
  out = from(rich, proto::build(proto::RoomBuyPaidMic{rich.header(), 10002, 4, 3, 0, 0}));
  ack = received<proto::RoomBuyPaidMicAck>(out, rich);
  ASSERT_EQ(ack.size(), 1u);
  EXPECT_EQ(ack[0].result, server::kPaidDone);
  EXPECT_EQ(ack[0].coins, before - 30);
  EXPECT_EQ(coinsOf(rich), before - 30);
  EXPECT_EQ(store_.account(10002)->points, ownerPoints + 30);
  EXPECT_TRUE(mayPlayGranted(out, rich, stream));
  // Buying again (or asking again) costs nothing more.
  out = from(rich, proto::build(proto::RoomBuyPaidMic{rich.header(), 10002, 4, 3, 0, 0}));
  EXPECT_EQ(received<proto::RoomBuyPaidMicAck>(out, rich).at(0).coins, before - 30);
  EXPECT_TRUE(received<proto::RoomPaidMicOffer>(watch(rich, owner), rich).empty());
  EXPECT_EQ(coinsOf(rich), before - 30);

  out = from(poor, proto::build(proto::RoomBuyPaidMic{poor.header(), 10002, 4, 3, 0, 0}));
  ack = received<proto::RoomBuyPaidMicAck>(out, poor);
  ASSERT_EQ(ack.size(), 1u);
  EXPECT_EQ(ack[0].result, server::kPaidCoinsShort);
  EXPECT_EQ(ack[0].coins, 29);
  EXPECT_EQ(coinsOf(poor), 29);
  EXPECT_TRUE(received<proto::RoomConnectMicGranted>(out, poor).empty());

  // Once the owner has left the paid mic there is nothing to buy.
  takeMic(owner, 0);
  out = from(poor, proto::build(proto::RoomBuyPaidMic{poor.header(), 10002, 4, 3, 0, 0}));
  EXPECT_EQ(received<proto::RoomBuyPaidMicAck>(out, poor).at(0).result, server::kPaidMicGone);
}

// A paid viewing ends with the mic it paid for: the owner leaving it, or the room, takes every
// ticket back, and the viewers' panels close on the mic change or the leaving notice. Nothing
// is charged by the minute, so nobody is told his coins ran out (that would be untrue).
TEST_F(RoomPrivateMicTest, APaidViewingEndsWithItsMicAndIsNeverBlamedOnCoins) {
  Member owner = join(10002), viewer = join(10007);
  auto buy = [&] {
    auto out = from(viewer, proto::build(proto::RoomBuyPaidMic{viewer.header(), 10002, 4, 3, 0, 0}));
    EXPECT_EQ(received<proto::RoomBuyPaidMicAck>(out, viewer).at(0).result, server::kPaidDone);
    return splitTicket(received<proto::RoomConnectMicGranted>(out, viewer).at(0).stream).second;
  };
  std::string stream = takeMic(owner, 5, 4, 3);
  const std::int32_t before = coinsOf(viewer);
  std::string ticket = buy();
  ASSERT_TRUE(grants().mayPlay(stream, ticket, kClientIP));

  auto out = from(owner, proto::build(proto::RoomMicRequest{owner.header(), 0, 0, 0}));
  EXPECT_EQ(received<proto::RoomMicChanged>(out, viewer).at(0).micKind, 0);
  EXPECT_TRUE(portsGetting(out, proto::cmdRoomPaidViewEnded).empty());
  EXPECT_FALSE(grants().mayPlay(stream, ticket, kClientIP));

  // A new paid mic is a new viewing, paid for again.
  stream = takeMic(owner, 5, 4, 3);
  ticket = buy();
  EXPECT_EQ(coinsOf(viewer), before - 60);
  ASSERT_TRUE(grants().mayPlay(stream, ticket, kClientIP));
  out = from(owner, proto::build(proto::RoomLeave{owner.prefix()}));
  EXPECT_TRUE(portsGetting(out, proto::cmdRoomPaidViewEnded).empty());
  EXPECT_FALSE(grants().mayPlay(stream, ticket, kClientIP));
}

// The owner re-opens his paid mic at a higher price between the offer and the purchase: the
// viewer is charged nothing for terms he never saw, and the new offer is his to take.
TEST_F(RoomPrivateMicTest, APurchaseChargesOnlyTheTermsTheViewerAccepted) {
  Member owner = join(10002), viewer = join(10007);
  takeMic(owner, 5, 4, 3);  // three cakes of 10 coins
  const auto offer = received<proto::RoomPaidMicOffer>(watch(viewer, owner), viewer).at(0);
  takeMic(owner, 0);
  const std::string dearer = takeMic(owner, 5, 13, 9);  // nine gifts of 5000 coins
  const std::int32_t before = coinsOf(viewer);
  const std::int32_t ownerPoints = store_.account(10002)->points;

  auto out = from(viewer, proto::build(proto::RoomBuyPaidMic{viewer.header(), 10002, offer.giftId,
                                                             offer.giftCount, 0, 0}));
  EXPECT_EQ(received<proto::RoomBuyPaidMicAck>(out, viewer).at(0).result, server::kPaidMicGone);
  EXPECT_TRUE(received<proto::RoomConnectMicGranted>(out, viewer).empty());
  EXPECT_EQ(coinsOf(viewer), before);
  EXPECT_EQ(store_.account(10002)->points, ownerPoints);

  const auto fresh = received<proto::RoomPaidMicOffer>(watch(viewer, owner), viewer).at(0);
  EXPECT_EQ(fresh.giftId, 13);
  EXPECT_EQ(fresh.giftCount, 9);
  out = from(viewer, proto::build(proto::RoomBuyPaidMic{viewer.header(), 10002, fresh.giftId, fresh.giftCount, 0, 0}));
  EXPECT_EQ(received<proto::RoomBuyPaidMicAck>(out, viewer).at(0).result, server::kPaidDone);
  EXPECT_TRUE(mayPlayGranted(out, viewer, dearer));
  EXPECT_EQ(coinsOf(viewer), before - 45000);
}

TEST_F(RoomPrivateMicTest, APaidMicNeedsAGiftTheSiteSells) {
  Member owner = join(10002);
  struct Case {
    std::uint32_t gift, count;
  };
  for (const Case c : {Case{0, 1}, Case{999, 1}, Case{4, 0}, Case{4, 10000}}) {
    const auto acks = received<proto::RoomMicAck>(
        from(owner, proto::build(proto::RoomMicRequest{owner.header(), 5, c.gift, c.count})), owner);
    ASSERT_EQ(acks.size(), 1u);
    EXPECT_EQ(acks[0].result, server::kMicFailed) << c.gift << " x " << c.count;
  }
}

TEST_F(RoomPrivateMicTest, StoppingAndForbiddingTakeTheTicketBack) {
  Member owner = join(10007), a = join(10008), b = join(10009);
  const std::string stream = takeMic(owner, 2);
  const auto ticketA = splitTicket(received<proto::RoomConnectMicGranted>(watch(a, owner), a).at(0).stream).second;
  const auto ticketB = splitTicket(received<proto::RoomConnectMicGranted>(watch(b, owner), b).at(0).stream).second;
  ASSERT_NE(ticketA, ticketB);

  auto out = from(a, proto::build(proto::RoomStopWatch{a.header(), 10007}));
  EXPECT_EQ(received<proto::RoomStopWatch>(out, owner).at(0).user, 10008u);
  EXPECT_FALSE(grants().mayPlay(stream, ticketA, kClientIP));
  EXPECT_TRUE(grants().mayPlay(stream, ticketB, kClientIP));

  out = from(owner, proto::build(proto::RoomForbidWatch{owner.header(), 10009}));
  const auto ack = received<proto::RoomForbidWatchAck>(out, owner);
  ASSERT_EQ(ack.size(), 1u);
  EXPECT_EQ(ack[0].result, server::kForbidDone);
  EXPECT_EQ(ack[0].viewer, 10009u);
  EXPECT_EQ(received<proto::RoomForbidWatch>(out, b).at(0).user, 10007u);
  EXPECT_FALSE(grants().mayPlay(stream, ticketB, kClientIP));

  // Without a private mic there is nobody to forbid.
  out = from(a, proto::build(proto::RoomForbidWatch{a.header(), 10009}));
  EXPECT_EQ(received<proto::RoomForbidWatchAck>(out, a).at(0).result, server::kForbidRefused);
}

TEST_F(RoomPrivateMicTest, AManagerTakingAPrivateMicAwayTellsTheRoomOnceAndEndsItsTickets) {
  Member manager = join(10003), owner = join(10007), viewer = join(10008), other = join(10009);
  const std::string stream = takeMic(owner, 2);
  const auto ticket = splitTicket(received<proto::RoomConnectMicGranted>(watch(viewer, owner), viewer).at(0).stream).second;
  ASSERT_TRUE(grants().mayPlay(stream, ticket, kClientIP));

  auto out = from(manager, proto::build(proto::RoomHoldMic{manager.prefix(), 10007, true}));
  const proto::RoomPrivateMicDropped dropped{10003, kRoom, 10007, server::kDropDone};
  for (const Member* m : {&manager, &owner, &viewer, &other}) {
    EXPECT_EQ(received<proto::RoomPrivateMicDropped>(out, *m), std::vector{dropped}) << m->self.userId;
  }
  // The drop is the whole news: no hold answer, mic answer or mic change repeats it.
  EXPECT_TRUE(portsGetting(out, proto::cmdRoomHoldMicAck).empty());
  EXPECT_TRUE(portsGetting(out, proto::cmdRoomMicAck).empty());
  EXPECT_TRUE(portsGetting(out, proto::cmdRoomMicChanged).empty());
  EXPECT_FALSE(publishes(stream));
  EXPECT_FALSE(grants().mayPlay(stream, ticket, kClientIP));
  EXPECT_EQ(dispatcher_.micBoard().kindOf(kRoom, 10007), 0);
  // Once off, there is nothing left to take: the plain hold answer says so.
  out = from(manager, proto::build(proto::RoomHoldMic{manager.prefix(), 10007, true}));
  EXPECT_TRUE(received<proto::RoomPrivateMicDropped>(out, manager).empty());
  EXPECT_EQ(received<proto::RoomHoldMicAck>(out, manager).at(0).result, 1);
}

TEST_F(RoomPrivateMicTest, APrivateMicStaysWhenItsOwnerOutranksTheOperatorOrTheOperatorHasNoRight) {
  Member manager = join(10003), vice = join(10002), plain = join(10008);
  const std::string stream = takeMic(vice, 2);

  auto out = from(manager, proto::build(proto::RoomHoldMic{manager.prefix(), 10002, true}));
  const proto::RoomPrivateMicDropped outranked{10003, kRoom, 10002, server::kDropOutranked};
  EXPECT_EQ(received<proto::RoomPrivateMicDropped>(out, manager), std::vector{outranked});
  EXPECT_EQ(portsGetting(out, proto::cmdRoomPrivateMicDropped), std::set{manager.roomPort});

  // Without the hold right at all it is the plain refusal, and nobody else hears of it.
  out = from(plain, proto::build(proto::RoomHoldMic{plain.prefix(), 10002, true}));
  EXPECT_EQ(received<proto::RoomHoldMicAck>(out, plain).at(0).result, 1);
  EXPECT_TRUE(portsGetting(out, proto::cmdRoomPrivateMicDropped).empty());
  EXPECT_TRUE(publishes(stream));
}

TEST_F(RoomPrivateMicTest, RecordingConsentComesOnlyFromTheRecordedUser) {
  Member requester = join(10007), recorded = join(10008), other = join(10009);
  takeMic(recorded, 1);
  auto out = from(requester, proto::build(proto::RoomRecordRequest{requester.prefix(), 10008}));
  const auto asked = received<proto::RoomRecordRequest>(out, recorded);
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].user, 10007u);
  EXPECT_EQ(asked[0].prefix.userId, 10008u);

  // Another user's "yes" in the recorded user's name is not relayed.
  out = from(other, proto::build(proto::RoomRecordAnswer{10008, kRoom, 1, 10007, true}));
  EXPECT_TRUE(received<proto::RoomRecordAnswer>(out, requester).empty());
  out = from(other, proto::build(proto::RoomRecordAnswer{10009, kRoom, 1, 10007, true}));
  EXPECT_TRUE(received<proto::RoomRecordAnswer>(out, requester).empty());

  out = from(recorded, proto::build(proto::RoomRecordAnswer{10008, kRoom, 5, 10007, true}));
  const auto answer = received<proto::RoomRecordAnswer>(out, requester);
  ASSERT_EQ(answer.size(), 1u);
  EXPECT_TRUE(answer[0].allowed);
  EXPECT_EQ(answer[0].user, 10008u);
  EXPECT_EQ(answer[0].micKind, 1);  // the mic he holds, as the server knows it
  // One request, one answer.
  out = from(recorded, proto::build(proto::RoomRecordAnswer{10008, kRoom, 1, 10007, true}));
  EXPECT_TRUE(received<proto::RoomRecordAnswer>(out, requester).empty());
}

TEST_F(RoomPrivateMicTest, AnswersForAUserWhoLeftAreHarmless) {
  Member owner = join(10002), manager = join(10003);
  takeMic(owner, 4);
  watch(manager, owner);
  from(manager, proto::build(proto::RoomLeave{manager.prefix()}));
  const auto out = from(owner, proto::build(proto::RoomConnectMicAnswer{owner.header(), 10003, true}));
  EXPECT_TRUE(out.empty());
  EXPECT_EQ(grants().size(), 1u);
}

}  // namespace
}  // namespace server_test
