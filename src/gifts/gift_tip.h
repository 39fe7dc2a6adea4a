#pragma once
// What the gift tip window and the seal dialog's hint say about one catalogue record. The
// window only places these texts; the choice of words and layout is made here.

#include <string>

#include "gifts/gift_item.h"

namespace gifts {

// "金币" when the gift's gain is coins, else "积分".
std::string currencyWord(const GiftItem& gift);

// The kind's line of the tip; empty for an ordinary gift that is not a runway gift.
std::string giftTipText(const GiftItem& gift);

struct GiftTip {
  std::string name;
  std::string priceText;     // "价格:" price "金币"
  std::string receiverText;  // "对方可得:" value and the currency word
  std::string message;       // giftTipText
  bool messageVisible = false;
  bool wideLayout = false;   // site-wide and runway gifts have the tall picture layout
  int clientWidth = 0;
  int clientHeight = 0;
};

GiftTip makeGiftTip(const GiftItem& gift);

// The hint of a seal: name and category joined and cut to 20 characters, ", 价格"
// appended and the whole cut to 26, then price "币, 时效" duration "分钟".
std::string sealHint(const SealItem& seal);

// `utf8` cut to at most `maxChars` characters (never inside a character).
std::string cutChars(const std::string& utf8, std::size_t maxChars);

}  // namespace gifts
