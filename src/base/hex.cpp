/*
 * Converts between hexadecimal text and raw bytes. hexToBin reads digits in pairs through
 * hexDigitValue. One shared encoder writes digests in lowercase and other bytes in uppercase.
 */
#include "base/hex.h"

namespace base {

int hexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string hexToBin(std::string_view text) {
  std::string out;
  out.reserve((text.size() + 1) / 2);
  // Stepping by two, the last substr may hold a single digit: "4A6" gives the pairs "4A" and "6",
  // that is 0x4A and 0x06.
  for (std::size_t i = 0; i < text.size(); i += 2) {
    std::string_view pair = text.substr(i, 2);
    int value = 0;
    for (char c : pair) {
      int digit = hexDigitValue(c);
      if (digit < 0) {
        // The message quotes the whole pair, so "4G" is reported rather than just "G".
        throw DecodeError("'" + std::string(pair) + "' is not a valid hexadecimal number");
      }
      value = value * 16 + digit;
    }
    out.push_back(static_cast<char>(value));
  }
  return out;
}

namespace {

template <typename Bytes>
std::string toHex(const Bytes& bytes, const char* digits) {
  std::string out;
  out.reserve(bytes.size() * 2);
  // The high nibble is written first, so byte 0x0F becomes "0F".
  for (auto b : bytes) {
    auto v = static_cast<unsigned char>(b);
    out.push_back(digits[v >> 4]);
    out.push_back(digits[v & 0x0F]);
  }
  return out;
}

}  // namespace

std::string bytesToHex(std::string_view bytes) {
  return toHex(bytes, "0123456789ABCDEF");
}

std::string digestToHex(const Digest& digest) {
  return toHex(digest, "0123456789abcdef");
}

}  // namespace base
