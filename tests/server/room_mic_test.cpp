// The room server's public mics on the dispatcher, with the test's own time: grants and their
// stream names with the publish key only the holder hears, refusals, mics the room's settings
// close, the queue and its promotion, a departure, and the free-mic time.

#include <deque>

#include "server_room_fixture.h"

namespace server_test {
namespace {

class RoomMicTest : public RoomFixture {
 protected:
  std::vector<server::Datagram> ask(const Member& m, std::uint8_t kind, std::uint32_t gift = 0,
                                    std::uint32_t count = 0) {
    return from(m, proto::build(proto::RoomMicRequest{m.header(), kind, gift, count}));
  }
  proto::RoomMicAck ackOf(const std::vector<server::Datagram>& out, const Member& m) {
    auto acks = received<proto::RoomMicAck>(out, m);
    EXPECT_EQ(acks.size(), 1u);
    return acks.empty() ? proto::RoomMicAck{} : acks.back();
  }
  const server::StreamGrants& grants() { return dispatcher_.streamGrants(); }
  // The name of a holder's "NAME?key=K" and its key.
  static std::pair<std::string, std::string> splitKey(const std::string& publishPath) {
    const auto at = publishPath.find("?key=");
    if (at == std::string::npos) return {publishPath, ""};
    return {publishPath.substr(0, at), publishPath.substr(at + 5)};
  }
  // Whether the stream text a mic answer handed its holder publishes.
  bool publishes(const std::string& publishPath) {
    const auto [name, key] = splitKey(publishPath);
    return grants().mayPublish(name, key);
  }
  static std::string nameOf(const std::string& publishPath) { return splitKey(publishPath).first; }
};

TEST_F(RoomMicTest, AGrantHandsOutANameTheOthersHearAndOnlyWhileHeld) {
  Member a = join(10007);
  Member b = join(10008);
  auto out = ask(a, 1);
  const auto ack = ackOf(out, a);
  EXPECT_EQ(ack.result, server::kMicDone);
  EXPECT_EQ(ack.micKind, 1);
  EXPECT_EQ(ack.micIndex, 0);
  EXPECT_EQ(ack.micTimeMs, 10u * 60000u);  // the demo room's free-mic minutes
  // The holder hears "NAME?key=K"; the others hear the name, which plays but never publishes.
  const auto [name, key] = splitKey(ack.stream);
  EXPECT_EQ(name.size(), 33u);
  EXPECT_EQ(key.size(), 32u);
  EXPECT_TRUE(publishes(ack.stream));
  EXPECT_FALSE(grants().mayPublish(name, ""));
  EXPECT_FALSE(grants().mayPublish(name, "0123456789abcdef0123456789abcdef"));
  EXPECT_TRUE(grants().mayPlay(name, "", kClientIP));
  const auto told = received<proto::RoomMicChanged>(out, b);
  ASSERT_EQ(told.size(), 1u);
  EXPECT_EQ(told[0].user, 10007u);
  EXPECT_EQ(told[0].stream, name);
  EXPECT_TRUE(received<proto::RoomMicChanged>(out, a).empty());

  out = ask(a, 0);
  EXPECT_EQ(ackOf(out, a).micKind, 0);
  EXPECT_FALSE(publishes(ack.stream));
  EXPECT_EQ(received<proto::RoomMicChanged>(out, b).at(0).micKind, 0);
}

TEST_F(RoomMicTest, RefusalsKeepTheStateAsItWas) {
  Member a = join(10007);
  ask(a, 1);
  struct Case {
    std::uint8_t kind;
    std::uint32_t gift;
    std::int32_t result;
  };
  const Case cases[] = {
      {1, 0, server::kMicSameKind},     // the mic he holds
      {6, 0, server::kMicFailed},       // the queue is for those off the mics
      {9, 0, server::kMicNotAllowed},   // no such kind
      {5, 33, server::kMicNotAllowed},  // not a plain user's kind
  };
  for (const Case& c : cases) {
    const auto ack = ackOf(ask(a, c.kind, c.gift, c.gift ? 1 : 0), a);
    EXPECT_EQ(ack.result, c.result) << int(c.kind);
    EXPECT_EQ(ack.micKind, 1) << int(c.kind);
  }
  EXPECT_EQ(grants().size(), 1u);
}

TEST_F(RoomMicTest, TheQueueTakesOverWhenAllAreHeldAndMovesUpInOrder) {
  Member a = join(10007), b = join(10008), c = join(10009), d = join(10010), e = join(10006);
  ask(a, 1);
  ask(b, 1);
  ask(c, 1);
  auto out = ask(d, 1);
  EXPECT_EQ(ackOf(out, d).result, server::kMicQueuedInstead);
  EXPECT_EQ(received<proto::RoomMicQueue>(out, a).at(0).queue, std::vector<std::uint32_t>{10010});
  out = ask(e, 6);
  EXPECT_EQ(ackOf(out, e).result, server::kMicDone);
  EXPECT_EQ(received<proto::RoomMicQueue>(out, a).at(0).queue, (std::vector<std::uint32_t>{10010, 10006}));

  // B leaves the room: his mic goes to D, the first who waits, under a fresh name.
  out = from(b, proto::build(proto::RoomLeave{b.prefix()}));
  const auto promoted = ackOf(out, d);
  EXPECT_EQ(promoted.result, server::kMicDone);
  EXPECT_EQ(promoted.micIndex, 1);
  EXPECT_TRUE(publishes(promoted.stream));
  EXPECT_EQ(received<proto::RoomMicQueue>(out, a).back().queue, std::vector<std::uint32_t>{10006});
  EXPECT_EQ(grants().size(), 3u);

  // A newcomer's list carries the kinds; the queue comes in its order.
  Member f = join(10005);
  const auto queue = received<proto::RoomMicQueue>(lastJoin_, f);
  ASSERT_EQ(queue.size(), 1u);
  EXPECT_EQ(queue[0].queue, std::vector<std::uint32_t>{10006});
  // Only public mics' streams are handed to whoever asks.
  out = from(f, proto::build(proto::RoomGetMicStream{f.header(), 10010, 0, 0}));
  const auto stream = received<proto::RoomPublicMicStream>(out, f);
  ASSERT_EQ(stream.size(), 1u);
  EXPECT_EQ(stream[0].mic.stream, nameOf(promoted.stream));
  EXPECT_EQ(stream[0].mic.micIndex, 1);
  ask(e, 0);
  EXPECT_TRUE(received<proto::RoomPublicMicStream>(from(f, proto::build(proto::RoomGetMicStream{f.header(), 10006, 0, 0})), f).empty());
}

TEST_F(RoomMicTest, APrivateMicsNameIsToldToNobodyElse) {
  Member a = join(10007);
  Member b = join(10008);
  auto out = ask(a, 2);
  const auto ack = ackOf(out, a);
  EXPECT_EQ(ack.micKind, 2);
  EXPECT_TRUE(publishes(ack.stream));
  EXPECT_FALSE(grants().mayPlay(nameOf(ack.stream), "", kClientIP));
  const auto told = received<proto::RoomMicChanged>(out, b);
  ASSERT_EQ(told.size(), 1u);
  EXPECT_EQ(told[0].micKind, 2);
  EXPECT_TRUE(told[0].stream.empty());
}

TEST_F(RoomMicTest, MicsTheRoomsSettingsCloseAreNeitherGrantedNorWaitedFor) {
  // Bit 2i of the mic bits opens public mic i: only mic 2 is open.
  changeRoom([](proto::RoomInfo& r) { r.micBits = 0x04; });
  Member manager = join(10003), a = join(10007), b = join(10008), c = join(10009), d = join(10010);
  auto out = ask(a, 1);
  EXPECT_EQ(ackOf(out, a).result, server::kMicDone);
  EXPECT_EQ(ackOf(out, a).micIndex, 1);
  // The open mic is held: the next one waits, though mics 1 and 3 are free, and no manager
  // puts anybody on them.
  EXPECT_EQ(ackOf(ask(b, 1), b).result, server::kMicQueuedInstead);
  const auto held = received<proto::RoomHoldMicAck>(
      from(manager, proto::build(proto::RoomHoldMic{manager.prefix(), 10009, false})), manager);
  ASSERT_EQ(held.size(), 1u);
  EXPECT_EQ(held[0].result, 3);
  EXPECT_EQ(grants().size(), 1u);

  // A leaves: the waiting B takes the open mic, not a closed one.
  out = ask(a, 0);
  EXPECT_EQ(ackOf(out, b).micIndex, 1);

  // Every mic closed: a request is refused and changes nothing; the queue still takes names.
  changeRoom([](proto::RoomInfo& r) { r.micBits = 0x2A; });  // free-mic bits alone open nothing
  ASSERT_TRUE(dispatcher_.roomChanged(kRoom));
  const auto refused = ackOf(ask(c, 1), c);
  EXPECT_EQ(refused.result, server::kMicFailed);
  EXPECT_EQ(refused.micKind, 0);
  EXPECT_EQ(ackOf(ask(d, 6), d).result, server::kMicDone);
  // B leaves the mic he holds: it is closed now, so D keeps waiting, tick after tick.
  out = ask(b, 0);
  EXPECT_TRUE(received<proto::RoomMicAck>(out, d).empty());
  now_ += 1000;
  EXPECT_TRUE(received<proto::RoomMicAck>(dispatcher_.tick(now_), d).empty());
  EXPECT_EQ(dispatcher_.micBoard().kindOf(kRoom, 10010), server::kMicQueue);

  // The owner opens mic 3: the first who waits takes it at the next tick.
  changeRoom([](proto::RoomInfo& r) { r.micBits = 0x10; });
  ASSERT_TRUE(dispatcher_.roomChanged(kRoom));
  now_ += 1000;
  const auto promoted = received<proto::RoomMicAck>(dispatcher_.tick(now_), d);
  ASSERT_EQ(promoted.size(), 1u);
  EXPECT_EQ(promoted[0].micKind, 1);
  EXPECT_EQ(promoted[0].micIndex, 2);
  EXPECT_TRUE(publishes(promoted[0].stream));
}

TEST_F(RoomMicTest, AManagerPutsUsersOnAndTakesThemOff) {
  Member manager = join(10003), a = join(10007), b = join(10008), c = join(10009), d = join(10010);
  auto hold = [&](const Member& by, std::uint32_t user, bool takeOff) {
    return from(by, proto::build(proto::RoomHoldMic{by.prefix(), user, takeOff}));
  };
  auto holdAck = [&](const std::vector<server::Datagram>& out, const Member& by) {
    auto acks = received<proto::RoomHoldMicAck>(out, by);
    EXPECT_EQ(acks.size(), 1u);
    return acks.empty() ? proto::RoomHoldMicAck{} : acks[0];
  };
  auto out = hold(manager, 10007, false);
  EXPECT_EQ(holdAck(out, manager).result, 0);
  EXPECT_EQ(holdAck(out, manager).name, "演示7");
  const auto moved = ackOf(out, a);
  EXPECT_EQ(moved.micKind, 1);
  EXPECT_EQ(moved.operatorId, 10003u);
  EXPECT_TRUE(publishes(moved.stream));

  struct Case {
    const char* name;
    const Member* by;
    std::uint32_t user;
    bool takeOff;
    std::int32_t result;
  };
  const Case cases[] = {
      {"a plain user has no right", &b, 10009, false, 1},
      {"already on a mic", &manager, 10007, false, 4},
      {"not in the room", &manager, 10005, false, 2},
      {"nothing to take off", &manager, 10008, true, 1},
  };
  for (const Case& k : cases) EXPECT_EQ(holdAck(hold(*k.by, k.user, k.takeOff), *k.by).result, k.result) << k.name;

  hold(manager, 10008, false);
  hold(manager, 10009, false);
  EXPECT_EQ(holdAck(hold(manager, 10010, false), manager).result, 3);  // all three held
  EXPECT_EQ(ackOf(from(d, proto::build(proto::RoomMicRequest{d.header(), 0, 0, 0})), d).result, server::kMicSameKind);

  out = hold(manager, 10007, true);
  EXPECT_EQ(holdAck(out, manager).result, 0);
  EXPECT_EQ(ackOf(out, a).micKind, 0);
  EXPECT_EQ(ackOf(out, a).operatorId, 10003u);
  EXPECT_FALSE(publishes(moved.stream));
  EXPECT_EQ(received<proto::RoomMicChanged>(out, c).at(0).micKind, 0);
}

TEST_F(RoomMicTest, AManagerMovesTheQueueWithinItsEnds) {
  Member manager = join(10003), a = join(10007), b = join(10008), c = join(10009), d = join(10010);
  for (const Member* m : {&a, &b, &c}) from(*m, proto::build(proto::RoomMicRequest{m->header(), 6, 0, 0}));
  auto move = [&](const Member& by, std::uint32_t user, proto::MoveDirection direction) {
    return from(by, proto::build(proto::RoomMoveQueue{by.prefix(), user, 0, direction}));
  };
  auto queue = [&] { return dispatcher_.micBoard().find(kRoom)->queue; };
  struct Case {
    std::uint32_t user;
    proto::MoveDirection direction;
    std::deque<std::uint32_t> after;
    bool announced;
  };
  const Case cases[] = {
      {10009, proto::MoveDirection::FirstUp, {10009, 10007, 10008}, true},
      {10009, proto::MoveDirection::MoveUp, {10009, 10007, 10008}, false},  // at the top already
      {10007, proto::MoveDirection::MoveDown, {10009, 10008, 10007}, true},
      {10007, proto::MoveDirection::MoveDown, {10009, 10008, 10007}, false},  // at the bottom
      {10009, proto::MoveDirection::LastDown, {10008, 10007, 10009}, true},
      {10010, proto::MoveDirection::FirstUp, {10008, 10007, 10009}, false},  // not queued
  };
  for (const Case& k : cases) {
    const auto out = move(manager, k.user, k.direction);
    EXPECT_EQ(queue(), k.after) << k.user;
    const auto told = received<proto::RoomQueueMoved>(out, d);
    EXPECT_EQ(told.size(), k.announced ? 1u : 0u) << k.user;
  }
  // A plain user may not move it.
  const auto out = move(a, 10007, proto::MoveDirection::FirstUp);
  EXPECT_EQ(received<proto::RoomMoveQueueAck>(out, a).at(0).result, 1);
  EXPECT_EQ(queue(), (std::deque<std::uint32_t>{10008, 10007, 10009}));
}

TEST_F(RoomMicTest, AddingMicTimeNeedsTheRightAndAPublicMic) {
  Member manager = join(10003), a = join(10007), b = join(10008);
  from(a, proto::build(proto::RoomMicRequest{a.header(), 1, 0, 0}));
  auto add = [&](const Member& by, std::uint32_t user) {
    return from(by, proto::build(proto::RoomAddMicTime{by.prefix(), user}));
  };
  auto out = add(manager, 10007);
  const auto told = received<proto::RoomMicTimeAdded>(out, b);
  ASSERT_EQ(told.size(), 1u);
  EXPECT_EQ(told[0].userA, 10007u);
  EXPECT_EQ(told[0].userB, 10003u);
  EXPECT_EQ(dispatcher_.micBoard().find(kRoom)->publicMics[0].micTimeMs, 15u * 60000u);
  EXPECT_EQ(received<proto::RoomAddMicTimeAck>(add(b, 10007), b).at(0).result, 2);        // no right
  EXPECT_EQ(received<proto::RoomAddMicTimeAck>(add(manager, 10005), manager).at(0).result, 1);  // not here
  EXPECT_EQ(received<proto::RoomAddMicTimeAck>(add(manager, 10008), manager).at(0).result, 3);  // no public mic
}

// Enough additions to carry the 32-bit count of milliseconds past its end and round to two
// minutes: the time stops at its ceiling instead, and the mic is not taken back early.
TEST_F(RoomMicTest, AddedMicTimeStopsAtItsCeilingInsteadOfWrappingRound) {
  config_.roomTimeoutMs = 3600000;
  config_.hallTimeoutMs = 3600000;
  Member manager = join(10003), a = join(10007);
  ask(a, 1);
  const std::uint32_t start = dispatcher_.micBoard().find(kRoom)->publicMics[0].micTimeMs;
  ASSERT_EQ(start, 10u * 60000u);
  const std::uint64_t adds = ((std::uint64_t{1} << 32) - start) / (5 * 60000) + 1;
  std::uint32_t highest = start;
  for (std::uint64_t i = 0; i < adds; ++i) {
    from(manager, proto::build(proto::RoomAddMicTime{manager.prefix(), 10007}));
    const std::uint32_t now = dispatcher_.micBoard().find(kRoom)->publicMics[0].micTimeMs;
    ASSERT_GE(now, highest) << "after " << i + 1 << " additions";
    highest = now;
  }
  EXPECT_EQ(highest, 60000000u);
  now_ += 10 * 60000;
  EXPECT_TRUE(received<proto::RoomMicAck>(dispatcher_.tick(now_), a).empty());
  EXPECT_EQ(dispatcher_.micBoard().kindOf(kRoom, 10007), 1);
}

TEST_F(RoomMicTest, AFreeMicIsTakenBackWhenItsTimeRunsOut) {
  // Nobody sends keep-alives here: the presences must outlast the mic time.
  config_.roomTimeoutMs = 3600000;
  config_.hallTimeoutMs = 3600000;
  Member a = join(10007), b = join(10008);
  ask(a, 1);
  ask(b, 6);
  now_ += 10 * 60000 - 1;
  EXPECT_TRUE(received<proto::RoomMicAck>(dispatcher_.tick(now_), a).empty());
  now_ += 1;
  const auto out = dispatcher_.tick(now_);
  EXPECT_EQ(ackOf(out, a).micKind, 0);
  EXPECT_EQ(ackOf(out, b).micKind, 1);  // the queue moves up
}

}  // namespace
}  // namespace server_test
