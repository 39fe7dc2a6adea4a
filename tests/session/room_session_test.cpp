/*
 * Feeds a RoomSession scripted server records through RoomHarness and checks what reaches the
 * harness's sent list and its view. Time moves only when a FakeClock, or a CostClock whose reads
 * cost time, is advanced and tick is called, so keep-alive periods, timeouts and gift-line spacing
 * are counted in 30 ms ticks. Records queued from the room server are read on the next tick, and
 * outgoing records are checked by command through countSent or sentCommands. Table tests build a
 * fresh clock and harness for each case, so no state crosses rows.
 */
#include "session/room/room_session.h"

#include <gtest/gtest.h>

#include "base/clock.h"
#include "proto/record.h"
#include "session/hall/hall_shared.h"
#include "room_fixture.h"
#include "user_fixtures.h"

namespace {

using session::ChatScreen;
using session::RoomState;
using session::SystemLine;
using session_test::kOwnId;
using session_test::kRoomId;
using session_test::kServerIp;
using session_test::RoomHarness;

// Builds the server's keep-alive answer. The address and port it reports are what later
// keep-alives must carry back, as the prefix checks show.
proto::Bytes keepAliveAck(std::uint32_t ip = 0x0A000001, std::uint16_t port = 4321) {
  return proto::build(proto::RoomKeepAliveAck{kOwnId, kRoomId, ip, port});
}

proto::Bytes mediaServers(const std::string& list) {
  return proto::build(proto::RoomMediaServers{kRoomId, list});
}

// Writes a 25-byte kick answer field by field instead of through build, so a test can set any
// result, reason and user. Result -1 gives the refusal line, and reasons 10 and 4 naming the own
// id end the room.
proto::Bytes kickAck(std::int32_t result, std::uint8_t reason, std::uint32_t user) {
  proto::RecordWriter w(25, proto::cmdRoomKickAck);
  w.putI32(16, result).putU8(20, reason).putU32(21, user);
  return w.take();
}

// Writes a 21-byte kicked record. The tests pass -4 or -3 as op for removals by the system, or a
// user id as op when a user put someone out; the last field names who was removed.
proto::Bytes kicked(std::int32_t op, std::uint32_t user) {
  proto::RecordWriter w(21, proto::cmdRoomKicked);
  w.putI32(8, op).putU8(16, 1).putU32(17, user);
  return w.take();
}

// One FakeClock starting at 5000 ms and one harness bound to it, so every test in the fixture sees
// the same clock the room reads.
class RoomSessionTest : public ::testing::Test {
 protected:
  // One tick every 30 ms for `ms` milliseconds.
  void run(base::TickMs ms) {
    // Advances the clock before each tick and rounds up: run(20000) makes 667 ticks and moves the
    // clock 20010 ms, while run(30) is exactly one tick.
    for (base::TickMs t = 0; t < ms; t += session::RoomSession::kProcessTickMs) {
      clock.advance(session::RoomSession::kProcessTickMs);
      h.tick();
    }
  }
  // Counts matching records over everything sent since the harness began, or since a test last
  // cleared h.sent; the bool adds as 0 or 1.
  std::size_t countSent(std::uint32_t command) const {
    std::size_t n = 0;
    for (const auto& r : h.sent) n += r.command() == command;
    return n;
  }

