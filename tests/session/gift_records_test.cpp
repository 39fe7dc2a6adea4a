// The gift desk in an entered room: gift notices (paced lines, effects, luxury lines, sounds,
// shake, history, balances), what it sends and how the answers come back, horns and site
// news, fireworks dividends, the lucky-gift bar and the seal lines.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/digest.h"
#include "base/hex.h"
#include "gift_room_fixture.h"

namespace {

using namespace gift_test;
using chat::Screen;
using Sent = session::GiftDesk::Sent;

bool has(const std::deque<std::string>& rows, const std::string& text) {
  for (const auto& r : rows) {
    if (r.find(text) != std::string::npos) return true;
  }
  return false;
}

proto::RoomGift notice(std::uint32_t from, std::uint32_t to, std::uint32_t gift, std::int32_t count,
                       std::uint8_t kind = 0) {
  proto::RoomGift m;
  m.sender = from;
  m.roomId = kRoomId;
  m.receiver = to;
  m.senderName = "user" + std::to_string(from);
  m.receiverName = "user" + std::to_string(to);
  m.giftId = gift;
  m.giftKind = kind;
  m.count = count;
  return m;
}

TEST(GiftRecords, AnOrdinaryGiftIsShownRoundRobinABatchAtATime) {
  GiftRoom r;  // three gifts a line, a line every 100 ms
  r.receive(proto::build(notice(7, 9, kRose, 7)));
  r.receive(proto::build(notice(9, 7, kLolly, 2)));
  for (int i = 0; i < 12; ++i) r.step(50);
  const auto& rows = r.rows(Screen::kPublic);
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_NE(rows[0].find("送 3朵 玫瑰"), std::string::npos) << rows[0];
  EXPECT_NE(rows[0].find("(共3朵)"), std::string::npos) << rows[0];
  EXPECT_NE(rows[1].find("(共2个)"), std::string::npos) << "the second gift takes its turn: " << rows[1];
  EXPECT_NE(rows[2].find("(共6朵)"), std::string::npos) << rows[2];
  EXPECT_NE(rows[3].find("送 1朵 玫瑰"), std::string::npos) << rows[3];
  EXPECT_NE(rows[3].find("(共7朵)"), std::string::npos) << rows[3];
  EXPECT_TRUE(r.rows(Screen::kPrivate).empty()) << "nobody here received it";
}

TEST(GiftRecords, EffectsFollowTheGiftAndTheSwitch) {
  struct Case {
    const char* what;
    std::uint32_t gift;
    std::int32_t count;
    std::uint8_t kind;
    bool flash;
    std::size_t flashes;
    std::size_t cards;
  };
  const Case cases[] = {
      {"520 with effects: flash and card", kRose, 520, 0, true, 1, 1},
      {"521: the flash only", kRose, 521, 0, true, 1, 0},
      {"9999 of a gift without flash: the card only", kLolly, 9999, 0, true, 0, 1},
      {"effects off: nothing", kRose, 520, 0, false, 0, 0},
      {"fireworks start nothing here", kManagerFire, 520, 4, true, 0, 0},
      {"an unknown gift starts nothing", kUnknownGift, 520, 0, true, 0, 0},
  };
  for (const Case& c : cases) {
    GiftRoom r;
    r.windows.on.flash = c.flash;
    r.receive(proto::build(notice(7, 9, c.gift, c.count, c.kind)));
    EXPECT_EQ(r.windows.flashes.size(), c.flashes) << c.what;
    EXPECT_EQ(r.windows.cards.size(), c.cards) << c.what;
  }
  GiftRoom r;
  proto::RoomGift m = notice(7, 9, kRose, 520);
  m.senderName = "<i>阿七</i>";
  m.cardText1 = "ab";
  m.cardText2 = "cd";
  r.receive(proto::build(m));
  ASSERT_EQ(r.windows.cards.size(), 1u);
  const session::GiftShowFacts& card = r.windows.cards[0];
  EXPECT_EQ(card.senderName, "i阿七/i") << "angle brackets stripped";
  EXPECT_EQ(card.receiverId, 9u);
  EXPECT_EQ(card.count, 520);
  EXPECT_EQ(card.cardPicturePath, "/opt/rc/Picture/Gift/card1.png");
  EXPECT_EQ(card.flashPath, "/opt/rc/Picture/Flash/rose.swf");
  EXPECT_EQ(card.cardText1, "ab");
  EXPECT_EQ(card.cardText2, "cd");
}

TEST(GiftRecords, LuxuryGiftsSoundShakeAndShowOnThePrivateScreen) {
  struct Case {
    const char* what;
    std::uint32_t gift;
    std::uint8_t kind;
    session::GiftSwitches on;
    std::vector<std::string> sounds;
    int shakes;
    const char* line;
  };
  const Case cases[] = {
      {"site-wide", kCar, 1, {}, {"/opt/rc/Music/Special.wav"}, 1, "link[RoomID:1002]"},
      {"site-wide, sounds off", kCar, 1, {true, false, true}, {}, 1, "跑车"},
      {"site-wide, effects off", kCar, 1, {false, true, true}, {"/opt/rc/Music/Special.wav"}, 0, "跑车"},
      {"another kind", kRose, 0, {}, {"/opt/rc/Music/Luxury.wav"}, 0, "g1.png"},
  };
  for (const Case& c : cases) {
    GiftRoom r;
    r.windows.on = c.on;
    proto::RoomGift m = notice(7, 9, c.gift, 1, c.kind);
    m.luxury = 1;
    m.roomNumber = 1002;
    r.receive(proto::build(m));
    std::vector<std::string> sounds;
    for (const auto& s : r.windows.sounds) sounds.push_back(s.second);
    EXPECT_EQ(sounds, c.sounds) << c.what;
    EXPECT_EQ(r.windows.shakes, c.shakes) << c.what;
    EXPECT_TRUE(has(r.rows(Screen::kPrivate), c.line)) << c.what;
  }
  GiftRoom plain;
  plain.receive(proto::build(notice(7, 9, kCar, 1, 1)));
  EXPECT_TRUE(plain.windows.sounds.empty()) << "no luxury flag, no sound";
  EXPECT_TRUE(plain.rows(Screen::kPrivate).empty());
}

TEST(GiftRecords, TheOwnGiftsKeepBalancesHistoryAndTheirLine) {
  GiftRoom r;
  proto::RoomGift sent = notice(kOwnId, 7, kRose, 3);
  sent.senderCoins = 970;
  sent.senderPoints = 5;
  sent.receiverCoins = 1;
  sent.receiverPoints = 15;
  r.receive(proto::build(sent));
  EXPECT_EQ(r.shown(), std::make_pair(970, 5));
  EXPECT_EQ(r.windows.balances.back(), std::make_pair(970, 5)) << "the panel too";
  ASSERT_EQ(r.desk.history().sent().size(), 1u);
  EXPECT_EQ(r.desk.history().sent()[0].giftName, "玫瑰");
  EXPECT_EQ(r.desk.history().sent()[0].count, 3);
  EXPECT_TRUE(r.rows(Screen::kPrivate).empty()) << "the own gift to another shows only in the paced lines";

  r.chat.router().hideGiftMessages = true;
  proto::RoomGift received = notice(7, kOwnId, kRose, 2);
  received.senderCoins = 1;
  received.receiverCoins = 970;
  received.receiverPoints = 25;
  r.receive(proto::build(received));
  EXPECT_EQ(r.shown(), std::make_pair(970, 25));
  ASSERT_EQ(r.desk.history().received().size(), 1u);
  EXPECT_EQ(r.desk.history().received()[0].senderId, 7);
  EXPECT_EQ(r.windows.historyChanges, 2);
  EXPECT_TRUE(has(r.rows(Screen::kPrivate), "玫瑰")) << "a gift to the own user shows even when gifts are hidden";

  // Somebody else's gift leaves the balances and the history alone.
  const auto before = r.view.balances.size();
  r.receive(proto::build(notice(7, 9, kRose, 1)));
  EXPECT_EQ(r.view.balances.size(), before);
  EXPECT_EQ(r.desk.history().received().size(), 1u);
}

TEST(GiftRecords, TwoGiftsWithin200msSendOne) {
  GiftRoom r;
  EXPECT_EQ(r.desk.sendGift(7, kRose, 5, true), Sent::kSent);
  r.clock.advance(150);
  EXPECT_EQ(r.desk.sendGift(7, kRose, 5, true), Sent::kTooFast);
  EXPECT_EQ(r.view.lines, (std::vector<session::SystemLine>{
                              {2, session::ChatScreen::Private, "你送礼的速度太快了,请休息一会"}}));
  r.clock.advance(50);
  EXPECT_EQ(r.desk.sendGift(7, kRose, 5, true), Sent::kSent);
  const auto sent = r.sent<proto::RoomSendGift>();
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].receiver, 7u);
  EXPECT_EQ(sent[0].giftId, kRose);
  EXPECT_EQ(sent[0].count, 5u);
  EXPECT_TRUE(sent[0].anonymous);
  EXPECT_EQ(sent[0].prefix.userId, kOwnId);
  r.clock.advance(200);
  EXPECT_EQ(r.desk.sendGift(7, kUnknownGift, 1, false), Sent::kUnknownGift);
}

