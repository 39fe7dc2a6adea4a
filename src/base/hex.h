#pragma once
// Hexadecimal text ⇄ bytes. Byte strings are held in std::string: they travel next to text
// and are cut at their first zero byte by callers that want text.

#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace base {

// Raised for outside text that cannot be decoded (bad digits, bad sizes). The message is
// the one users and logs see.
class DecodeError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

using Digest = std::array<std::uint8_t, 16>;

// Two characters per byte from the first character on, either case; a text of odd
// length ends with one digit that stands for a byte by itself ("4A6" → 4A 06).
// Throws DecodeError on any character that is not a hexadecimal digit.
std::string hexToBin(std::string_view text);

// Each byte as two uppercase hexadecimal digits.
std::string bytesToHex(std::string_view bytes);

// 32 lowercase hexadecimal digits: the form servers expect for password digests.
std::string digestToHex(const Digest& digest);

// Value of one hexadecimal digit, or -1.
int hexDigitValue(char c);

}  // namespace base