  base::FakeClock clock{5000};
  RoomHarness h{clock};
};

// The join goes to the room server's address on a port chosen by the room's line number. Each row
// pairs a line with its expected port, and the single sent record must decode as a RoomJoin.
TEST_F(RoomSessionTest, EnterPicksTheServerPortByLineAndSendsTheJoin) {
  struct Case {
    std::uint16_t line;
    std::uint16_t port;
  };
  for (const Case c : {Case{1, 20011}, Case{2, 20022}, Case{3, 20033}, Case{7, 23000}}) {
    base::FakeClock c2;
    // The 9 and the string given in these options come back inside the join record, showing that
    // the join carries option values.
    RoomHarness room(c2, {}, session::RoomSessionOptions{10, 9, "0011223344AA", {}, {}});
    room.enter(session_test::demoSelf(), session_test::demoRoom(c.line));
    ASSERT_EQ(room.sent.size(), 1u) << c.line;
    EXPECT_EQ(room.sent[0].ip, kServerIp);
    EXPECT_EQ(room.sent[0].port, c.port) << c.line;
    auto join = proto::read<proto::RoomJoin>(room.sent[0].data);
    ASSERT_TRUE(join);
    EXPECT_EQ(*join, (proto::RoomJoin{kOwnId, kRoomId, 77, 9, "0011223344AA"}));
    EXPECT_EQ(room.room().state(), RoomState::Entered);
  }
}

// Panel 0 closed and panel 1 open follow from the demo room's mic bits.
TEST_F(RoomSessionTest, PublicPanelsOpenByTheirMicBits) {
  h.enter();
  EXPECT_EQ(h.view.panels, (std::vector<std::pair<std::size_t, bool>>{{0, false}, {1, true}}));
}

// The keep-alive fires on the 1001st tick, not the 1000th. After 1000 ticks (30000 ms) none has
// gone out, one more tick sends it, and another 1001 ticks send the second. Its prefix carries the
// address and port from the answer queued beforehand.
TEST_F(RoomSessionTest, KeepAliveGoesOutEvery1001TicksWithTheReportedAddress) {
  h.enter();
  h.queue(keepAliveAck(0x0A000001, 4321));
  for (int i = 0; i < 1000; ++i) {
    clock.advance(30);
    h.tick();
  }
  EXPECT_EQ(countSent(proto::cmdRoomKeepAlive), 0u);
  clock.advance(30);
  h.tick();
  ASSERT_EQ(countSent(proto::cmdRoomKeepAlive), 1u);
  const auto prefix = proto::decode<proto::RoomPrefix>(h.sent.back().data);
  EXPECT_EQ(prefix, (proto::RoomPrefix{kOwnId, kRoomId, 77, 0x0A000001, 4321}));
  for (int i = 0; i < 1001; ++i) {
    clock.advance(30);
    h.tick();
  }
  EXPECT_EQ(countSent(proto::cmdRoomKeepAlive), 2u);
}

// With no answer at all, the room ends with the timeout text after more than 300000 ms but within
// one keep-alive period (30030 ms) past it. The loop stops at 400000 ms so that a failing room
// cannot spin forever.
TEST_F(RoomSessionTest, SilentServerEndsTheRoomAfter300Seconds) {
  const base::TickMs entered = clock.now();
  h.enter();
  while (h.view.exits.empty() && base::elapsedMs(clock.now(), entered) < 400000) run(30);
  ASSERT_EQ(h.view.exits, std::vector<std::string>{"因网络连接超时退出房间！"});
  const base::TickMs after = base::elapsedMs(clock.now(), entered);
  EXPECT_GT(after, 300000u);
  EXPECT_LE(after, 300000u + 30030u);  // within one keep-alive period
  EXPECT_TRUE(h.room().ended());
}

// One answer every 20010 ms, 30 times over, spans about 600 s, twice the silence limit, so only
// the answers keep the room open.
TEST_F(RoomSessionTest, AnsweredKeepAlivesKeepTheRoom) {
  h.enter();
  for (int i = 0; i < 30; ++i) {
    h.queue(keepAliveAck());
    run(20000);
  }
  EXPECT_TRUE(h.view.exits.empty());
  EXPECT_FALSE(h.room().ended());
}

// A record from the server IP on the wrong port and one from another IP on the right port are both
// dropped and counted. Only the record from the room server's address and port reaches the view.
TEST_F(RoomSessionTest, OnlyTheRoomServerIsHeard) {
  h.enter();
  h.inbound.push_back(net::InboundMessage{kServerIp, 9999, mediaServers("a")});
  h.inbound.push_back(net::InboundMessage{0x0200007F, 20011, mediaServers("b")});
  h.queue(mediaServers("c"));
  run(30);
  ASSERT_EQ(h.view.mediaServers.size(), 1u);
  EXPECT_EQ(h.view.mediaServers[0], std::vector<std::string>{"c"});
  EXPECT_EQ(h.room().strangersDropped(), 2u);
}

// The welcome text and the description each show as a red line, while welcome2 made only of spaces
// shows nothing.
TEST_F(RoomSessionTest, JoinAckShowsWelcomeLinesIntervalLineAndGiftShows) {
  proto::RoomInfo room = session_test::demoRoom();
  room.welcome = "欢迎光临";
  room.welcome2 = "   ";
  room.description = "聊天室";
  room.chatIntervalSeconds = 5;
  h.enter(session_test::demoSelf(15), room);
  proto::RoomJoinAck ack{kOwnId, kRoomId, 0x0A000002, 555, {}};
  // Gift-show records are sorted by raw bytes. A record with byte 106 equal to 6 and this room's
  // id in bytes 152-153, low byte first, goes to the runway list. The record with 6 but another
  // room's id and the record with 2 go to the luxury list, giving runway 1 and luxury 2.
  proto::GiftShowRecord runwayHere{}, runwayElsewhere{}, luxury{};
  runwayHere[106] = 6;
  runwayHere[152] = kRoomId & 0xFF;
  runwayHere[153] = kRoomId >> 8;
  runwayElsewhere[106] = 6;
  runwayElsewhere[152] = 7;
  luxury[106] = 2;
  ack.giftShows = {runwayHere, runwayElsewhere, luxury};
  h.queue(proto::build(ack));
  run(30);
  EXPECT_EQ(h.view.html, (std::vector<std::string>{
                             "<FONT STYLE=\"color:#ff0000\">☆欢迎词☆:欢迎光临</FONT><BR>",
                             "<FONT STYLE=\"color:#ff0000\">☆房间说明☆:聊天室</FONT><BR>"}));
  // Level 15 with an interval of 5 gives the registered-user interval line on the private screen.
  ASSERT_EQ(h.view.lines.size(), 1u);
  EXPECT_EQ(h.view.lines[0],
            (SystemLine{2, ChatScreen::Private,
                        "您是注册用户，您进房间5秒后才能发公聊信息，公聊的间隔时间是5秒！"}));
  EXPECT_EQ(h.view.runway, 1u);
  EXPECT_EQ(h.view.luxury, 2u);
  EXPECT_EQ(h.room().state(), RoomState::Joined);
  // The reported address travels in the next keep-alive.
  run(30 * 1001);
  // The port 555 reported in the join answer replaces the earlier one and appears in the
  // keep-alive sent 1001 ticks later.
  EXPECT_EQ(proto::decode<proto::RoomPrefix>(h.sent.back().data).reportedPort, 555);
}

// 8002 is the server's whole list again: both lists are replaced, as on joining.
TEST_F(RoomSessionTest, GiftShowListReplacesTheLuxuryAndRunwayLists) {
  // Each show list replaces both lists instead of adding to them. After the join the counts are
  // runway 1 and luxury 2; a later list of two runway records and one luxury record gives 2 and 1.
  // Each list raises giftShowUpdates by one.
  h.enter();
  proto::GiftShowRecord runwayHere{}, luxury{};
  runwayHere[106] = 6;
  runwayHere[152] = kRoomId & 0xFF;
  runwayHere[153] = kRoomId >> 8;
  luxury[106] = 2;
  h.queue(proto::build(proto::RoomJoinAck{kOwnId, kRoomId, 0x0A000002, 555, {runwayHere, luxury, luxury}}));
  run(30);
  ASSERT_EQ(h.view.giftShowUpdates, 1);
  EXPECT_EQ(h.view.luxury, 2u);
  EXPECT_EQ(h.view.runway, 1u);

  h.queue(proto::build(proto::RoomShowGiftList{kOwnId, kRoomId, {runwayHere, runwayHere, luxury}}));
  run(30);
  ASSERT_EQ(h.view.giftShowUpdates, 2);
  EXPECT_EQ(h.view.luxury, 1u);
  EXPECT_EQ(h.view.runway, 2u);

  // A negative last index carries nothing: both lists end up empty.
  proto::RecordWriter none(20, proto::cmdRoomShowGiftList);
  none.putI32(16, -1);
  h.queue(none.take());
  run(30);
  // The empty list still counts as an update, raising the count to 3.
  ASSERT_EQ(h.view.giftShowUpdates, 3);
  EXPECT_EQ(h.view.luxury, 0u);
  EXPECT_EQ(h.view.runway, 0u);
}

// In these rows the line appears only for level 15 (registered text) or 16 (guest text) with role
// 0 and an interval above 0. Role 2, an interval of 0 or level 10 each leave no line.
TEST(RoomJoinAck, IntervalLineByLevelRoleAndInterval) {
  struct Case {
    std::uint8_t level;
    std::uint8_t role;
    std::int32_t interval;
    const char* line;  // nullptr: none
  };
  const Case cases[] = {
      {15, 0, 3, "您是注册用户，您进房间3秒后才能发公聊信息，公聊的间隔时间是3秒！"},
      {16, 0, 3, "您是游客用户，您进房间3秒后才能发公聊信息，公聊的间隔时间是3秒！"},
      {15, 2, 3, nullptr},
      {16, 0, 0, nullptr},
      {10, 0, 3, nullptr},
  };
  for (const Case& c : cases) {
    base::FakeClock clock;
    RoomHarness h(clock);
    proto::SelfInfo self = session_test::demoSelf(c.level);
    self.roomRole = c.role;
    proto::RoomInfo room = session_test::demoRoom();
    room.chatIntervalSeconds = c.interval;
    h.enter(self, room);
    h.queue(proto::build(proto::RoomJoinAck{kOwnId, kRoomId, 0, 0, {}}));
    h.tick();
    if (c.line) {
      ASSERT_EQ(h.view.lines.size(), 1u) << int(c.level) << "/" << int(c.role);
      EXPECT_EQ(h.view.lines[0].text, c.line);
    } else {
      EXPECT_TRUE(h.view.lines.empty()) << int(c.level) << "/" << int(c.role);
    }
  }
}

// A member of type 2 asks the mic hooks for a kind-2 private mic on joining only when the room's
// honoured-guest flag is set; without the flag no request is recorded.
TEST(RoomJoinAck, HonouredGuestAsksForPrivateMicKind2) {
  for (const bool flag : {true, false}) {
    base::FakeClock clock;
    session_test::RecordingMicHooks mics;
    RoomHarness h(clock, session::RoomHooks{nullptr, nullptr, &mics, nullptr});
    proto::SelfInfo self = session_test::demoSelf();
    self.memberType = 2;
    proto::RoomInfo room = session_test::demoRoom();
    room.honouredGuestPrivateMic = flag;
    h.enter(self, room);
    h.queue(proto::build(proto::RoomJoinAck{kOwnId, kRoomId, 0, 0, {}}));
    h.tick();
    EXPECT_EQ(mics.privateRequests, flag ? std::vector<std::uint8_t>{2} : std::vector<std::uint8_t>{});
  }
}

// Only user 7, who holds a public mic, gets a mic-stream request, with its id at offset 20 of the
// last sent record. User 8 entering again adds no second entry, user 7 leaving is reported and
// removed, and user 4242, never listed, produces no leave.
TEST_F(RoomSessionTest, UserListAsksStreamsOfPublicMicUsersAndTracksArrivals) {
  h.enter();
  proto::RoomUserList list;
  list.roomId = kRoomId;
  list.users = {session_test::U(kOwnId).get(), session_test::U(7).mic(1).get(),
                session_test::U(8).get()};
  h.queue(proto::build(list));
  h.queue(proto::build(proto::RoomUserEntered{kRoomId, session_test::U(9).get()}));
  h.queue(proto::build(proto::RoomUserEntered{kRoomId, session_test::U(8).get()}));
  h.queue(proto::build(proto::RoomUserLeft{7, kRoomId}));
  h.queue(proto::build(proto::RoomUserLeft{4242, kRoomId}));
  run(30);
  ASSERT_EQ(countSent(proto::cmdRoomGetMicStream), 1u);
  EXPECT_EQ(proto::RecordReader(h.sent.back().data).u32(20), 7u);
  EXPECT_EQ(h.view.left, std::vector<std::uint32_t>{7});
  ASSERT_NE(h.room().users(), nullptr);
  EXPECT_NE(h.room().users()->store().listedUser(9), nullptr);
  EXPECT_EQ(h.room().users()->store().listedUser(7), nullptr);
  EXPECT_EQ(h.room().users()->store().count(), 3u);  // own, 8, 9
}

// Every row of the room's own dispatch table with what it shows.
TEST(RoomDispatchTable, RowsShowTheirLines) {
  // Builds a restart notice with its reason as a short string at offset 16. An empty reason drops
  // the reason clause from the line.
  auto restart = [](const std::string& reason) {
    proto::RecordWriter w(16 + 101, proto::cmdRoomRestartNotice);
    w.putShortString(16, 100, reason);
    return w.take();
  };
  auto notice = [] {
    proto::RecordWriter w(55 + 6, proto::cmdRoomNotice);
    // A notice from user 12 whose name carries markup. The expected line shows the name with its
    // angle brackets removed, and the text is copied raw after the 55-byte fixed part.
    w.putU32(8, 12).putShortString(20, 30, "<b>老王</b>").putI32(51, 6);
    proto::Bytes b = w.take();
    const std::string gbk = "\xc3\xf7\xcc\xec\xbc\xfb";  // 明天见
    std::copy(gbk.begin(), gbk.end(), b.begin() + 55);
    return b;
  };
  // Result 0 gives the success line; the other value tested, 3, gives the failure line.
  auto collectAck = [](std::int32_t result) {
    proto::RecordWriter w(20, proto::cmdRoomCollectAck);
    w.putU32(12, kRoomId).putI32(16, result);
    return w.take();
  };
  struct Case {
    const char* name;
    proto::Bytes message;
    std::optional<SystemLine> line;
  };
  // Each row gets a fresh room. A refused kick answer (-1) shows a private line, a successful one
  // for user 9 shows nothing, and no row ends the room.
  const Case cases[] = {
      {"restart with reason", restart("升级"),
       SystemLine{2, ChatScreen::Private, "由于升级,10分钟之后房间重启！"}},
      {"restart without reason", restart(""),
       SystemLine{2, ChatScreen::Private, "10分钟之后房间重启！"}},
      {"notice", notice(),
       SystemLine{4, ChatScreen::Public, "明天见 [b老王/b(12)  发布]", session::LineTitle::RoomNotice}},
      {"collect done", collectAck(0), SystemLine{1, ChatScreen::Private, "收藏1001房间成功！"}},
      {"collect failed", collectAck(3), SystemLine{1, ChatScreen::Private, "收藏1001房间失败！"}},
      {"put-out refused", kickAck(-1, 0, 9),
       SystemLine{2, ChatScreen::Private, "踢用户出房间失败！"}},
      {"put-out done", kickAck(0, 0, 9), std::nullopt},
  };
  for (const Case& c : cases) {
    base::FakeClock clock;
    RoomHarness h(clock);
    h.enter();
    h.queue(c.message);
    h.tick();
    if (c.line) {
      ASSERT_EQ(h.view.lines.size(), 1u) << c.name;
      EXPECT_EQ(h.view.lines[0], *c.line) << c.name;
    } else {
      EXPECT_TRUE(h.view.lines.empty()) << c.name;
    }
    EXPECT_TRUE(h.view.exits.empty()) << c.name;
  }
}

// A level-16 user is refused locally with a kind-1 private line and nothing is sent. Level 15
// sends exactly one collect request and shows no line.
TEST(RoomCollect, AGuestIsRefusedWithAKindOneLineOthersSendTheRequest) {
  for (const std::uint8_t level : {std::uint8_t{16}, std::uint8_t{15}}) {
    base::FakeClock clock;
    RoomHarness h(clock);
    h.enter(session_test::demoSelf(level));
    // Drops the join sent on entering, so only what collect sends is checked.
    h.sent.clear();
    h.room().collect();
    if (level == 16) {
      EXPECT_TRUE(h.sent.empty());
      ASSERT_EQ(h.view.lines.size(), 1u);
      EXPECT_EQ(h.view.lines[0], (SystemLine{1, ChatScreen::Private, "游客不能收藏房间！"}));
    } else {
      EXPECT_TRUE(h.view.lines.empty());
      EXPECT_EQ(h.sentCommands(), std::vector<std::uint32_t>{proto::cmdRoomCollect});
    }
  }
}

TEST_F(RoomSessionTest, RoomRecordChangeKeepsTheServerAddress) {
  h.enter(session_test::demoSelf(), session_test::demoRoom(2));
  proto::RoomInfo changed = session_test::demoRoom(1);
  changed.name = "新名字";
  changed.serverIP = 0x09090909;
  changed.serverPort = 1;
  changed.description = "<b>好</b>";
  proto::RecordWriter w(16 + proto::recordSize<proto::RoomInfo>(), proto::cmdRoomInfoChanged);
  const auto raw = proto::encode(changed);
  w.putBytes(16, raw);
  h.queue(w.take());
  run(30);
  EXPECT_EQ(h.room().room().name, "新名字");
  EXPECT_EQ(h.room().room().description, "好");
  EXPECT_EQ(h.room().room().serverIP, kServerIp);
  EXPECT_EQ(h.view.lines.back(), (SystemLine{2, ChatScreen::Public, "房间信息改变了！"}));
  run(30 * 1001);
  EXPECT_EQ(h.sent.back().ip, kServerIp);
  EXPECT_EQ(h.sent.back().port, 20022);
}

// A clear-screen record and a force-clear-done naming the own user each clear once. The same
// record naming user 9 does not, which gives 2 clears.
TEST_F(RoomSessionTest, NoticesAndScreenClearing) {
  h.enter();
  // The count says 40 but 9 bytes arrived: the text is clipped to what arrived.
  proto::RecordWriter sys(221 + 9, proto::cmdRoomSystemNotice);
  sys.putI32(217, 40);
  proto::Bytes sysBytes = sys.take();
  const std::string text = "<i>hi</i>";
  std::copy(text.begin(), text.end(), sysBytes.begin() + 221);
  h.queue(sysBytes);
  h.queue(proto::RecordWriter(16, proto::cmdRoomClearScreen).take());
  proto::RecordWriter own(12, proto::cmdRoomForceClearDone);
  own.putU32(8, kOwnId);
  proto::RecordWriter other(12, proto::cmdRoomForceClearDone);
  other.putU32(8, 9);
  h.queue(own.take());
  h.queue(other.take());
  run(30);
  ASSERT_EQ(h.view.html.size(), 1u);
  // Markup is stripped from the clipped text, leaving hi inside the red system-notice line.
  EXPECT_EQ(h.view.html[0], "<font style=\"font:10pt 宋体;color:#ff0000\">系统公告：hi</FONT></BR>");
  EXPECT_EQ(h.view.clears, 2);
}

// Two lists arrive in one tick, and the second replaces the first instead of merging with it.
TEST_F(RoomSessionTest, MediaServerListIsReplacedWhole) {
  h.enter();
  h.queue(mediaServers("a.example,b.example"));
  h.queue(mediaServers("c.example"));
  run(30);
  EXPECT_EQ(h.room().mediaServers(), std::vector<std::string>{"c.example"});
}

// Forced exits: the text, then silence. Nothing is sent afterwards, not even by close(),
// later ticks, later messages or destruction.
TEST(RoomForcedExit, EndsWithItsTextAndSendsNothing) {
  // Each case first lists the own user and user 9 and puts the own user on public panel 0, so a
  // later close would otherwise have a mic to release. A media-server list queued right after the
  // exit record never reaches the view.
  struct Case {
    const char* name;
    proto::Bytes message;
    const char* text;
  };
  const Case cases[] = {
      {"elsewhere", kickAck(0, 10, kOwnId), "你已在其它地方登录此房间"},
      {"room closed", kickAck(0, 4, kOwnId), "房间关闭"},
      {"system", kicked(-4, kOwnId), "被系统强制请出房间！"},
      {"closed by system", kicked(-3, kOwnId), "房间关闭，你被系统请出房间"},
      {"by a user", kicked(9, kOwnId), "你被 user9(9) 请出房间"},
  };
  for (const Case& c : cases) {
    base::FakeClock clock;
    RoomHarness h(clock);
    h.enter();
    proto::RoomUserList list;
    list.roomId = kRoomId;
    list.users = {session_test::U(kOwnId).get(), session_test::U(9).get()};
    h.queue(proto::build(list));
    h.tick();
    h.room().setPublicPanelUser(0, kOwnId);
    h.queue(c.message);
    h.queue(mediaServers("after"));
    clock.advance(30);
    h.tick();
    ASSERT_EQ(h.view.exits, std::vector<std::string>{c.text}) << c.name;
    const std::size_t sent = h.sent.size();
    // After the forced exit, close, 2000 ticks (60 s, past a keep-alive period), a direct dispatch
    // of a keep-alive answer and destruction must together add nothing to h.sent and no second
    // exit.
    h.room().close();
    for (int i = 0; i < 2000; ++i) {
      clock.advance(30);
      h.tick();
    }
    h.room().dispatch(clock.now(), kServerIp, 20011, keepAliveAck());
    h.destroy();
    EXPECT_EQ(h.sent.size(), sent) << c.name;
    EXPECT_EQ(h.view.exits.size(), 1u) << c.name;
    EXPECT_TRUE(h.view.mediaServers.empty()) << c.name;
  }
}

// Op is the own id and the removed user is 9, so someone else was put out: the room stays open and
// 9 is reported as leaving.
TEST_F(RoomSessionTest, AnotherUserPutOutLeavesTheRoomOpen) {
  h.enter();
  proto::RoomUserList list;
  list.roomId = kRoomId;
  list.users = {session_test::U(kOwnId).get(), session_test::U(9).get()};
  h.queue(proto::build(list));
  h.queue(kicked(kOwnId, 9));
  run(30);
  EXPECT_TRUE(h.view.exits.empty());
  EXPECT_EQ(h.view.left, std::vector<std::uint32_t>{9});
}

// Close sends one mic request for each mic the own user holds (public panel 1 and its own private
// panel) and then the leave. Panel 0, held by 9, and user 12's private panel are not released. The
// exit text is empty, and a second close or 33000 ms of ticks sends nothing more.
TEST_F(RoomSessionTest, ClosingReleasesOwnMicsBeforeLeaving) {
  h.enter();
  h.room().setPublicPanelUser(0, 9);
  h.room().setPublicPanelUser(1, kOwnId);
  h.room().setPrivatePanelOpen(kOwnId, true);
  h.room().setPrivatePanelOpen(12, true);
  h.sent.clear();
  h.room().close();
  EXPECT_EQ(h.sentCommands(), (std::vector<std::uint32_t>{proto::cmdRoomMicRequest,
                                                          proto::cmdRoomMicRequest,
                                                          proto::cmdRoomLeave}));
  EXPECT_EQ(proto::RecordReader(h.sent[0].data).u8(26), 0);
  EXPECT_EQ(h.sent[0].data.size(), 35u);
  EXPECT_EQ(h.view.exits, std::vector<std::string>{""});
  h.room().close();
  run(30 * 1100);
  EXPECT_EQ(h.sent.size(), 3u);
}

// Gift 1 with 7 and gift 2 with 2 are shown in turn, in batches of at most 3. Gift 1 shows 3
// (total 3), gift 2 shows 2 (total 2, done), then gift 1 shows 3 (total 6) and its last 1 (total
// 7). Consecutive lines are at least 100 ms apart, and 40 ticks (1200 ms) are enough for all four.
TEST_F(RoomSessionTest, GiftLinesAreShownRoundRobinInBatches) {
  h.enter();
  h.room().queueGiftLine({1}, 7);
  h.room().queueGiftLine({2}, 2);
  struct Shown {
    std::uint8_t gift;
    std::uint32_t batch;
    std::uint32_t total;
    base::TickMs at;
  };
  std::vector<Shown> shown;
  const base::TickMs start = clock.now();
  for (int i = 0; i < 40; ++i) {
    clock.advance(30);
    h.tick();
    // Catches each new gift line with its time since start, reading the gift from the notice's
    // first byte.
    while (shown.size() < h.view.giftLines.size()) {
      const auto& g = h.view.giftLines[shown.size()];
      shown.push_back({g.notice[0], g.batch, g.shownTotal, base::elapsedMs(clock.now(), start)});
    }
  }
  ASSERT_EQ(shown.size(), 4u);
  EXPECT_EQ((std::vector<std::uint32_t>{shown[0].gift, shown[1].gift, shown[2].gift, shown[3].gift}),
            (std::vector<std::uint32_t>{1, 2, 1, 1}));
  EXPECT_EQ((std::vector<std::uint32_t>{shown[0].batch, shown[1].batch, shown[2].batch,
                                        shown[3].batch}),
            (std::vector<std::uint32_t>{3, 2, 3, 1}));
  EXPECT_EQ((std::vector<std::uint32_t>{shown[0].total, shown[1].total, shown[2].total,
                                        shown[3].total}),
            (std::vector<std::uint32_t>{3, 2, 6, 7}));
  for (std::size_t i = 1; i < shown.size(); ++i) EXPECT_GE(shown[i].at - shown[i - 1].at, 100u);
}

// Only user 7, with a 60000 ms limit, counts down; user 8's 0xFFFFFFFF value produces no entries.
// Counting runs from entering: nothing at 150 ms, 60000-210 at 210 ms, and 60000-410 at 410 ms.
TEST_F(RoomSessionTest, MicCountdownEvery200MsForTimedMics) {
  h.enter();
  proto::RoomUserList list;
  list.roomId = kRoomId;
  proto::RoomUser timed = session_test::U(7).get();
  timed.micTimeMs = 60000;
  proto::RoomUser unlimited = session_test::U(8).get();
  unlimited.micTimeMs = 0xFFFFFFFFu;
  list.users = {session_test::U(kOwnId).get(), timed, unlimited};
  h.queue(proto::build(list));
  h.tick();
  h.room().setPublicPanelUser(0, 7);
  h.room().setPublicPanelUser(1, 8);
  clock.advance(150);
  h.tick();
  EXPECT_TRUE(h.view.micTimes.empty());
  clock.advance(60);  // 210 ms since entering
  h.tick();
  ASSERT_EQ(h.view.micTimes.size(), 1u);
  EXPECT_EQ(h.view.micTimes[0], (std::pair<std::size_t, std::int64_t>{0, 60000 - 210}));
  clock.advance(200);
  h.tick();
  ASSERT_EQ(h.view.micTimes.size(), 2u);
  EXPECT_EQ(h.view.micTimes[1].second, 60000 - 410);
}

// Two watched requests start together. The answer for 43 ends its watch, while 42 times out
// between 9990 and 10050 ms with one private line naming 42.
TEST_F(RoomSessionTest, WatchedRequestTimesOutUnlessAnswered) {
  h.enter();
  proto::RecordWriter kick(30, 19003);
  h.room().sendWatched(kick.bytes(), 42, clock.now());
  h.room().sendWatched(kick.bytes(), 43, clock.now());
  h.queue(kickAck(0, 0, 43));
  run(9990);
  EXPECT_TRUE(h.view.lines.empty());
  run(60);
  ASSERT_EQ(h.view.lines.size(), 1u);
  EXPECT_EQ(h.view.lines[0].text, "网络超时!踢用户(42)出房间时失败!请稍候再试!");
}

// Kind 2 sets the king and queen ids, and kind 1 clears them. Kind 9 is not passed on, so the view
// gets only the two known notices.
TEST_F(RoomSessionTest, CastleNoticesSetHoldersAndReachTheView) {
  h.enter();
  session::CastleNotice taken;
  taken.kind = 2;
  taken.castle.kingId = 31;
  taken.castle.queenId = 32;
  h.room().castleNotice(taken);
  EXPECT_EQ(h.room().users()->store().kingId(), 31u);
  EXPECT_EQ(h.room().users()->store().queenId(), 32u);
  session::CastleNotice vacant;
  vacant.kind = 1;
  h.room().castleNotice(vacant);
  EXPECT_EQ(h.room().users()->store().kingId(), 0u);
  session::CastleNotice unknown;
  unknown.kind = 9;
  h.room().castleNotice(unknown);
  ASSERT_EQ(h.view.castle.size(), 2u);
  EXPECT_EQ(h.view.castle[0].kind, 2);
  EXPECT_EQ(h.view.castle[1].kind, 1);
}

// A room opened while the castle is held starts with its lord and lady; one opened while it
// stands vacant starts with none.
TEST(RoomEntryFromTheHall, TheRoomStartsWithTheHallsCastleHoldersAndKeepsTheHallsWords) {
  // Known castle kinds 2 and 3 seed the room's store with the hall's holders 31 and 32. Kind 1, or
  // no notice heard yet (known false), leaves both at 0. The word filter and the hall pointer pass
  // through from the entry unchanged.
  struct Case {
    const char* name;
    bool known;
    std::uint8_t kind;
    std::uint32_t king;
    std::uint32_t queen;
  };
  const Case cases[] = {
      {"taken", true, 2, 31, 32},
      {"reinforced", true, 3, 31, 32},
      {"vacant", true, 1, 0, 0},
      {"not yet heard", false, 0, 0, 0},
  };
  for (const Case& c : cases) {
    session::HallShared hall;
    hall.kingQueen.known = c.known;
    hall.kingQueen.last.kind = c.kind;
    hall.kingQueen.last.kingId = 31;
    hall.kingQueen.last.queenId = 32;
    session::RoomEntry entry;
    entry.roomId = static_cast<std::int32_t>(kRoomId);
    entry.self = session_test::demoSelf();
    entry.room = session_test::demoRoom();
    entry.wordFilter = "坏词";
    entry.hall = &hall;
    base::FakeClock clock;
    RoomHarness h(clock);
    h.enter(entry);
    EXPECT_EQ(h.room().users()->store().kingId(), c.king) << c.name;
    EXPECT_EQ(h.room().users()->store().queenId(), c.queen) << c.name;
    EXPECT_EQ(h.room().wordFilter(), "坏词") << c.name;
    EXPECT_EQ(h.room().hall(), &hall) << c.name;
  }
}

// Chat and mic-state records each reach only their own hook, once. A gift record without its gift
// frame and an unknown command reach neither.
TEST_F(RoomSessionTest, TopicRowsReachTheirHooks) {
  session_test::RecordingHooks chat;
  session_test::RecordingMicHooks mics;
  RoomHarness room(clock, session::RoomHooks{&chat, nullptr, &mics, nullptr});
  room.enter();
  room.queue(proto::RecordWriter(40, proto::cmdRoomChat).take());
  room.queue(proto::RecordWriter(40, proto::cmdRoomMicStates).take());
  room.queue(proto::RecordWriter(40, proto::cmdRoomGift).take());  // no gift frame: dropped
  room.queue(proto::RecordWriter(40, 77777).take());               // unknown: ignored
  room.tick();
  EXPECT_EQ(chat.commands, std::vector<std::uint32_t>{proto::cmdRoomChat});
  EXPECT_EQ(mics.commands, std::vector<std::uint32_t>{proto::cmdRoomMicStates});
}

// The dispatch budget: a burst is drained in arrival order within a few ticks.
TEST(RoomDispatchBudget, FiveThousandQueuedMessagesAreHandledWithinASecondInOrder) {
  session_test::CostClock clock(100);  // 100 reads cost 1 ms
  RoomHarness h(clock);
  h.enter();
  for (int i = 0; i < 5000; ++i) h.queue(mediaServers("s" + std::to_string(i)));
  int ticks = 0;
  // The loop is capped at 34 ticks (1020 ms). The checks below need the queue drained within 33
  // ticks (990 ms) but in more than one tick, and every list shown in arrival order.
  while (!h.inbound.empty() && ticks < 34) {
    clock.advance(30);
    h.tick();
    ++ticks;
  }
  EXPECT_TRUE(h.inbound.empty());
  EXPECT_LE(ticks * 30, 1000);
  EXPECT_GT(ticks, 1);  // the budget did stop some ticks
  ASSERT_EQ(h.view.mediaServers.size(), 5000u);
  for (int i = 0; i < 5000; ++i) {
    ASSERT_EQ(h.view.mediaServers[i], std::vector<std::string>{"s" + std::to_string(i)});
  }
}

// With each clock read costing 1 ms and the options' first value 4, one tick handles at least one
// and at most four of the 100 queued lists; at least one, so the queue still moves.
TEST(RoomDispatchBudget, ATickStopsWhenItsBudgetIsUsed) {
  session_test::CostClock clock(1);  // every read costs 1 ms
  RoomHarness h(clock, {}, session::RoomSessionOptions{4, 0, {}, {}, {}});
  h.enter();
  for (int i = 0; i < 100; ++i) h.queue(mediaServers("x"));
  h.tick();
  EXPECT_GE(h.view.mediaServers.size(), 1u);
  EXPECT_LE(h.view.mediaServers.size(), 4u);
}

// 9666 ticks leave the room silent for 289980 ms, 10020 ms short of the 300000 ms limit. Then
// 20000 lists and the answer are queued, and 2000 ticks must drain all of them with the room still
// open.
TEST(RoomDispatchBudget, KeepAliveAnswerBehindTwentyThousandMessagesKeepsTheRoom) {
  session_test::CostClock clock(200);
  RoomHarness h(clock);
  h.enter();
  // 290 s of silence, then a burst with the keep-alive answer at its end.
  for (int i = 0; i < 9666; ++i) {
    clock.advance(30);
    h.tick();
  }
  for (int i = 0; i < 20000; ++i) h.queue(mediaServers("busy"));
  h.queue(keepAliveAck());
  for (int i = 0; i < 2000; ++i) {
    clock.advance(30);
    h.tick();
  }
  EXPECT_TRUE(h.view.exits.empty());
  EXPECT_FALSE(h.room().ended());
  EXPECT_TRUE(h.inbound.empty());
}

}  // namespace