TEST(GiftRecords, AGiftRequestWaitsForItsAnswer) {
  GiftRoom r;
  r.desk.sendGift(7, kRose, 1, false);
  r.receive(proto::build(proto::RoomSendGiftAck{kOwnId, kRoomId, 3, 7, 0}));
  EXPECT_EQ(r.view.lines.back().text, "收礼用户不存在");
  EXPECT_EQ(r.view.lines.back().kind, 1);
  r.step(11000);
  EXPECT_TRUE(r.h.view.lines.empty()) << "answered: no time-out";

  r.clock.advance(300);
  r.desk.sendGift(9, kRose, 1, false);
  r.step(10100);
  ASSERT_EQ(r.h.view.lines.size(), 1u) << "unanswered: the time-out's line";
  EXPECT_NE(r.h.view.lines.back().text.find("超时"), std::string::npos) << r.h.view.lines.back().text;
}

TEST(GiftRecords, ALargeGiftOpensTheReceiversConfirmFirstMicOnce) {
  proto::RoomInfo info = session_test::demoRoom();
  info.giftOpensPrivateMic = true;
  GiftRoom r(session_test::demoSelf(), info);
  r.receive(proto::build(proto::RoomSendGiftAck{kOwnId, kRoomId, 7, 7, 0}));
  r.receive(proto::build(proto::RoomSendGiftAck{kOwnId, kRoomId, 7, 7, 0}));
  ASSERT_EQ(r.sent<proto::RoomConnectMic>().size(), 1u);
  EXPECT_EQ(r.sent<proto::RoomConnectMic>()[0].user, 7u);
  // User 9 is on no confirm-first mic: nothing opens.
  r.receive(proto::build(proto::RoomSendGiftAck{kOwnId, kRoomId, 7, 9, 0}));
  EXPECT_EQ(r.sent<proto::RoomConnectMic>().size(), 1u);

  GiftRoom closed;  // the room does not open mics after gifts
  closed.receive(proto::build(proto::RoomSendGiftAck{kOwnId, kRoomId, 7, 7, 0}));
  EXPECT_TRUE(closed.sent<proto::RoomConnectMic>().empty());
  EXPECT_TRUE(closed.view.lines.empty()) << "result 7 has no answer line";
}

