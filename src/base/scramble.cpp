/*
 * Converts between plain bytes and hexadecimal text combined with a three-byte key. A single
 * exclusive-or pass is its own inverse, so it serves both directions.
 */
#include "base/scramble.h"

#include "base/hex.h"

namespace base {
namespace {

std::string applyKey(std::string bytes, const ScrambleKey& key) {
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    // Byte 0 uses key[1], byte 1 uses key[2], byte 2 uses key[0], and so on round the key.
    bytes[i] = static_cast<char>(static_cast<std::uint8_t>(bytes[i]) ^ key[(i + 1) % 3]);
  }
  return bytes;
}

}  // namespace

std::optional<ScrambleKey> parseScrambleKey(std::string_view hex) {
  if (hex.size() != 6) return std::nullopt;
  ScrambleKey key{};
  for (std::size_t i = 0; i < 3; ++i) {
    int hi = hexDigitValue(hex[2 * i]);
    int lo = hexDigitValue(hex[2 * i + 1]);
    if (hi < 0 || lo < 0) return std::nullopt;
    key[i] = static_cast<std::uint8_t>(hi * 16 + lo);
  }
  return key;
}

std::string unscrambleHex(std::string_view text, const ScrambleKey& key) {
  std::string bytes;
  std::size_t i = 0;
  while (i < text.size()) {
    int hi = hexDigitValue(text[i]);
    ++i;
    if (hi < 0) continue;
    // When a digit is followed by a non-digit, the digit stands alone as a byte and the follower
    // is examined again: "4G1" gives the bytes 4 and 1.
    int lo = i < text.size() ? hexDigitValue(text[i]) : -1;
    if (lo < 0) {
      bytes.push_back(static_cast<char>(hi));
    } else {
      bytes.push_back(static_cast<char>(hi * 16 + lo));
      ++i;
    }
  }
  return applyKey(std::move(bytes), key);
}

std::string scrambleHex(std::string_view plain, const ScrambleKey& key) {
  return bytesToHex(applyKey(std::string(plain), key));
}

}  // namespace base
