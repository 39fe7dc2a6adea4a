/*
 * Tests the tip texts built for gifts and seals, and GiftDetail's bounded history of sent and
 * received gifts.
 */
#include <gtest/gtest.h>

#include "gifts/gift_detail.h"
#include "gifts/gift_tip.h"

namespace gifts {
namespace {

TEST(GiftTip, EachKindHasItsLine) {
  struct Case {
    std::int8_t kind;
    std::int8_t runway;
    std::uint8_t currency;
    std::uint16_t maxMultiple;
    std::string text;
    bool wide;
  } cases[] = {
      {0, 0, 1, 0, "", false},
      {0, 1, 1, 0, "可在跑道漂浮显示", true},
      {1, 0, 1, 0, "全站抖动带声效", true},
      {2, 0, 0, 0, "攻城专用礼物", false},
      {3, 0, 1, 100, "送出后有机会获赠最高100倍奖金", false},
      {4, 0, 1, 0, "本房间内所有管理员可得金币", false},
      {4, 0, 0, 0, "本房间内所有管理员可得积分", false},
      {5, 0, 0, 0, "本房间内所有用户可得积分", false},
      {9, 0, 0, 0, "", false},
  };
  // Only kind 1 and a kind-0 runway gift use the wide 195-pixel layout. Kind 3 puts maxMultiple
  // into its line and kind 4 names coins or points by currency. The price line says 金币 for either
  // currency, while the receiver line follows the currency.
  for (const auto& c : cases) {
    GiftItem g;
    g.giftName = "玫瑰";
    g.giftKind = c.kind;
    g.runwayFlag = c.runway;
    g.currency = c.currency;
    g.maxMultiple = c.maxMultiple;
    g.price = 5;
    g.receiverValue = 4;
    GiftTip tip = makeGiftTip(g);
    EXPECT_EQ(tip.message, c.text) << int(c.kind);
    EXPECT_EQ(tip.messageVisible, !c.text.empty());
    EXPECT_EQ(tip.wideLayout, c.wide) << int(c.kind);
    EXPECT_EQ(tip.clientWidth, c.wide ? 195 : 224);
    EXPECT_EQ(tip.priceText, "价格:5金币");
    EXPECT_EQ(tip.receiverText, std::string("对方可得:4") + (c.currency ? "金币" : "积分"));
  }
}

TEST(SealHint, CutsNameAndCategoryThenAddsPriceAndDuration) {
  EXPECT_EQ(sealHint({1, "猪头章", "搞笑", 10, 30, "pig.png"}), "猪头章搞笑, 价格10币, 时效30分钟");
  // 22 characters of name and category are cut to 20, then ", 价格" to 26 in all: 24 + 4 > 26.
  SealItem longOne{1, "一二三四五六七八九十", "甲乙丙丁戊己庚辛壬癸子丑", 1, 2, ""};
  EXPECT_EQ(sealHint(longOne), "一二三四五六七八九十甲乙丙丁戊己庚辛壬癸, 价格1币, 时效2分钟");
  // cutChars counts characters, not bytes, so three of "ab你好" keep "ab你".
  EXPECT_EQ(cutChars("ab你好", 3), "ab你");
  EXPECT_EQ(cutChars("ab", 3), "ab");
}

TEST(GiftDetail, KeepsCopiesCutToTheirFieldsAndStaysBounded) {
  GiftDetail detail;
  GiftDetailItem item{1, std::string(40, 'n'), 2, "b", 7, "一二三四五六", 3, 0, 0};
  // A 40-byte nickname keeps 30 bytes and a six-character gift name keeps five. The sent list
  // holds at most kMaxEntries and drops the oldest first, so after kMaxEntries + 5 adds the front
  // has count 5.
  EXPECT_EQ(detail.addReceived(item), 0u);
  EXPECT_EQ(detail.received()[0].senderNick.size(), 30u);
  EXPECT_EQ(detail.received()[0].giftName, "一二三四五");
  EXPECT_TRUE(detail.sent().empty());
  for (std::size_t i = 0; i < GiftDetail::kMaxEntries + 5; ++i) {
    item.count = static_cast<std::int32_t>(i);
    detail.addSent(item);
  }
  EXPECT_EQ(detail.sent().size(), GiftDetail::kMaxEntries);
  EXPECT_EQ(detail.sent().front().count, 5);
  detail.clearSent();
  EXPECT_TRUE(detail.sent().empty());
}

}  // namespace
}  // namespace gifts