TEST(GiftRecords, ThePanelsWaysOut) {
  GiftRoom r;
  EXPECT_EQ(r.desk.sendPanelGift(kRose, 3, false), Sent::kNoReceiver);
  EXPECT_TRUE(r.sent<proto::RoomSendGift>().empty());
  // The site-wide gift needs nobody chosen.
  EXPECT_EQ(r.desk.sendPanelGift(kCar, 3, false), Sent::kSent);
  EXPECT_EQ(r.sent<proto::RoomSendGift>().back().receiver, 0u);

  r.desk.chooseReceiver(7);
  r.clock.advance(200);
  EXPECT_EQ(r.desk.sendPanelGift(kManagerFire, 99, true), Sent::kAsked);
  ASSERT_EQ(r.windows.questions.size(), 1u);
  EXPECT_EQ(r.sent<proto::RoomSendGift>().size(), 1u) << "nothing before the answer";
  EXPECT_EQ(r.desk.answerFireworks(r.windows.questions[0], false), Sent::kInvalid);
  EXPECT_EQ(r.sent<proto::RoomSendGift>().size(), 1u);
  EXPECT_EQ(r.desk.answerFireworks(r.windows.questions[0], true), Sent::kSent);
  const proto::RoomSendGift fire = r.sent<proto::RoomSendGift>().back();
  EXPECT_EQ(fire.receiver, 0u);
  EXPECT_EQ(fire.count, 1u);
  EXPECT_EQ(fire.giftKind, 4);
  EXPECT_TRUE(fire.anonymous);

  r.clock.advance(200);
  EXPECT_EQ(r.desk.sendPanelGift(kLetter, 2, false), Sent::kAsked);
  ASSERT_EQ(r.windows.dedications.size(), 1u);
  EXPECT_EQ(r.desk.sendDedicated(r.windows.dedications[0], 0, "生日快乐"), Sent::kSent);
  const proto::RoomSendGift letter = r.sent<proto::RoomSendGift>().back();
  EXPECT_EQ(letter.receiver, 7u);
  EXPECT_EQ(letter.words, "生日快乐");

  r.clock.advance(200);
  EXPECT_EQ(r.desk.sendGift(7, kCastle, 1, true), Sent::kSent);
  EXPECT_FALSE(r.sent<proto::RoomSendGift>().back().anonymous) << "a castle gift names its giver";
}

