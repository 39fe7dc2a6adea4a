/*
 * Chooses the words and size of the gift tip and the seal hint from one catalogue record;
 * makeGiftTip combines the price, the receiver's gain and giftTipText's kind line.
 */
#include "gifts/gift_tip.h"

namespace gifts {

std::string currencyWord(const GiftItem& gift) { return gift.paysCoins() ? "金币" : "积分"; }

std::string giftTipText(const GiftItem& gift) {
  switch (static_cast<GiftKind>(gift.giftKind)) {
    case GiftKind::kOrdinary:
      return gift.isRunway() ? "可在跑道漂浮显示" : "";
    case GiftKind::kSiteWide:
      return "全站抖动带声效";
    case GiftKind::kCastle:
      return "攻城专用礼物";
    case GiftKind::kLucky:
      return "送出后有机会获赠最高" + std::to_string(gift.maxMultiple) + "倍奖金";
    case GiftKind::kManagerFireworks:
      return "本房间内所有管理员可得" + currencyWord(gift);
    case GiftKind::kUserFireworks:
      return "本房间内所有用户可得" + currencyWord(gift);
  }
  // A giftKind outside the six enum values reaches here and gets no line.
  return {};
}

GiftTip makeGiftTip(const GiftItem& gift) {
  GiftTip tip;
  tip.name = gift.giftName;
  tip.priceText = "价格:" + std::to_string(gift.price) + "金币";
  tip.receiverText = "对方可得:" + std::to_string(gift.receiverValue) + currencyWord(gift);
  tip.message = giftTipText(gift);
  tip.messageVisible = !tip.message.empty();
  tip.wideLayout = static_cast<GiftKind>(gift.giftKind) == GiftKind::kSiteWide || gift.isRunway();
  // Site-wide and runway gifts get a 195 by 162 client area; every other gift gets 224 by 100.
  tip.clientWidth = tip.wideLayout ? 195 : 224;
  tip.clientHeight = tip.wideLayout ? 162 : 100;
  return tip;
}

std::string cutChars(const std::string& utf8, std::size_t maxChars) {
  std::size_t chars = 0;
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    bool starts = (static_cast<unsigned char>(utf8[i]) & 0xC0) != 0x80;
    // Counts only the bytes that start a character. When the count before this one already equals
    // maxChars, the text is cut just before it, so maxChars 2 keeps "ab" of "abc".
    if (starts && chars++ == maxChars) return utf8.substr(0, i);
  }
  return utf8;
}

std::string sealHint(const SealItem& seal) {
  std::string hint = cutChars(seal.sealName + seal.category, 20);
  hint = cutChars(hint + ", 价格", 26);
  return hint + std::to_string(seal.price) + "币, 时效" + std::to_string(seal.duration) + "分钟";
}

}  // namespace gifts
