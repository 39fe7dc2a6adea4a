/*
 * Tests the hall login exchange through the Hall harness. out.take(cmd) removes and returns the
 * sent messages of one command, advance(ms) moves the fake clock, and receive() delivers a record,
 * optionally as if from a given server. The user first probes both servers, and the first probe
 * answer picks the server the login goes to. The login reply is then taken over once: settings are
 * saved, the window is titled and the hall page opens. A refusal, a time-out, or a reply before
 * any probe answer each leave the exchange in a fixed state.
 */
#include <gtest/gtest.h>

#include "hall_harness.h"

namespace session::test {
namespace {

// Probe rounds go out at 0, 3000 and 6000 ms, and the time-out is reported at 9000 ms, 3000 ms
// after the third round.
TEST(LoginExchange, ProbesEveryServerThreeRoundsThenTimesOut) {
  Hall hall;
  auto round1 = hall.out.take(proto::cmdHallProbe);
  ASSERT_EQ(round1.size(), 2u);
  EXPECT_EQ(round1[0].ip, kServerA);
  EXPECT_EQ(round1[1].ip, kServerB);
  EXPECT_EQ(round1[0].port, kHallPort);
  auto probe = proto::read<proto::HallProbe>(round1[0].record);
  ASSERT_TRUE(probe);
  EXPECT_EQ(probe->userId, 1234);
  // No session key exists yet, so the probe carries 0.
  EXPECT_EQ(probe->sessionKey, 0);
  EXPECT_EQ(hall.view.status, "获取服务器信息中");

  // 2900 ms is just short of the next round; the following 100 ms reaches it exactly.
  hall.advance(2900);
  EXPECT_TRUE(hall.out.take(proto::cmdHallProbe).empty());
  hall.advance(100);  // 3000 ms after the first round
  EXPECT_EQ(hall.out.take(proto::cmdHallProbe).size(), 2u);
  hall.advance(3000);
  EXPECT_EQ(hall.out.take(proto::cmdHallProbe).size(), 2u);
  hall.advance(2900);
  EXPECT_TRUE(hall.view.messages.empty());
  hall.advance(100);  // 9000 ms: no answer to the third round
  ASSERT_EQ(hall.view.messages.size(), 1u);
  EXPECT_EQ(hall.view.messages[0], "登录|服务器连接超时！|restart");
  EXPECT_EQ(hall.session->login().state(), LoginExchange::State::Failed);

  // After the failure nothing at all is sent, even 30 s later.
  hall.advance(30000);
  EXPECT_TRUE(hall.out.sent.empty());
  // An answer after the time-out is too late.
  hall.receive(proto::build(proto::HallProbeAck{}));
  EXPECT_TRUE(hall.out.take(proto::cmdHallLogin).empty());
}

TEST(LoginExchange, FirstProbeAnswerWinsAndLoginGoesThere) {
  Hall hall;
  // Drops the first probe round so the later take() calls see only what follows the answer.
  hall.out.sent.clear();
  hall.advance(1500);
  hall.receive(proto::build(proto::HallProbeAck{}), kServerB);
  EXPECT_EQ(hall.view.status, "得到应答，与服务器建立连接");
  EXPECT_TRUE(hall.session->connected());
  EXPECT_EQ(hall.session->serverIp(), kServerB);
  auto logins = hall.out.take(proto::cmdHallLogin);
  ASSERT_EQ(logins.size(), 1u);
  EXPECT_EQ(logins[0].ip, kServerB);
  EXPECT_EQ(logins[0].port, kHallPort);
  auto login = proto::read<proto::HallLogin>(logins[0].record);
  ASSERT_TRUE(login);
  EXPECT_EQ(login->userId, 1234);
  EXPECT_EQ(login->password, "0123456789abcdef0123456789abcdef");
  EXPECT_EQ(login->adapter, "0A1B2C3D4E5F");
  // The login stamp must lie within 10,000,000 of the harness clock's current time.
  EXPECT_LT(login->loginStamp - hall.clock.now(), 10000000u);

  // A later answer from the other server changes nothing, and probing has stopped.
  hall.receive(proto::build(proto::HallProbeAck{}), kServerA);
  EXPECT_TRUE(hall.out.take(proto::cmdHallLogin).empty());
  EXPECT_EQ(hall.session->serverIp(), kServerB);
  hall.advance(12000);
  EXPECT_TRUE(hall.out.take(proto::cmdHallProbe).empty());
  EXPECT_TRUE(hall.view.messages.empty());
}

TEST(LoginExchange, UserReplyIsTakenOverInOrder) {
  Hall hall;
  hall.receive(proto::build(proto::HallProbeAck{}));
  // The store calls are checked in exact order: the id and password are saved before settings,
  // chat filter and picture base are loaded.
  hall.receive(proto::build(Hall::goodReply(1234, 2)));
  EXPECT_EQ(hall.session->login().state(), LoginExchange::State::LoggedIn);
  EXPECT_EQ(hall.view.statusLog.back(), "正在初始化大厅页面");
  EXPECT_EQ(hall.shared.publishBitrateKbps, 200);
  EXPECT_EQ(hall.store.calls,
            (std::vector<std::string>{"saveLoginId 1234", "storeUserPassword 1234 'secret'",
                                      "loadUserSettings", "chatFilter 坏词|脏话",
                                      "roomPictureBase http://127.0.0.1:8090/rooms/"}));
  EXPECT_EQ(hall.shared.own.sessionKey, 777);
  EXPECT_EQ(hall.shared.own.maxRooms, 2);
  EXPECT_EQ(hall.shared.own.hasCamera, 1);
  EXPECT_EQ(hall.view.caption, "2012 小明(1234)");
  EXPECT_EQ(hall.view.appTitle, "2012(小明)");
  EXPECT_EQ(hall.view.page,
            "http://127.0.0.1:8090/hall/index.html?UserID=1234&password="
            "0123456789abcdef0123456789abcdef&IsHide=0");
  EXPECT_EQ(hall.shared.gamesListUrl, "http://127.0.0.1:8090/hall/Games.xml");
  EXPECT_EQ(hall.shared.eggGameUrl, "http://127.0.0.1:8090/hall/egg/smashEgg_do.html");
  EXPECT_EQ(hall.view.catalogueLoads, 1);
  // A second reply is not taken again.
  hall.receive(proto::build(Hall::goodReply(1234)));
  EXPECT_EQ(hall.view.catalogueLoads, 1);
}

TEST(LoginExchange, GuestSavesNothingAndOpensThePageAsZero) {
  // A guest (user 0, no password) skips saveLoginId and storeUserPassword, and the page URL
  // carries password=0.
  Hall hall(0, "");
  hall.receive(proto::build(proto::HallProbeAck{}));
  hall.receive(proto::build(Hall::goodReply(0)));
  EXPECT_EQ(hall.store.calls,
            (std::vector<std::string>{"loadUserSettings", "chatFilter 坏词|脏话",
                                      "roomPictureBase http://127.0.0.1:8090/rooms/"}));
  EXPECT_EQ(hall.view.caption, "2012 游客");
  EXPECT_EQ(hall.view.appTitle, "2012(游客)");
  EXPECT_EQ(hall.view.page, "http://127.0.0.1:8090/hall/index.html?UserID=0&password=0&IsHide=0");
}

TEST(LoginExchange, RefusedLoginShowsTheServerTextAndRestartsWithoutSaving) {
  Hall hall;
  hall.receive(proto::build(proto::HallProbeAck{}));
  auto reply = Hall::goodReply(1234);
  // The message shown keeps only the first line, trimmed, with '<' and '>' removed: "
  // <b>密码错误</b>\r\n内部代码 17" becomes "b密码错误/b".
  reply.errorText = " <b>密码错误</b>\r\n内部代码 17";
  hall.receive(proto::build(reply));
  ASSERT_EQ(hall.view.messages.size(), 1u);
  EXPECT_EQ(hall.view.messages[0], "登录|b密码错误/b|restart");
  EXPECT_TRUE(hall.store.calls.empty());
  EXPECT_TRUE(hall.view.page.empty());
  EXPECT_EQ(hall.session->login().state(), LoginExchange::State::Failed);
}

// A login reply that arrives while still probing is dropped, and the state stays Probing.
TEST(LoginExchange, ReplyBeforeAnyProbeAnswerIsIgnored) {
  Hall hall;
  hall.receive(proto::build(Hall::goodReply(1234)));
  EXPECT_TRUE(hall.store.calls.empty());
  EXPECT_EQ(hall.session->login().state(), LoginExchange::State::Probing);
}

}  // namespace
}  // namespace session::test