TEST(GiftRecords, TheQuickGiftFallsBackToTheFirstShortGift) {
  GiftRoom r;
  EXPECT_EQ(r.desk.sendQuickGift(7, kRose, 38, false), Sent::kSent);
  r.clock.advance(200);
  EXPECT_EQ(r.desk.sendQuickGift(7, kUnknownGift, 38, false), Sent::kSent);
  const auto sent = r.sent<proto::RoomSendGift>();
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].giftId, kRose);
  EXPECT_EQ(sent[0].count, 38u);
  EXPECT_EQ(sent[1].giftId, kLolly);
  EXPECT_EQ(sent[1].count, 1u);
}

TEST(GiftRecords, ABatchSendsOneRequestPerUserWithoutThePause) {
  GiftRoom r;
  r.desk.batchGift();
  ASSERT_EQ(r.windows.batches.size(), 1u);
  std::vector<std::uint32_t> listed;
  for (const auto& u : r.windows.batches[0]) listed.push_back(u.userId);
  EXPECT_EQ(listed, (std::vector<std::uint32_t>{7, 9})) << "everybody but the own user";
  EXPECT_EQ(r.desk.sendBatch(kRose, 5, {7, 9, 7}, false), 3u);
  const auto sent = r.sent<proto::RoomSendGift>();
  ASSERT_EQ(sent.size(), 3u);
  EXPECT_EQ(sent[1].receiver, 9u);
  EXPECT_EQ(sent[2].count, 5u);
  EXPECT_TRUE(r.view.lines.empty());
}

TEST(GiftRecords, AnExchangeIsCheckedThenSentWithTheDigest) {
  GiftRoom r;
  r.receive(proto::build(proto::RoomPointsAdded{kOwnId, kRoomId, 70}));
  EXPECT_EQ(r.desk.sendExchange(0, "pw"), std::string("兑换积分数要大于0！"));
  EXPECT_EQ(r.desk.sendExchange(-5, "pw"), std::string("兑换积分数要大于0！"));
  EXPECT_EQ(r.desk.sendExchange(71, "pw"), std::string("兑换积分数大于拥有积分数！"));
  EXPECT_TRUE(r.sent<proto::RoomExchange>().empty());
  EXPECT_EQ(r.desk.sendExchange(70, "pw"), std::nullopt);
  const auto sent = r.sent<proto::RoomExchange>();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].amount, 70u);
  EXPECT_EQ(sent[0].password, base::digestToHex(base::md5Text("pw")));
  EXPECT_EQ(sent[0].password.size(), 32u);
  r.step(10100);
  ASSERT_EQ(r.h.view.lines.size(), 1u) << "unanswered exchanges time out";
}

proto::RoomHorn hornRecord(std::uint8_t type, std::string text, std::int32_t linkText = 0) {
  proto::RoomHorn h;
  h.sender = 7;
  h.roomId = kRoomId;
  h.senderNick = "阿七";
  h.params.roomNumber = 1002;
  h.params.hornType = type;
  h.params.linkTextLength = linkText;
  h.text = std::move(text);
  return h;
}

