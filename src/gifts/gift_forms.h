#pragma once
// The checks of the small gift forms, made before anything is sent: the dedication's length
// and the exchange form's amount.

#include <cstdint>
#include <string>

namespace gifts {

// A dedication holds at most 40 bytes in the client's code page (20 Chinese characters).
inline constexpr std::size_t kWordsMaxBytes = 40;
// `utf8` cut so that its GBK form fits the dedication.
std::string cutWords(const std::string& utf8);

// The exchange form's refusal for an amount against the points held, or empty when the
// amount may be exchanged.
std::string exchangeRefusal(std::int64_t amount, std::int64_t points);
inline constexpr const char* kExchangeTitle = "兑换积分";
inline constexpr std::int64_t kExchangeMaxAmount = 999999999;
inline constexpr int kExchangePasswordMaxChars = 20;

}  // namespace gifts
