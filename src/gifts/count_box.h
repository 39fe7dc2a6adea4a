#pragma once
// The count boxes of the gift panel and the quick-gift window: only digits and backspace
// may be typed; before a key takes effect a count of 9,999,999 or more becomes "9999999";
// once the key is let go an empty box or "0" becomes "1". The window calls these from its
// key events.

#include <cstdint>
#include <optional>
#include <string>

namespace gifts {

inline constexpr std::int64_t kMaxGiftCount = 9999999;
inline constexpr const char* kCountPresets[] = {"11",  "38",   "99",   "438",  "520", "888",
                                                "999", "1314", "3344", "5920", "9999"};

// Whether a typed character may reach the box (digits; backspace is a key, not a character).
bool countKeyAllowed(char32_t character);
// The box's text before a key takes effect.
std::string countBeforeKey(const std::string& text);
// The box's text after a key was let go.
std::string countAfterKey(const std::string& text);
// The count the box holds (0 for an empty box or text that is not a number).
std::int32_t countOf(const std::string& text);

}  // namespace gifts

namespace gifts {

// Who a click on a gift of this kind sends it to: site-wide gifts and fireworks (kinds 1, 4
// and 5) go to nobody in particular (0); every other kind needs the chosen recipient, and
// without one (0) nothing is sent.
std::optional<std::uint32_t> giftClickReceiver(std::int8_t giftKind, std::uint32_t chosen);

}  // namespace gifts
