// The mic desk's private mics: the owner's side (who is asked, who may watch, forbidding),
// the viewer's side (paying, being forbidden, running out of coins), friends with the
// prompt's countdown, recording consent and the automatic watch after a large gift.

#include "mic_desk_fixture.h"
#include "session/mic/mic_texts.h"

namespace {

using session::AllowedViewer;
using session::ChatScreen;
using session_test::Desk;
using session_test::fullRights;
using session_test::kOwnId;
using session_test::kRoomId;

proto::RoomPrefix to(std::uint32_t user) { return {user, kRoomId, 0, 0, 0}; }

// The owner holds a kind-4 mic, so a request carrying the confirm flag becomes a question and
// admits nobody until he answers. A repeated yes for 7 still leaves a single entry in the allowed
// list.
TEST(MicDeskOwnMic, AConfirmFirstOwnerIsAskedAndHisYesLetsTheViewerIn) {
  Desk d;
  // d.ack(0, kind) puts the own user on a mic of that kind; d.ack(0, 0) later takes him off it.
  d.ack(0, 4);
  // Cleared so that d.sent() lists only what the answer sends.
  d.h.sent.clear();
  d.receive(proto::build(proto::RoomConnectMic{to(kOwnId), 7, true}));
  ASSERT_EQ(d.view.watchQuestions.size(), 1u);
  EXPECT_EQ(d.view.watchQuestions[0], std::make_pair(7u, std::string("阿七(7)请求连接你的视频")));
  EXPECT_TRUE(d.desk.allowedViewers().empty());

  d.desk.answerWatchRequest(7, true);
  ASSERT_EQ(d.sent(), std::vector<std::uint32_t>{proto::cmdRoomConnectMicAnswer});
  const auto answer = d.lastSent<proto::RoomConnectMicAnswer>();
  EXPECT_EQ(answer.user, 7u);
  EXPECT_TRUE(answer.granted);
  d.desk.answerWatchRequest(7, true);
  EXPECT_EQ(d.desk.allowedViewers(), (std::vector<AllowedViewer>{{7, "阿七"}}));

  // A no is sent and lets nobody in.
  d.desk.answerWatchRequest(8, false);
  EXPECT_FALSE(d.lastSent<proto::RoomConnectMicAnswer>().granted);
  EXPECT_EQ(d.desk.allowedViewers().size(), 1u);

  // The viewer stops watching; leaving the mic forgets every viewer.
  d.receive(proto::build(proto::RoomConnectMic{to(kOwnId), 8, false}));
  d.receive(proto::build(proto::RoomStopWatch{{kOwnId, kRoomId, 0}, 7}));
  EXPECT_EQ(d.desk.allowedViewers(), (std::vector<AllowedViewer>{{8, "小八"}}));
  d.ack(0, 0);
  EXPECT_TRUE(d.desk.allowedViewers().empty());
}

// Each row sets the own mic kind, who asks and the confirm flag, then counts the questions shown
// and the viewers admitted. On an open kind-2 mic a request without the flag admits at once. A
// flagged request there, or any request from an unlisted user or from the own id, changes nothing.
TEST(MicDeskOwnMic, RequestsThatDoNotFitTheOwnMicAreIgnored) {
  struct Case {
    const char* name;
    std::uint8_t ownKind;
    std::uint32_t requester;
    bool confirm;
    std::size_t questions;
    std::size_t viewers;
  };
  const Case cases[] = {
      {"open mic, no question", 2, 7, false, 0, 1},
      {"a question that outlived the confirm-first mic", 2, 7, true, 0, 0},
      {"an unlisted requester", 4, 77, true, 0, 0},
      {"the own id", 4, kOwnId, true, 0, 0},
  };
  for (const Case& c : cases) {
    Desk d;
    d.ack(0, c.ownKind);
    d.receive(proto::build(proto::RoomConnectMic{to(kOwnId), c.requester, c.confirm}));
    EXPECT_EQ(d.view.watchQuestions.size(), c.questions) << c.name;
    EXPECT_EQ(d.desk.allowedViewers().size(), c.viewers) << c.name;
  }
}

// Kind 0 skips the ack so the desk holds no mic at all. Only kinds 2 to 5 open the manager; every
// other kind shows the refusal line instead.
TEST(MicDeskOwnMic, TheManagerOpensOnlyOnAPrivateMic) {
  for (std::uint8_t kind : {0, 1, 2, 3, 4, 5, 6}) {
    Desk d;
    if (kind != 0) d.ack(0, kind);
    d.view.lines.clear();
    const bool opened = d.desk.openPrivateMicManager();
    EXPECT_EQ(opened, kind >= 2 && kind <= 5) << int(kind);
    EXPECT_EQ(d.view.saw("你没有上私麦！"), !opened) << int(kind);
  }
}

// Forbidding sends RoomForbidWatch and leaves the viewer listed. The ack decides: result 1 keeps
// him and posts a kind-0 system line, and result 0 removes him.
TEST(MicDeskOwnMic, ForbiddingAViewerWaitsForTheServersWord) {
  Desk d;
  d.ack(0, 2);
  d.receive(proto::build(proto::RoomConnectMic{to(kOwnId), 7, false}));
  d.h.sent.clear();
  d.desk.forbidViewer(7);
  ASSERT_EQ(d.sent(), std::vector<std::uint32_t>{proto::cmdRoomForbidWatch});
  EXPECT_EQ(d.lastSent<proto::RoomForbidWatch>().user, 7u);

  d.receive(proto::build(proto::RoomForbidWatchAck{kOwnId, kRoomId, 1, 7, "阿七"}));
  ASSERT_FALSE(d.view.lines.empty());
  EXPECT_EQ(d.view.lines.back().text, "【系统】：您不能禁止用户 阿七(7) 观看您的私麦");
  EXPECT_EQ(d.view.lines.back().kind, 0);
  EXPECT_EQ(d.desk.allowedViewers().size(), 1u);
  d.receive(proto::build(proto::RoomForbidWatchAck{kOwnId, kRoomId, 0, 7, "阿七"}));
  EXPECT_TRUE(d.desk.allowedViewers().empty());
}

// The grant from owner 9 opens a panel under its play name. A forbid addressed to the own user
// closes that panel with 9's nick in the line.
TEST(MicDeskViewer, AForbiddenViewersPanelClosesWithTheOwnersName) {
  Desk d;
  d.receive(proto::build(proto::RoomConnectMicGranted{kOwnId, kRoomId, 9, 4, "s9?ticket=t"}));
  d.receive(proto::build(proto::RoomForbidWatch{{kOwnId, kRoomId, 0}, 9}));
  EXPECT_EQ(d.view.privateClosed, std::vector<std::uint32_t>{9});
  EXPECT_TRUE(d.desk.privatePanels().empty());
  EXPECT_TRUE(d.view.saw("用户 九(9) 禁止你观看他(她)的私麦"));
  // One meant for somebody else changes nothing.
  d.receive(proto::build(proto::RoomConnectMicGranted{kOwnId, kRoomId, 9, 4, "s9?ticket=t"}));
  // Addressed to user 7 rather than the own user, this forbid leaves 9's panel open.
  d.receive(proto::build(proto::RoomForbidWatch{{7, kRoomId, 0}, 9}));
  EXPECT_EQ(d.desk.privatePanels().count(9), 1u);
}

// Only an offer from a listed user with a nonzero gift reaches the view, so one offer out of three
// is kept, as the tuple (9, 4, 3).
TEST(MicDeskViewer, APaidMicIsOfferedBoughtAndItsAnswersSayWhy) {
  Desk d;
  d.receive(proto::build(proto::RoomPaidMicOffer{kOwnId, kRoomId, 9, 4, 3}));
  d.receive(proto::build(proto::RoomPaidMicOffer{kOwnId, kRoomId, 77, 4, 3}));  // not listed
  d.receive(proto::build(proto::RoomPaidMicOffer{kOwnId, kRoomId, 9, 0, 3}));   // no price
  ASSERT_EQ(d.view.paidOffers.size(), 1u);
  EXPECT_EQ(d.view.paidOffers[0], std::make_tuple(9u, 4, 3));
  EXPECT_EQ(session::mic_text::paidMicQuestion(3, "蛋糕"), "查看该用户私麦,需要向其赠送[3]个[蛋糕]");

  // The room server reported the own address; the purchase carries it at +32/+36.
  d.receive(proto::build(proto::RoomKeepAliveAck{kOwnId, kRoomId, 0x0A000102u, 4321}));
  d.h.sent.clear();
  d.desk.buyPaidMic(9, 4, 3);
  ASSERT_EQ(d.sent(), std::vector<std::uint32_t>{proto::cmdRoomBuyPaidMic});
  const auto buy = d.lastSent<proto::RoomBuyPaidMic>();
  EXPECT_EQ(buy.owner, 9u);
  EXPECT_EQ(buy.giftId, 4);
  EXPECT_EQ(buy.giftCount, 3);
  EXPECT_EQ(buy.reportedIP, 0x0A000102u);
  EXPECT_EQ(buy.reportedPort, 4321);

  // The ack's 29 is pushed to the view's coins for results 0 and 19 but not for 1. Result 0 adds
  // no line, while 1 and 19 each add one line.
  struct Case {
    std::uint8_t result;
    const char* text;  // null: no line
    bool coins;
  };
  const Case cases[] = {
      {0, nullptr, true},
      {1, "当前用户已经不在收费麦，送礼失败，连接收费麦失败！", false},
      {19, "余额不够，发送收费麦礼品失败，连接收费麦失败！", true},
  };
  for (const Case& c : cases) {
    d.view.lines.clear();
    d.view.coins.clear();
    d.receive(proto::build(proto::RoomBuyPaidMicAck{kOwnId, kRoomId, 29, c.result}));
    EXPECT_EQ(d.view.lines.size(), c.text ? 1u : 0u) << int(c.result);
    if (c.text && !d.view.lines.empty()) {
      EXPECT_EQ(d.view.lines[0].text, c.text);
    }
    EXPECT_EQ(d.view.coins, c.coins ? std::vector<std::int32_t>{29} : std::vector<std::int32_t>{}) << int(c.result);
  }
}

// A kind-5 grant opens the paid panel; the paid-view-ended notice from 9 closes it and names 9 in
// the line.
TEST(MicDeskViewer, RunningOutOfCoinsClosesThePaidPanel) {
  Desk d;
  d.receive(proto::build(proto::RoomConnectMicGranted{kOwnId, kRoomId, 9, 5, "s9?ticket=t"}));
  ASSERT_EQ(d.desk.privatePanels().size(), 1u);  // the paid panel is open before the coins run out
  d.receive(proto::build(proto::RoomPaidViewEnded{kOwnId, kRoomId, 9, "九"}));
  EXPECT_TRUE(d.desk.privatePanels().empty());
  EXPECT_TRUE(d.view.saw("用户因虚拟币不够而无法继续观看九(9)的收费私麦"));
}

// A second request from 7 while his prompt is open, and a request from 8 that asks no dialog, add
// no prompt. The countdown starts at 20 seconds.
TEST(MicDeskFriends, APromptCountsDownAndClosesAsRefused) {
  Desk d;
  d.receive(proto::build(proto::RoomFriendRequest{to(kOwnId), 7, true}));
  d.receive(proto::build(proto::RoomFriendRequest{to(kOwnId), 7, true}));   // open already
  d.receive(proto::build(proto::RoomFriendRequest{to(kOwnId), 8, false}));  // no dialog asked
  ASSERT_EQ(d.view.friendQuestions.size(), 1u);
  EXPECT_EQ(d.view.friendQuestions[0], std::make_pair(7u, std::string("阿七(7)请求添加您为好友")));
  EXPECT_EQ(session::mic_text::friendCountdown(d.desk.friendPromptSecondsLeft(7)), "剩余时间:20秒");

  d.h.sent.clear();
  // Worked ticks: 5000 then 6000 leave 19 seconds. At 25000 the count reads 0, yet nothing is
  // closed or sent. At 26000 the prompt closes and a refusing answer goes out.
  base::TickMs now = 5000;
  d.desk.tick(now);
  now += 1000;
  d.desk.tick(now);
  EXPECT_EQ(d.desk.friendPromptSecondsLeft(7), 19);
  now += 19 * 1000;
  d.desk.tick(now);
  EXPECT_EQ(d.desk.friendPromptSecondsLeft(7), 0);
  EXPECT_TRUE(d.view.friendPromptsClosed.empty());
  EXPECT_TRUE(d.sent().empty());
  // The tick that finds the count at 0 closes it as refused.
  now += 1000;
  d.desk.tick(now);
  EXPECT_EQ(d.view.friendPromptsClosed, std::vector<std::uint32_t>{7});
  ASSERT_EQ(d.sent(), std::vector<std::uint32_t>{proto::cmdRoomFriendAnswer});
  EXPECT_FALSE(d.lastSent<proto::RoomFriendAnswer>().accepted);
  // A late click answers nothing more.
  d.desk.answerFriend(7, true);
  EXPECT_EQ(d.sent().size(), 1u);
  EXPECT_TRUE(d.desk.friends().empty());
}

// A yes to 7 sends an accepting answer and makes 7 a friend.
TEST(MicDeskFriends, AYesMakesAFriendUnlessTheRequesterLeft) {
  Desk d;
  d.receive(proto::build(proto::RoomFriendRequest{to(kOwnId), 7, true}));
  d.receive(proto::build(proto::RoomFriendRequest{to(kOwnId), 8, true}));
  d.h.sent.clear();
  d.desk.answerFriend(7, true);
  EXPECT_TRUE(d.lastSent<proto::RoomFriendAnswer>().accepted);
  EXPECT_EQ(d.desk.friends(), std::set<std::uint32_t>{7});

  // After 8 has left, a yes gives the not-in-room line. The sent count reaches two, yet 8 does not
  // become a friend.
  d.receive(proto::build(proto::RoomUserLeft{8, kRoomId}));
  d.desk.answerFriend(8, true);
  EXPECT_EQ(d.sent().size(), 2u);
  EXPECT_TRUE(d.view.saw("对方已不在本房间!"));
  EXPECT_EQ(d.desk.friends(), std::set<std::uint32_t>{7});

  // A friend who leaves is no friend any more, and the manager's list hears of it.
  const int changes = d.view.friendChanges;
  // A friend's departure drops him from the set and bumps the manager's change counter exactly
  // once.
  d.receive(proto::build(proto::RoomUserLeft{7, kRoomId}));
  EXPECT_TRUE(d.desk.friends().empty());
  EXPECT_EQ(d.view.friendChanges, changes + 1);
}

// Each row follows requestFriend(8) with one reply and checks the line it shows. Only an accepting
// RoomFriendResult makes 8 a friend. An accepting RoomFriendAnswer addressed to the own user shows
// its line but adds no friend, and failure codes 1 and 2 each have their own line.
TEST(MicDeskFriends, AnswersToTheOwnRequestSayWhatBecameOfIt) {
  struct Case {
    const char* name;
    proto::Bytes message;
    const char* text;
    bool friendAfter;
  };
  const Case cases[] = {
      {"accepted", proto::build(proto::RoomFriendResult{kOwnId, kRoomId, true, 8}), "小八(8)已同意您连接其好友!", true},
      {"refused", proto::build(proto::RoomFriendResult{kOwnId, kRoomId, false, 8}), "小八(8)拒绝你的好友请求!", false},
      {"answered", proto::build(proto::RoomFriendAnswer{{kOwnId, kRoomId, 0}, 8, true}), "用户小八(8)同意你的好友请求",
       false},
      {"gone", proto::build(proto::RoomFriendFailed{kOwnId, kRoomId, 8, 1}), "被请求用户已不再线，请求好友操作失败", false},
      {"already", proto::build(proto::RoomFriendFailed{kOwnId, kRoomId, 8, 2}), "被请求用户已经是您的好友！", false},
  };
  for (const Case& c : cases) {
    Desk d;
    d.desk.requestFriend(8);
    EXPECT_EQ(d.lastSent<proto::RoomFriendRequest>().user, 8u) << c.name;
    d.receive(c.message);
    EXPECT_TRUE(d.view.saw(c.text)) << c.name;
    EXPECT_EQ(d.desk.friends().contains(8), c.friendAfter) << c.name;
  }
}

// 7 becomes a friend and is admitted to the own kind-3 mic by a request without the confirm flag.
// The removal notice must then take 7 off both the allowed viewers and the friends.
TEST(MicDeskFriends, AnEndedFriendshipClosesWhatItOpened) {
  Desk d;
  d.receive(proto::build(proto::RoomFriendResult{kOwnId, kRoomId, true, 7}));
  d.ack(0, 3);
  d.receive(proto::build(proto::RoomConnectMic{to(kOwnId), 7, false}));
  ASSERT_EQ(d.desk.allowedViewers().size(), 1u);
  d.receive(proto::build(proto::RoomFriendRemoved{kOwnId, kRoomId, 7, kOwnId}));
  EXPECT_TRUE(d.desk.allowedViewers().empty());
  EXPECT_TRUE(d.desk.friends().empty());
  // Removing from the manager sends the removal.
  d.receive(proto::build(proto::RoomFriendResult{kOwnId, kRoomId, true, 8}));
  d.desk.removeFriend(8);
  EXPECT_EQ(d.lastSent<proto::RoomRemoveFriend>().user, 8u);
  EXPECT_TRUE(d.desk.friends().empty());
}

// Run with the switch on and off: the answer carries the requester, the own mic kind 2 and the
// switch as it stands.
TEST(MicDeskRecording, TheRecordedUserAnswersWithHisOwnSwitch) {
  for (bool allowed : {true, false}) {
    Desk d;
    d.ack(0, 2);
    d.desk.setRecordingAllowed(allowed);
    d.h.sent.clear();
    d.receive(proto::build(proto::RoomRecordRequest{to(kOwnId), 7}));
    ASSERT_EQ(d.sent(), std::vector<std::uint32_t>{proto::cmdRoomRecordAnswer});
    const auto answer = d.lastSent<proto::RoomRecordAnswer>();
    EXPECT_EQ(answer.user, 7u);
    EXPECT_EQ(answer.micKind, 2);
    EXPECT_EQ(answer.allowed, allowed);
    // Not meant for the own user, or from nobody listed: no answer.
    d.receive(proto::build(proto::RoomRecordRequest{to(8), 7}));
    d.receive(proto::build(proto::RoomRecordRequest{to(kOwnId), 77}));
    EXPECT_EQ(d.sent().size(), 1u);
  }
}

// User 8 holds public panel 1 as stream s8. Whenever the answer allows and names kind 1, the view
// is asked to record panel 1, even in the row where starting fails; recordingStarts then picks the
// success or failure line. A refusal shows its own line, and a kind-2 answer is ignored.
TEST(MicDeskRecording, TheRequesterRecordsThePanelOnlyWithConsent) {
  struct Case {
    const char* name;
    bool allowed;
    std::uint8_t kind;
    bool starts;
    const char* text;  // null: no line
  };
  const Case cases[] = {
      {"allowed", true, 1, true, "用户小八(8)同意你的录像请求，视频已经开始录制！"},
      {"allowed, recording fails", true, 1, false, "录制视频失败！"},
      {"refused", false, 1, true, "用户 小八(8) 拒绝你的录制视频请求！"},
      {"not on a public mic", true, 2, true, nullptr},
  };
  for (const Case& c : cases) {
    Desk d;
    d.receive(proto::build(proto::RoomPublicMicStream{kOwnId, kRoomId, proto::MicEntry{1, 8, 1, 600000, "s8"}}));
    d.desk.requestRecording(8);
    EXPECT_EQ(d.lastSent<proto::RoomRecordRequest>().user, 8u);
    EXPECT_TRUE(d.view.saw("你请求录制用户 小八(8) 的视频，请等待应答！"));
    d.view.lines.clear();
    d.view.recordingStarts = c.starts;
    d.receive(proto::build(proto::RoomRecordAnswer{kOwnId, kRoomId, c.kind, 8, c.allowed}));
    EXPECT_EQ(d.view.lines.size(), c.text ? 1u : 0u) << c.name;
    if (c.text && !d.view.lines.empty()) {
      EXPECT_EQ(d.view.lines[0].text, c.text) << c.name;
    }
    const bool recorded = c.allowed && c.kind == 1;
    EXPECT_EQ(d.view.recorded, recorded ? std::vector<std::size_t>{1} : std::vector<std::size_t>{}) << c.name;
  }
}

// With the room's giftOpensPrivateMic flag, the first watchAfterGift for 9 on his kind-4 mic sends
// a connect request and a line. A second one for 9 sends nothing, and neither does one for 8, who
// is on a public mic.
TEST(MicDeskGift, ALargeGiftOpensAConfirmFirstMicOncePerStay) {
  proto::RoomInfo room = session_test::demoRoom();
  room.giftOpensPrivateMic = true;
  Desk d(fullRights(), 15, room);
  d.h.sent.clear();
  d.desk.watchAfterGift(9, 5000);
  ASSERT_EQ(d.sent(), std::vector<std::uint32_t>{proto::cmdRoomConnectMic});
  EXPECT_EQ(d.lastSent<proto::RoomConnectMic>().user, 9u);
  EXPECT_TRUE(d.view.saw("送礼金额已经超过自动打开对方确认私麦所需的金额"));
  d.desk.watchAfterGift(9, 6000);
  d.desk.watchAfterGift(8, 6000);  // a public mic
  EXPECT_EQ(d.sent().size(), 1u);

  // He leaves and comes back: the stay is a new one, and so is the automatic watch.
  d.receive(proto::build(proto::RoomUserLeft{9, kRoomId}));
  d.receive(proto::build(proto::RoomUserEntered{kRoomId, session_test::U(9).nick("九").mic(4).get()}));
  d.h.sent.clear();
  d.desk.watchAfterGift(9, 7000);
  EXPECT_EQ(d.sent(), std::vector<std::uint32_t>{proto::cmdRoomConnectMic});

  // Without the room's flag nothing opens.
  Desk plain;
  plain.h.sent.clear();
  plain.desk.watchAfterGift(9, 5000);
  EXPECT_TRUE(plain.sent().empty());
}

}  // namespace
