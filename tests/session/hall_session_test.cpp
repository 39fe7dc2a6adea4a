#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "base/gbk.h"
#include "config/type_cfg.h"
#include "hall_harness.h"

namespace session::test {
namespace {

proto::Bytes findAck(proto::RoomId roomId, std::int32_t result, std::int32_t selector) {
  return proto::build(proto::HallFindRoomAck{roomId, result, selector});
}

proto::Bytes enterAck(proto::RoomId roomId, const std::string& error = "") {
  proto::HallEnterRoomAck m;
  m.roomId = roomId;
  m.errorText = error;
  m.room.roomId = static_cast<std::uint32_t>(roomId);
  m.room.name = "欢乐大厅";
  m.room.welcomeStyle = "  color:red  ";
  m.self.userId = 1234;
  m.self.nick = "小明";
  m.serverIP = ip("10.0.0.9");
  m.serverPort = 20022;
  return proto::build(m);
}

// Clicks a room link 2 s after the last one: the find request is out.
void askForRoom(Hall& hall, proto::RoomId roomId) {
  hall.advance(2000);
  ASSERT_TRUE(hall.session->onPageLink(hall.clock.now(), "lumroomid:" + std::to_string(roomId) + ",0"));
  hall.out.sent.clear();
}

// Asks for a room and answers the find: the enter request is out to the hall server's port
// for line 1.
void askToEnter(Hall& hall, proto::RoomId roomId) {
  askForRoom(hall, roomId);
  hall.receive(findAck(roomId, 0, 1));
  hall.out.sent.clear();
}

// Clicks a room link 2 s after the last one, answers the find and the enter request.
void enterRoom(Hall& hall, proto::RoomId roomId) {
  hall.advance(2000);
  ASSERT_TRUE(hall.session->onPageLink(hall.clock.now(), "lumroomid:" + std::to_string(roomId) + ",0"));
  hall.receive(findAck(roomId, 0, 1));
  hall.receive(enterAck(roomId));
  hall.out.sent.clear();
}

TEST(HallKeepAlive, SentEvery30SecondsWithTheLatestAnswer) {
  Hall hall;
  hall.logIn();
  hall.advance(29900 - 0);
  // The 30 s timer runs from the hall's creation.
  hall.advance(100);
  auto first = hall.out.take(proto::cmdHallKeepAlive);
  ASSERT_EQ(first.size(), 1u);
  EXPECT_EQ(first[0].ip, kServerB);
  auto ka = proto::read<proto::HallKeepAlive>(first[0].record);
  ASSERT_TRUE(ka);
  EXPECT_EQ(ka->userId, 1234);
  EXPECT_EQ(ka->sessionKey, 777);
  EXPECT_EQ(ka->keepAliveA, 11);
  EXPECT_EQ(ka->keepAliveB, 22);

  hall.receive(proto::build(proto::HallKeepAliveAck{0, 0, 555, 66}));
  hall.advance(30000);
  auto second = hall.out.take(proto::cmdHallKeepAlive);
  ASSERT_EQ(second.size(), 1u);
  ka = proto::read<proto::HallKeepAlive>(second[0].record);
  EXPECT_EQ(ka->keepAliveA, 555);
  EXPECT_EQ(ka->keepAliveB, 66);
}

TEST(HallKeepAlive, LossAfter200001msAsksAndKeepsTheOpenRooms) {
  Hall hall;
  hall.logIn();
  enterRoom(hall, 1001);
  ASSERT_EQ(hall.session->rooms().size(), 1u);
  // Created at t0; no answer ever. Checks at 30 s steps: 180 s is not enough, 210 s is.
  hall.advance(180000 - 2000);
  EXPECT_TRUE(hall.view.questions.empty());
  hall.advance(30000);
  ASSERT_EQ(hall.view.questions.size(), 1u);
  EXPECT_EQ(hall.view.questions[0], "网络连接超时，是否重新登录？");
  // The rooms and their windows stay: their servers are not the hall's.
  EXPECT_EQ(hall.session->rooms(), (std::vector<std::int32_t>{1001}));
  EXPECT_TRUE(hall.view.closed.empty());
  EXPECT_TRUE(hall.session->ended());
  // Timers stop: nothing more is sent and no second question comes.
  hall.out.sent.clear();
  hall.advance(60000);
  EXPECT_TRUE(hall.out.sent.empty());
  EXPECT_EQ(hall.view.questions.size(), 1u);

  hall.view.pendingAnswer(false);
  EXPECT_TRUE(hall.session->closingQuietly());
  EXPECT_EQ(hall.view.hallCloses, 1);
  EXPECT_EQ(hall.view.restarts, 0);
}

TEST(HallKeepAlive, AnswersKeepTheSessionAlive) {
  Hall hall;
  hall.logIn();
  for (int i = 0; i < 20; ++i) {
    hall.advance(30000);
    hall.receive(proto::build(proto::HallKeepAliveAck{0, 0, i, 0}));
  }
  EXPECT_TRUE(hall.view.questions.empty());
  EXPECT_EQ(hall.shared.own.keepAliveA, 19);
}

TEST(HallKeepAlive, GuestNeverSendsAndNeverTimesOut) {
  Hall hall(0, "");
  hall.logIn();
  hall.advance(400000);
  EXPECT_TRUE(hall.out.take(proto::cmdHallKeepAlive).empty());
  EXPECT_TRUE(hall.view.questions.empty());
}

TEST(HallDispatch, KickedOnlyForTheOwnId) {
  Hall hall;
  hall.logIn();
  hall.receive(proto::build(proto::HallKicked{999}));
  EXPECT_TRUE(hall.view.questions.empty());
  hall.receive(proto::build(proto::HallKicked{1234}));
  ASSERT_EQ(hall.view.questions.size(), 1u);
  EXPECT_EQ(hall.view.questions[0], "用户在别处登录，被迫下线。是否重新登录？");
  hall.view.pendingAnswer(true);
  EXPECT_EQ(hall.view.restarts, 1);
  // After the end the dispatcher takes nothing more.
  hall.receive(proto::build(proto::HallWeekStars{{{1, 2}}}));
  EXPECT_TRUE(hall.shared.weekStars.empty());
}

TEST(HallDispatch, StarListsAreReplaced) {
  Hall hall;
  hall.logIn();
  hall.receive(proto::build(proto::HallWeekStars{{{1, 10}, {2, 20}}}));
  hall.receive(proto::build(proto::HallMonthStars{{{3, 30}}}));
  hall.receive(proto::build(proto::HallWeekStars{{{4, 40}}}));
  EXPECT_EQ(hall.shared.weekStars, (std::vector<proto::StarPair>{{4, 40}}));
  EXPECT_EQ(hall.shared.monthStars, (std::vector<proto::StarPair>{{3, 30}}));
}

TEST(HallDispatch, CastleTimesMoveByWholeSecondsOfClockDifference) {
  // Local clock 90.5 s ahead of the server: the times move by 90 s.
  const double server = 45000.25;
  Hall hall(1234, "0123456789abcdef0123456789abcdef", server + 90.5 / 86400.0);
  hall.logIn();
  proto::HallKingQueen m;
  m.kind = 2;
  m.serverTime = server;
  m.value = 5000;
  m.kingId = 1234;
  m.queenId = 42;
  m.time1 = 45000.0;
  m.time2 = 45001.0;
  hall.receive(proto::build(m));
  EXPECT_NEAR((hall.shared.kingQueen.time1Local - 45000.0) * 86400.0, 90.0, 1e-4);
  EXPECT_NEAR((hall.shared.kingQueen.time2Local - 45001.0) * 86400.0, 90.0, 1e-4);
  EXPECT_EQ(hall.shared.kingQueen.last.kingId, 1234);
  EXPECT_EQ(hall.view.castle, (std::vector<std::string>{"2:5000"}));

  // Server ahead by 10.7 s: back by 10 s (truncated toward zero).
  hall.local = server - 10.7 / 86400.0;
  hall.receive(proto::build(m));
  EXPECT_NEAR((hall.shared.kingQueen.time1Local - 45000.0) * 86400.0, -10.0, 1e-4);

  // Times that are no numbers stay as they are and break nothing.
  m.serverTime = std::nan("");
  hall.receive(proto::build(m));
  EXPECT_DOUBLE_EQ(hall.shared.kingQueen.time1Local, 45000.0);
}

TEST(HallDispatch, RightsAndProfileAndUnknownCommands) {
  Hall hall;
  hall.logIn();
  proto::HallKingQueenRights rights;
  rights.king.roomSettings = 1;
  hall.receive(proto::build(rights));
  EXPECT_TRUE(hall.shared.castleRightsKnown);
  EXPECT_EQ(hall.shared.castleRights.king.roomSettings, 1);
  hall.receive(proto::build(proto::HallProfileSaved{1}));
  EXPECT_EQ(hall.view.profileResults, (std::vector<std::int32_t>{1}));

  // A room-channel number, a command the hall does not list, a short and an empty record.
  auto other = proto::startMessage(proto::cmdRoomChat, 64);
  hall.receive(other);
  hall.receive(proto::Bytes{0x5C, 0x93});
  hall.receive({});
  auto truncated = proto::build(proto::HallEnterRoomAck{});
  truncated.resize(10);
  hall.receive(truncated);
  EXPECT_TRUE(hall.view.opened.empty());
  EXPECT_TRUE(hall.out.sent.empty());
}

TEST(HallRooms, LinkWithin2sOfOpeningOrLastClickIsTooFast) {
  Hall hall;
  hall.logIn();
  hall.advance(1900);
  EXPECT_TRUE(hall.session->onPageLink(hall.clock.now(), "lumroomid:1001,0"));
  EXPECT_EQ(hall.view.messages.back(), "进入房间|进入房间过快，请稍后再试！");
  EXPECT_TRUE(hall.out.sent.empty());
  hall.advance(2000);
  hall.session->onPageLink(hall.clock.now(), "LUMROOMID:1001,3");
  auto finds = hall.out.take(proto::cmdHallFindRoom);
  ASSERT_EQ(finds.size(), 1u);
  EXPECT_EQ(hall.view.status, "正在获取服务器信息");
  auto find = proto::read<proto::HallFindRoom>(finds[0].record);
  EXPECT_EQ(find->roomId, 1001);
  EXPECT_EQ(find->sessionKey, 777);
  EXPECT_EQ(find->keepAliveA, 11);
  EXPECT_EQ(finds[0].ip, kServerB);
  hall.advance(1000);
  hall.session->onPageLink(hall.clock.now(), "lumroomid:1002,0");
  EXPECT_EQ(hall.view.messages.size(), 2u);
  EXPECT_TRUE(hall.out.sent.empty());
}

TEST(HallRooms, FindAnswerResults) {
  struct Case {
    std::int32_t result;
    const char* message;
  };
  const Case cases[] = {{1, "进入房间|房间不存在！"},
                        {2, "进入房间|房间服务器关闭！"},
                        {3, "进入房间|用户未登陆大厅！"},
                        {4, "进入房间|您的号码只能进人气房间！"},
                        {7, nullptr}};
  for (const auto& c : cases) {
    Hall hall;
    hall.logIn();
    askForRoom(hall, 1001);
    hall.receive(findAck(1001, c.result, 1));
    if (c.message) {
      ASSERT_EQ(hall.view.messages.size(), 1u) << c.result;
      EXPECT_EQ(hall.view.messages[0], c.message);
    } else {
      EXPECT_TRUE(hall.view.messages.empty());
    }
    EXPECT_FALSE(hall.view.statusVisible);
    EXPECT_TRUE(hall.out.sent.empty());
  }
}

TEST(HallRooms, SelectorChoosesThePortAndUnknownSelectorSendsNothing) {
  const std::pair<std::int32_t, std::uint16_t> cases[] = {{1, 20011}, {2, 20022}, {3, 20033}, {0, 0}, {4, 0}};
  for (auto [selector, port] : cases) {
    Hall hall;
    hall.logIn();
    hall.advance(2000);
    hall.session->onPageLink(hall.clock.now(), "lumroomid:1001,7");
    hall.out.sent.clear();
    hall.receive(findAck(1001, 0, selector));
    auto enters = hall.out.take(proto::cmdHallEnterRoom);
    if (port == 0) {
      EXPECT_TRUE(enters.empty()) << selector;
      EXPECT_FALSE(hall.view.statusVisible);
      continue;
    }
    ASSERT_EQ(enters.size(), 1u) << selector;
    EXPECT_EQ(enters[0].ip, kServerB);
    EXPECT_EQ(enters[0].port, port);
    EXPECT_EQ(hall.view.status, "请求得到房间信息");
    auto m = proto::read<proto::HallEnterRoom>(enters[0].record);
    EXPECT_EQ(m->roomId, 1001);
    EXPECT_EQ(m->userId, 1234);
    EXPECT_EQ(m->version, 2);
    EXPECT_EQ(m->enterParam, 7);
    EXPECT_EQ(m->hasCamera, 1);
    EXPECT_TRUE(m->roomPassword.empty());
    EXPECT_EQ(m->destIP, kServerB);
    EXPECT_EQ(m->destPort, port);
  }
}

// What the login and the hall hold for every room travels with the room's entry: the
// forbidden words of the login reply, the entry templates read when the hall started, and
// the hall's own data for the star lists and castle holders.
TEST(HallRooms, EveryRoomGetsTheForbiddenWordsTheEntryTemplatesAndTheHall) {
  namespace fs = std::filesystem;
  const fs::path folder = fs::path(::testing::TempDir()) / ("hall-roles-" + std::to_string(::getpid()));
  fs::remove_all(folder);
  fs::create_directories(folder);
  std::ofstream(folder / "UserLevel.ini", std::ios::binary)
      << base::utf8ToGbk("[UserInRoom]\n会员=[USER]进入房间\n[Message]\nInRoom_WeekStar=★%S %S(%d)\n");

  Hall hall(1234, "0123456789abcdef0123456789abcdef", 45000.5, folder.string() + "/");
  ASSERT_TRUE(hall.shared.roles);
  hall.logIn();
  EXPECT_EQ(hall.shared.chatFilter, "坏词|脏话");
  askToEnter(hall, 1001);
  hall.receive(enterAck(1001));
  ASSERT_EQ(hall.view.opened.size(), 1u);
  const RoomEntry entry = hall.view.opened[0];
  EXPECT_EQ(entry.wordFilter, "坏词|脏话");
  ASSERT_TRUE(entry.roles);
  EXPECT_EQ(entry.roles->roleTemplate(entry.roles->indexOfRole("会员")), "[USER]进入房间");
  EXPECT_EQ(entry.roles->inRoomWeekStar, "★%S %S(%d)");
  EXPECT_EQ(entry.hall, &hall.shared);

  // The hall drops its templates when it closes; a room still open keeps the copy it has.
  hall.session->close();
  EXPECT_FALSE(hall.shared.roles);
  EXPECT_EQ(entry.roles->roleTemplate(0), "[USER]进入房间");
  fs::remove_all(folder);
}

TEST(HallRooms, LinksAndAnswersThatNameNoRoomDoNothing) {
  // Room numbers travel signed in the hall's links and records: 0, a negative number and
  // anything past the largest signed number name no room.
  for (const char* link : {"lumroomid:0,0", "lumroomid:-5,0", "lumroomid:4294967295,0"}) {
    SCOPED_TRACE(link);
    Hall hall;
    hall.logIn();
    hall.advance(2000);
    EXPECT_TRUE(hall.session->onPageLink(hall.clock.now(), link));
    EXPECT_TRUE(hall.out.sent.empty());
  }
  Hall hall;
  hall.logIn();
  askToEnter(hall, 1001);
  hall.receive(enterAck(static_cast<proto::RoomId>(-1001)));
  hall.receive(enterAck(0));
  EXPECT_TRUE(hall.view.opened.empty());
  hall.receive(enterAck(1001));
  EXPECT_EQ(hall.view.opened.size(), 1u);
}

TEST(HallRooms, EnterAnswerOpensTheRoomOnceWithItsServerAddress) {
  Hall hall;
  hall.logIn();
  askToEnter(hall, 1001);
  hall.receive(enterAck(1001));
  ASSERT_EQ(hall.view.opened.size(), 1u);
  const RoomEntry& e = hall.view.opened[0];
  EXPECT_EQ(e.roomId, 1001);
  EXPECT_EQ(e.room.name, "欢乐大厅");
  EXPECT_EQ(e.room.welcomeStyle, "color:red");
  EXPECT_EQ(e.room.serverIP, ip("10.0.0.9"));
  EXPECT_EQ(e.room.serverPort, 20022);
  EXPECT_EQ(e.self.nick, "小明");
  EXPECT_FALSE(hall.view.statusVisible);
  // The same room answered again opens no second window; a link to it raises the window.
  hall.receive(enterAck(1001));
  EXPECT_EQ(hall.view.opened.size(), 1u);
  hall.advance(2000);
  hall.session->onPageLink(hall.clock.now(), "lumroomid:1001,0");
  EXPECT_EQ(hall.view.raised, (std::vector<std::int32_t>{1001}));
  EXPECT_TRUE(hall.out.sent.empty());
}

TEST(HallRooms, MaxRoomsRefusesFromThePageAndAsksFromARoom) {
  Hall hall;
  hall.logIn(1);
  enterRoom(hall, 1001);
  hall.advance(2000);
  hall.session->onPageLink(hall.clock.now(), "lumroomid:1002,0");
  EXPECT_EQ(hall.view.messages.back(), "进入房间|您不能进入更多房间, 请先退出一个房间!");
  EXPECT_TRUE(hall.out.sent.empty());

  hall.session->onOpenRoom(1002, 0);
  ASSERT_EQ(hall.view.questions.size(), 1u);
  EXPECT_EQ(hall.view.questions[0], "您不能进入更多房间，是否退出当前房间？");
  hall.view.pendingAnswer(false);
  EXPECT_TRUE(hall.out.sent.empty());
  hall.session->onOpenRoom(1002, 0);
  hall.view.pendingAnswer(true);
  EXPECT_EQ(hall.out.take(proto::cmdHallFindRoom).size(), 1u);

  // A room closing makes room for the next.
  hall.session->closeRoom(1001);
  EXPECT_EQ(hall.view.closed, (std::vector<std::int32_t>{1001}));
  hall.advance(2000);
  hall.session->onPageLink(hall.clock.now(), "lumroomid:1002,0");
  EXPECT_EQ(hall.out.take(proto::cmdHallFindRoom).size(), 1u);
}

TEST(HallRooms, WrongRoomPasswordAsksAndRetriesAtTheRoomServer) {
  Hall hall;
  hall.logIn();
  askToEnter(hall, 1003);
  hall.receive(enterAck(1003, " 房间密码错误 "));
  ASSERT_EQ(hall.view.passwordPrompts, 1);
  EXPECT_TRUE(hall.view.opened.empty());
  hall.view.pendingPassword(true, "abc");
  auto enters = hall.out.take(proto::cmdHallEnterRoom);
  ASSERT_EQ(enters.size(), 1u);
  EXPECT_EQ(enters[0].ip, ip("10.0.0.9"));
  EXPECT_EQ(enters[0].port, 20022);
  EXPECT_EQ(proto::read<proto::HallEnterRoom>(enters[0].record)->roomPassword, "abc");

  hall.receive(enterAck(1003, "房间密码错误"));
  hall.view.pendingPassword(false, "");
  EXPECT_TRUE(hall.out.sent.empty());
  EXPECT_TRUE(hall.view.opened.empty());

  askToEnter(hall, 1003);
  hall.receive(enterAck(1003, "<房间已满>"));
  EXPECT_EQ(hall.view.messages.back(), "进入房间|房间已满");
  EXPECT_TRUE(hall.view.opened.empty());
}

TEST(HallRooms, AnswersNobodyAskedForOpenNothingAndAskNothing) {
  Hall hall;
  hall.logIn();
  // An enter answer, a password prompt and a find answer for rooms never asked for.
  hall.receive(enterAck(1001));
  hall.receive(enterAck(1003, "房间密码错误"));
  hall.receive(findAck(1002, 0, 1));
  EXPECT_TRUE(hall.view.opened.empty());
  EXPECT_EQ(hall.view.passwordPrompts, 0);
  EXPECT_TRUE(hall.out.sent.empty());
  EXPECT_EQ(hall.session->roomRequests().unsolicited(), 3);

  // Asked for 1003: its answer counts once; a second copy and an answer for another room
  // do not.
  askToEnter(hall, 1003);
  hall.receive(enterAck(1001));
  hall.receive(enterAck(1003, "房间密码错误"));
  hall.receive(enterAck(1003, "房间密码错误"));
  EXPECT_EQ(hall.view.passwordPrompts, 1);
  EXPECT_TRUE(hall.view.opened.empty());
  // While the prompt is open nothing is out for the room: a forged success opens nothing.
  hall.receive(enterAck(1003));
  EXPECT_TRUE(hall.view.opened.empty());
  // Cancelled: later answers for it are dropped too.
  hall.view.pendingPassword(false, "");
  hall.receive(enterAck(1003));
  EXPECT_TRUE(hall.view.opened.empty());
  EXPECT_EQ(hall.session->roomRequests().pending(), 0u);
}

TEST(HallRooms, RoomLimitHoldsWhenSeveralRequestsAreOut) {
  Hall hall;
  hall.logIn(1);
  askToEnter(hall, 1001);
  askToEnter(hall, 1002);
  hall.receive(enterAck(1001));
  hall.receive(enterAck(1002));
  ASSERT_EQ(hall.view.opened.size(), 1u);
  EXPECT_EQ(hall.view.opened[0].roomId, 1001);
  EXPECT_EQ(hall.view.messages.back(), "进入房间|您不能进入更多房间, 请先退出一个房间!");
  EXPECT_EQ(hall.session->rooms(), (std::vector<std::int32_t>{1001}));
}

TEST(HallRooms, YesToTheRoomLimitLeavesTheRoomTheLinkWasClickedIn) {
  Hall hall;
  hall.logIn(1);
  enterRoom(hall, 1001);
  hall.session->onOpenRoom(1002, 0, 1001);
  ASSERT_EQ(hall.view.questions.size(), 1u);
  hall.view.pendingAnswer(true);
  EXPECT_EQ(hall.view.closed, (std::vector<std::int32_t>{1001}));
  ASSERT_EQ(hall.out.take(proto::cmdHallFindRoom).size(), 1u);
  hall.receive(findAck(1002, 0, 1));
  hall.receive(enterAck(1002));
  ASSERT_EQ(hall.view.opened.size(), 2u);
  EXPECT_EQ(hall.view.opened[1].roomId, 1002);
  EXPECT_EQ(hall.session->rooms(), (std::vector<std::int32_t>{1002}));
}

// The room server's put-out of the own user: logged into the room elsewhere.
proto::Bytes putOut(std::uint32_t userId) {
  proto::RecordWriter w(25, proto::cmdRoomKickAck);
  w.putU8(20, 10).putU32(21, userId);
  return w.take();
}

// A message as the room's channel would queue it from its server.
void arrive(const net::PacketCipher& cipher, Room& room, const proto::Bytes& message) {
  const auto sealed = cipher.encrypt(message);
  ASSERT_TRUE(room.driver().channel().acceptOnRecvThread(room.session().serverIp(), room.session().serverPort(),
                                                         sealed.data(), sealed.size()));
}

TEST(HallRooms, ARoomPutOutIsDroppedWithOneCloseWhileTheOtherStaysOpen) {
  Hall hall;
  hall.logIn();
  enterRoom(hall, 1001);
  enterRoom(hall, 1002);
  ASSERT_EQ(hall.session->rooms(), (std::vector<std::int32_t>{1001, 1002}));
  Room* first = hall.session->room(1001);
  Room* second = hall.session->room(1002);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_NE(first->driver().channel().boundPort(), second->driver().channel().boundPort());

  arrive(hall.cipher, *first, putOut(1234));
  first->handleMessages();  // as the window does when the room's channel signals
  EXPECT_TRUE(first->ended());
  // Nothing is dropped inside the room's own call.
  EXPECT_TRUE(hall.view.closed.empty());

  hall.clock.advance(30);
  hall.session->tickRooms();
  EXPECT_EQ(hall.view.closed, (std::vector<std::int32_t>{1001}));
  EXPECT_EQ(hall.view.closeMessages, (std::vector<std::string>{"你已在其它地方登录此房间"}));
  EXPECT_EQ(hall.session->rooms(), (std::vector<std::int32_t>{1002}));
  EXPECT_EQ(hall.session->room(1001), nullptr);
  EXPECT_EQ(hall.session->room(1002), second);
  EXPECT_FALSE(second->ended());

  // The dropped room is not closed twice; the other one goes when the hall closes, with no
  // text, as its user's close.
  hall.session->tickRooms();
  EXPECT_EQ(hall.view.closed.size(), 1u);
  hall.session->close();
  EXPECT_EQ(hall.view.closed, (std::vector<std::int32_t>{1001, 1002}));
  EXPECT_EQ(hall.view.closeMessages.back(), "");
  EXPECT_EQ(hall.view.roomViews[1002].room.exits, std::vector<std::string>{""});
  EXPECT_TRUE(hall.session->rooms().empty());
}

TEST(HallLinks, SchemesAreTakenAndOthersLoad) {
  Hall hall;
  hall.logIn();
  EXPECT_TRUE(hall.session->onPageLink(hall.clock.now(), "webgame:砸金蛋|1234|5|6"));
  auto games = hall.out.take(proto::cmdHallWebGame);
  ASSERT_EQ(games.size(), 1u);
  auto g = proto::read<proto::HallWebGame>(games[0].record);
  EXPECT_EQ(g->gameName, "砸金蛋");
  EXPECT_EQ(g->userId, 1234);
  EXPECT_EQ(g->nick, " 小明 ");
  EXPECT_EQ(g->value1, 5);
  EXPECT_EQ(g->value2, 6);
  EXPECT_TRUE(hall.session->onPageLink(hall.clock.now(), "webgame:砸金蛋|999|5|6"));
  EXPECT_TRUE(hall.out.sent.empty());
  EXPECT_TRUE(hall.session->onPageLink(hall.clock.now(), "GameCenter:"));
  EXPECT_EQ(hall.view.gameCentreStarts, 1);
  hall.advance(5000);
  EXPECT_TRUE(hall.session->onPageLink(hall.clock.now(), "lumroomid:1001"));  // no comma
  EXPECT_TRUE(hall.out.sent.empty());
  EXPECT_FALSE(hall.session->onPageLink(hall.clock.now(), "http://127.0.0.1/other.html"));
}

TEST(HallClose, LogsOutAndClosesRoomsLastFirst) {
  Hall hall;
  hall.logIn();
  enterRoom(hall, 1001);
  enterRoom(hall, 1002);
  hall.session->close();
  auto logouts = hall.out.take(proto::cmdHallLogout);
  ASSERT_EQ(logouts.size(), 1u);
  auto m = proto::read<proto::HallLogout>(logouts[0].record);
  EXPECT_EQ(m->sessionKey, 777);
  EXPECT_EQ(m->userId, 1234);
  EXPECT_EQ(hall.view.closed, (std::vector<std::int32_t>{1002, 1001}));
  hall.session->close();
  EXPECT_TRUE(hall.out.sent.empty());
}

TEST(HallClose, NoLogoutWhenNoServerAnswered) {
  Hall hall;
  hall.out.sent.clear();
  hall.session->close();
  EXPECT_TRUE(hall.out.sent.empty());
}

}  // namespace
}  // namespace session::test
