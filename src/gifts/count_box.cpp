/*
 * Rules for the gift count box: digits only, text capped at kMaxGiftCount, an empty or zero count
 * becomes 1, and the receiver of a clicked gift.
 */
#include "gifts/count_box.h"

namespace gifts {
namespace {

std::int64_t valueOf(const std::string& text) {
  std::int64_t value = 0;
  for (char c : text) {
    // Any non-digit gives 0, and so does the empty text.
    if (c < '0' || c > '9') return 0;
    value = value * 10 + (c - '0');
    // Anything that long is over the limit already; stop before it overflows.
    if (value > kMaxGiftCount) return kMaxGiftCount + 1;
  }
  return value;
}

}  // namespace

bool countKeyAllowed(char32_t character) { return character >= U'0' && character <= U'9'; }

std::string countBeforeKey(const std::string& text) {
  // Text at or over the limit is replaced by the limit itself; anything else is kept as typed.
  return valueOf(text) >= kMaxGiftCount ? std::to_string(kMaxGiftCount) : text;
}

std::string countAfterKey(const std::string& text) { return text.empty() || text == "0" ? "1" : text; }

std::int32_t countOf(const std::string& text) {
  const std::int64_t value = valueOf(text);
  return static_cast<std::int32_t>(value > kMaxGiftCount ? kMaxGiftCount : value);
}

std::optional<std::uint32_t> giftClickReceiver(std::int8_t giftKind, std::uint32_t chosen) {
  // Kinds 1, 4 and 5 go to receiver 0 whatever is chosen; other kinds need a chosen user.
  if (giftKind == 1 || giftKind == 4 || giftKind == 5) return 0u;
  if (chosen == 0) return std::nullopt;
  return chosen;
}

}  // namespace gifts
