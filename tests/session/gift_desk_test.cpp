// The room's gift desk: balances from the entry on, the answers that change them or refuse,
// seals on the user list, the own seal's clearing request when it runs out, and the requests
// that open the gift windows.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/clock.h"
#include "proto/record.h"
#include "proto/records.h"
#include "gift_room_fixture.h"

namespace {

using gift_test::GiftRoom;
using gift_test::kLocal0;
using gift_test::kSecond;
using session::ChatScreen;
using session_test::kOwnId;
using session_test::kRoomId;
using session_test::RoomHarness;

TEST(GiftDesk, BalancesFollowEveryAnswerThatTellsThem) {
  GiftRoom r;
  struct Case {
    const char* what;
    proto::Bytes message;
    std::pair<std::int32_t, std::int32_t> balances;
    std::optional<session::SystemLine> line;
  };
  using L = session::SystemLine;
  const Case cases[] = {
      {"10140 sets the coins", proto::build(proto::RoomBalance{kOwnId, kRoomId, 500}), {500, 0}, {}},
      {"20221 adds the own points", proto::build(proto::RoomPointsAdded{kOwnId, kRoomId, 30}), {500, 30}, {}},
      {"20221 for somebody else", proto::build(proto::RoomPointsAdded{7, kRoomId, 40}), {500, 30}, {}},
      {"20221 of nothing", proto::build(proto::RoomPointsAdded{kOwnId, kRoomId, 0}), {500, 30}, {}},
      {"20031 exchanged", proto::build(proto::RoomExchangeAck{kOwnId, kRoomId, 0, 100, 20}), {600, 10},
       L{1, ChatScreen::Private, "你成功将 20 礼品兑换成 100 虚拟币"}},
      {"20031 wrong password", proto::build(proto::RoomExchangeAck{kOwnId, kRoomId, 1, 100, 20}), {600, 10},
       L{2, ChatScreen::Private, "兑换密码错误！"}},
      {"20031 no right", proto::build(proto::RoomExchangeAck{kOwnId, kRoomId, -1, 0, 0}), {600, 10},
       L{2, ChatScreen::Private, "没有兑换权限！"}},
      {"20031 unknown result", proto::build(proto::RoomExchangeAck{kOwnId, kRoomId, 9, 100, 20}), {600, 10}, {}},
      {"20219 own seal cleared", proto::build(proto::RoomClearSealAck{kOwnId, kRoomId, 0, kOwnId, 450, 8}),
       {450, 8}, {}},
      {"20219 another's seal cleared", proto::build(proto::RoomClearSealAck{kOwnId, kRoomId, 0, 7, 1, 1}),
       {450, 8}, {}},
      {"20219 short of coins", proto::build(proto::RoomClearSealAck{kOwnId, kRoomId, 13, kOwnId, 0, 0}),
       {450, 8}, L{2, ChatScreen::Private, "清除印章失败,您的金币不够!"}},
      {"20219 gone", proto::build(proto::RoomClearSealAck{kOwnId, kRoomId, 1, 7, 0, 0}), {450, 8},
       L{2, ChatScreen::Private, "清除印章失败,对方不存在或已退出房间!"}},
      {"20219 failed", proto::build(proto::RoomClearSealAck{kOwnId, kRoomId, -1, 7, 0, 0}), {450, 8},
       L{2, ChatScreen::Private, "清除印章失败!"}},
      {"20019 stamped", proto::build(proto::RoomAddSealAck{kOwnId, kRoomId, 0, 350, 9}), {350, 9}, {}},
      {"20019 seal taken", proto::build(proto::RoomAddSealAck{kOwnId, kRoomId, 13, 0, 0}), {350, 9},
       L{2, ChatScreen::Private, "盖章失败,对方身上已有印章!您可以先为他清除身上的印章."}},
  };
  for (const Case& c : cases) {
    r.view.lines.clear();
    r.receive(c.message);
    EXPECT_EQ(r.shown(), c.balances) << c.what;
    EXPECT_EQ(std::make_pair(r.desk.coins(), r.desk.points()), c.balances) << c.what;
    if (c.line) {
      EXPECT_EQ(r.view.lines, std::vector<session::SystemLine>{*c.line}) << c.what;
    } else {
      EXPECT_TRUE(r.view.lines.empty()) << c.what << ": " << r.view.lines.front().text;
    }
  }
  // A mic answer tells the coins alone; the points stay.
  r.desk.setCoins(20);
  EXPECT_EQ(r.shown(), std::make_pair(20, 9));
}

TEST(GiftDesk, AnExchangeAnswerSettlesItsTimedRequest) {
  GiftRoom r;
  r.h.room().sendWatched(proto::build(proto::RoomExchange{r.h.room().prefix(), 20, "x"}), kOwnId, r.clock.now());
  r.receive(proto::build(proto::RoomExchangeAck{kOwnId, kRoomId, 0, 100, 20}));
  r.step(11000);
  for (const auto& line : r.view.lines) EXPECT_EQ(line.text.find("网络超时"), std::string::npos) << line.text;
}

TEST(GiftDesk, SealsGoOnAndOffTheListedUsers) {
  GiftRoom r;
  proto::RoomSealAdded added;
  added.roomId = kRoomId;
  added.stamper = 9;
  added.stamped = 7;
  added.sealId = 4;
  // The server's clock runs 10 s behind the local one: the expiry moves 10 s later.
  added.serverClock = kLocal0 - 10 * kSecond;
  added.expiry = added.serverClock + 60 * kSecond;
  r.receive(proto::build(added));
  ASSERT_NE(r.user(7), nullptr);
  EXPECT_EQ(r.user(7)->sealId, 4);
  EXPECT_NEAR(r.user(7)->sealExpiry, kLocal0 + 60 * kSecond, kSecond);
  EXPECT_EQ(r.view.userRedraws, 1);

  proto::RoomSealRemoved removed;
  removed.roomId = kRoomId;
  removed.clearer = 9;
  removed.user = 7;
  removed.sealId = 4;
  r.receive(proto::build(removed));
  EXPECT_EQ(r.user(7)->sealId, 0);
  EXPECT_EQ(r.view.userRedraws, 2);

  // Somebody not listed: nothing to draw.
  added.stamped = 42;
  r.receive(proto::build(added));
  removed.user = 42;
  r.receive(proto::build(removed));
  EXPECT_EQ(r.view.userRedraws, 2);
}

std::vector<proto::RoomClearSeal> clearSealsSent(const RoomHarness& h) {
  std::vector<proto::RoomClearSeal> out;
  for (const auto& s : h.sent) {
    if (auto m = proto::read<proto::RoomClearSeal>(s.data)) out.push_back(*m);
  }
  return out;
}

TEST(GiftDesk, TheOwnSealRunningOutAsksTheServerToClearIt) {
  GiftRoom r;
  proto::RoomSealAdded added;
  added.roomId = kRoomId;
  added.stamper = 7;
  added.stamped = kOwnId;
  added.sealId = 6;
  added.serverClock = kLocal0;
  added.expiry = kLocal0 + 5 * kSecond;
  r.receive(proto::build(added));
  EXPECT_TRUE(r.h.room().users()->sealTimerRunning());

  // The timer waits the whole seconds to the expiry (4, as the seal came a moment after its
  // server time) plus one: nothing before 5 s, the request right after.
  r.step(4900);
  EXPECT_TRUE(clearSealsSent(r.h).empty());
  r.step(200);
  const auto sent = clearSealsSent(r.h);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].clearer, 0u) << "the own seal ran out: nobody clears it";
  EXPECT_EQ(sent[0].user, kOwnId);
  EXPECT_EQ(sent[0].sealId, 6u);
  EXPECT_EQ(sent[0].prefix.userId, kOwnId);
  r.step(10000);
  EXPECT_EQ(clearSealsSent(r.h).size(), 1u) << "the timer fires once";
}