TEST(GiftRecords, HornsFollowTheHornSwitch) {
  GiftRoom r;
  r.receive(proto::build(hornRecord(0, "你好")));
  ASSERT_EQ(r.windows.horns.size(), 1u);
  EXPECT_EQ(r.windows.horns[0].prefix, "阿七(7):");
  EXPECT_EQ(r.windows.horns[0].linkValue, "RoomID:1002");
  EXPECT_FALSE(r.windows.horns[0].clearFirst);
  EXPECT_TRUE(r.windows.sounds.empty()) << "a small horn plays nothing";

  r.receive(proto::build(hornRecord(1, "")));
  ASSERT_EQ(r.windows.horns.size(), 2u);
  ASSERT_EQ(r.windows.sounds.size(), 1u) << "a big horn plays, even empty";
  EXPECT_EQ(r.windows.sounds[0].second, "/opt/rc/Music/laba_sound.wav");

  r.receive(proto::build(hornRecord(1, "ab", 5)));
  EXPECT_EQ(r.windows.horns.size(), 2u) << "a damaged horn is dropped";

  r.windows.on.horns = false;
  r.receive(proto::build(hornRecord(1, "hi")));
  EXPECT_EQ(r.windows.horns.size(), 2u);
  EXPECT_EQ(r.windows.sounds.size(), 1u);
  // Site news shows whatever the horn switch says.
  proto::RoomGameWin win{7, kRoomId, "阿七", "<b>斗地主</b>", 300};
  r.receive(proto::build(win));
  ASSERT_EQ(r.windows.news.size(), 1u);
  EXPECT_NE(r.windows.news[0].html.find("在游戏 "), std::string::npos) << r.windows.news[0].html;
  EXPECT_NE(r.windows.news[0].html.find("300金币"), std::string::npos);
  EXPECT_NE(r.windows.news[0].html.find("(9:05:07)"), std::string::npos) << r.windows.news[0].html;
  EXPECT_EQ(r.windows.news[0].html.find("<b>"), std::string::npos) << "the game's name is text";
}

TEST(GiftRecords, SiteNewsOfGiftsAndWins) {
  GiftRoom r;
  proto::RoomGiftNews news;
  news.sender = 31;
  news.senderName = "远方";
  news.receiver = 32;
  news.text = "近处";
  news.value71 = 9;
  news.giftId = kRose;
  news.value141 = 1003;
  r.receive(proto::build(news));
  news.giftId = kUserFire;
  r.receive(proto::build(news));
  news.giftId = kUnknownGift;
  r.receive(proto::build(news));
  ASSERT_EQ(r.windows.news.size(), 2u) << "an unknown gift is not news";
  EXPECT_NE(r.windows.news[0].html.find("RoomID:1003"), std::string::npos) << r.windows.news[0].html;
  EXPECT_NE(r.windows.news[1].html.find("礼花"), std::string::npos) << r.windows.news[1].html;

  proto::RoomHornEx lucky;
  lucky.user = 31;
  lucky.name = "远方";
  lucky.value57 = kLuckyStar;
  lucky.value61 = 50;
  lucky.value76 = 5000;
  r.receive(proto::build(lucky));
  ASSERT_EQ(r.windows.news.size(), 3u);
  EXPECT_NE(r.windows.news[2].html.find("幸运星"), std::string::npos) << r.windows.news[2].html;
}

TEST(GiftRecords, HornAnswers) {
  GiftRoom r;
  r.receive(proto::build(proto::RoomSendHornAck{kOwnId, kRoomId, 0, 880}));
  EXPECT_EQ(r.shown(), std::make_pair(880, 0));
  r.receive(proto::build(proto::RoomSendHornAck{kOwnId, kRoomId, 7, 0}));
  EXPECT_EQ(r.view.lines, (std::vector<session::SystemLine>{{2, session::ChatScreen::Private, "您的实际余额不足！"}}));
  EXPECT_EQ(r.shown(), std::make_pair(880, 0));

  EXPECT_FALSE(r.desk.sendHorn(proto::HornParams{}, "  "));
  EXPECT_TRUE(r.desk.sendHorn(proto::HornParams{}, "喇叭"));
  const auto sent = r.sent<proto::RoomSendHorn>();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].nick, "me");
  EXPECT_EQ(sent[0].params.senderId, kOwnId);
  EXPECT_EQ(sent[0].text, "<p></p>喇叭");
}

