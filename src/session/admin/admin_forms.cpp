/*
 * Parses the text of the two small administration input dialogs: a user id as a trimmed integer,
 * and dotted IPv4 addresses read into host-order numbers, which acceptBlackIP checks as one
 * address or an ordered range.
 */
#include "session/admin/admin_forms.h"

#include <charconv>

#include "base/text.h"

namespace session {

std::optional<std::int32_t> acceptUserIdText(std::string_view text) {
  return base::parseInteger(base::trimBlanks(text));
}

std::optional<std::uint32_t> parseHostOrderIP(std::string_view text) {
  text = base::trimBlanks(text);
  std::uint32_t address = 0;
  for (int part = 0; part < 4; ++part) {
    if (part > 0) {
      if (text.empty() || text.front() != '.') return std::nullopt;
      text.remove_prefix(1);
    }
    // One to three digits, no sign, value up to 255.
    std::size_t digits = 0;
    while (digits < text.size() && digits < 4 && text[digits] >= '0' && text[digits] <= '9') ++digits;
    // The scan stops at four digits, so "1234" counts as four and is rejected rather than read as
    // 123.
    if (digits == 0 || digits > 3) return std::nullopt;
    unsigned value = 0;
    std::from_chars(text.data(), text.data() + digits, value);
    if (value > 255) return std::nullopt;
    address = (address << 8) | value;
    text.remove_prefix(digits);
  }
  // Any trailing text, such as a fifth part, fails the whole address.
  if (!text.empty()) return std::nullopt;
  return address;
}

BlackIPOutcome acceptBlackIP(const BlackIPInput& input) {
  if (input.mode == BlackIPMode::Single) {
    auto address = parseHostOrderIP(input.single);
    if (!address) return BlackIPOutcome{false, 0, 0, kBadIPText};
    return BlackIPOutcome{true, *address, *address, {}};
  }
  auto first = parseHostOrderIP(input.first);
  auto last = parseHostOrderIP(input.last);
  if (!first || !last) return BlackIPOutcome{false, 0, 0, kBadIPText};
  // A range whose first and last are equal is accepted; only a reversed range is refused.
  if (*last < *first) return BlackIPOutcome{false, 0, 0, kReversedRangeText};
  return BlackIPOutcome{true, *first, *last, {}};
}

}  // namespace session