TEST(GiftDesk, ARemovedOwnSealSendsNothingLater) {
  GiftRoom r;
  proto::RoomSealAdded added;
  added.roomId = kRoomId;
  added.stamped = kOwnId;
  added.sealId = 6;
  added.serverClock = kLocal0;
  added.expiry = kLocal0 + 5 * kSecond;
  r.receive(proto::build(added));
  proto::RoomSealRemoved removed;
  removed.roomId = kRoomId;
  removed.user = kOwnId;
  removed.sealId = 6;
  r.receive(proto::build(removed));
  r.step(10000);
  EXPECT_TRUE(clearSealsSent(r.h).empty());
}

TEST(GiftDesk, TheGiftWindowsOpenOnlyWhenTheirChecksPass) {
  GiftRoom plain;
  plain.desk.exchange();
  EXPECT_EQ(plain.view.lines,
            (std::vector<session::SystemLine>{{1, ChatScreen::Private, "您没有兑换积分的权限！"}}));
  EXPECT_TRUE(plain.windows.exchanges.empty());

  proto::SelfInfo self = session_test::demoSelf();
  self.levelRights.exchange = true;
  GiftRoom allowed(self);
  allowed.receive(proto::build(proto::RoomPointsAdded{kOwnId, kRoomId, 70}));
  allowed.desk.exchange();
  EXPECT_EQ(allowed.windows.exchanges, std::vector<std::int32_t>{70});
  EXPECT_TRUE(allowed.view.lines.empty());

  // The receiver and the seal dialog only for a listed user.
  allowed.desk.chooseReceiver(7);
  allowed.desk.chooseReceiver(42);
  EXPECT_EQ(allowed.windows.receivers, (std::vector<std::pair<std::uint32_t, std::string>>{{7, "阿七"}}));
  EXPECT_EQ(allowed.desk.receiver(), 7u);
  allowed.desk.sealDialog(9);
  allowed.desk.sealDialog(42);
  EXPECT_EQ(allowed.windows.sealDialogs, std::vector<std::uint32_t>{9});
  allowed.desk.giftHistory();
  EXPECT_EQ(allowed.windows.histories, 1);
}

}  // namespace