TEST(GiftRecords, TheComposersPreviewShowsABackgroundOnlyForABigHorn) {
  GiftRoom r;
  proto::HornParams params;
  params.background = 2;
  params.hornType = 0;
  const session::HornLine small = r.desk.hornPreview(params, "hi");
  EXPECT_EQ(small.background, 0);
  EXPECT_TRUE(small.backgroundPath.empty());
  EXPECT_TRUE(small.clearFirst);
  EXPECT_EQ(small.prefix, "me(500):");
  params.hornType = 1;
  EXPECT_EQ(r.desk.hornPreview(params, "hi").backgroundPath, "/opt/rc/Picture/Laba/LabaBk_2.gif");
}

TEST(GiftRecords, AFireworksDividendReachesOnlyItsWinners) {
  GiftRoom r;
  proto::RoomLuckGift m;
  m.sender = 7;
  m.roomId = kRoomId;
  m.senderName = "阿七";
  m.giftId = kUserFire;
  m.prize = 40;
  m.winners = {9, 11};
  r.receive(proto::build(m));
  EXPECT_TRUE(r.rows(Screen::kPrivate).empty());
  EXPECT_EQ(r.desk.points(), 0);

  m.winners = {9, kOwnId};
  r.receive(proto::build(m));
  EXPECT_EQ(r.desk.points(), 40) << "a prize in points";
  EXPECT_TRUE(has(r.rows(Screen::kPrivate), "您分红40积分")) << r.rows(Screen::kPrivate).back();
  m.prizeInCoins = true;
  r.receive(proto::build(m));
  EXPECT_EQ(r.desk.coins(), 40);
  m.prize = -1;
  r.receive(proto::build(m));
  EXPECT_EQ(std::make_pair(r.desk.coins(), r.desk.points()), std::make_pair(40, 40)) << "a negative prize adds nothing";
}

TEST(GiftRecords, TheLuckyBarNeedsAListedUserAndAKnownGift) {
  GiftRoom r;
  r.receive(proto::build(proto::RoomGiftValue{7, kRoomId, kLuckyStar, 1, 0, 2, 12}));
  r.receive(proto::build(proto::RoomGiftValue{42, kRoomId, kLuckyStar, 1, 0, 2, 12}));
  r.receive(proto::build(proto::RoomGiftValue{7, kRoomId, kUnknownGift, 1, 0, 2, 12}));
  ASSERT_EQ(r.windows.luckyLines.size(), 1u);
  EXPECT_EQ(r.windows.luckyLines[0].nick, "阿七");
  EXPECT_EQ(r.windows.luckyLines[0].coins, 1200);
}

TEST(GiftRecords, SealLinesNameTheSealsPicture) {
  GiftRoom r;
  proto::RoomSealAdded added;
  added.roomId = kRoomId;
  added.stamper = 9;
  added.stamperName = "user9";
  added.stamped = 7;
  added.stampedName = "阿七";
  added.sealId = 4;
  added.serverClock = kLocal0;
  added.expiry = kLocal0 + 60 * kSecond;
  r.receive(proto::build(added));
  EXPECT_TRUE(has(r.rows(Screen::kPublic), "身上出现了一个大大的印章"));
  EXPECT_TRUE(has(r.rows(Screen::kPublic), "/opt/rc/Picture/Seal/pig.png"));

  proto::RoomSealRemoved expired;
  expired.roomId = kRoomId;
  expired.clearer = 0;
  expired.user = kOwnId;
  expired.userName = "me";
  expired.sealId = 4;
  r.receive(proto::build(expired));
  EXPECT_TRUE(has(r.rows(Screen::kPrivate), "印章系统有效期到,系统清除了")) << "the own seal: the private screen";
}

TEST(GiftRecords, TheLuxuryStripAndRunwayComeFromTheShowLists) {
  GiftRoom r;
  proto::GiftShow s;
  s.giverId = 7;
  s.giverNick = "阿七";
  s.receiverId = 9;
  s.giftId = kRose;
  s.count = 1;
  proto::GiftShow unknown = s;
  unknown.giftId = kUnknownGift;
  r.desk.giftShowsChanged({proto::encode(s)}, {proto::encode(unknown)});
  ASSERT_EQ(r.windows.strips.size(), 1u);
  ASSERT_EQ(r.windows.runways.size(), 1u);
  EXPECT_EQ(r.windows.runways[0][0].giftId, kUnknownGift);
  r.desk.giftShowsChanged({proto::encode(unknown)}, {});
  EXPECT_EQ(r.windows.strips.size(), 1u) << "only unknown gifts: the old strip stays";
}

}  // namespace
