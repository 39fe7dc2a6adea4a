#pragma once
// Small text helpers shared by the chat's HTML, the settings files and the records.
// Every text here is UTF-8 (the markers they look for are ASCII, so GBK-free).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace base {

// Removes blanks and control characters (every byte up to 0x20) at both ends.
std::string_view trimBlanks(std::string_view text);

// Removes every '<' and '>', then keeps what precedes the first CR LF. Used on names and
// server texts before they are shown.
std::string stripAngleBrackets(std::string_view text);

// While the first '<' comes before the first '>', removes that tag; then keeps what
// precedes the first CR LF.
std::string stripTags(std::string_view text);

// Colours are stored as 0x00BBGGRR. "#RRGGBB" in uppercase digits; the top byte is ignored.
std::string colorToHtml(std::uint32_t color);

// "#RRGGBB" (or any integer text the settings reader accepts) → 0x00BBGGRR; 0 when the text
// is not a number.
std::uint32_t htmlToColor(std::string_view text);

constexpr bool bitIsSet(std::uint32_t value, std::uint32_t bit) {
  return (value >> (bit % 32)) & 1u;
}
constexpr std::uint32_t bitMask(std::uint32_t bit, bool condition) {
  return condition ? (1u << (bit % 32)) : 0u;
}

// Name of a microphone state (its low 7 bits); empty for unknown states.
std::string micStateName(std::uint8_t state);

// An integer as the settings files write it: optional leading blanks, an optional sign, then
// decimal digits, or '$' / "0x" followed by hexadecimal digits (up to 32 bits, taken as
// two's complement). Nothing may follow. nullopt for anything else or out of range.
std::optional<std::int32_t> parseInteger(std::string_view text);

// ASCII-only case folding: what the settings files need for section and key names.
char asciiLower(char c);
bool equalsIgnoreCase(std::string_view a, std::string_view b);

// Replaces every occurrence of `from` (non-empty) with `to`, left to right.
std::string replaceAll(std::string_view text, std::string_view from, std::string_view to);

}  // namespace base
