#pragma once
// TEA (Wheeler and Needham), 32 cycles, on independent 64-bit blocks. The control messages of
// the service are enciphered with it; the words are little-endian on the wire.

#include <array>
#include <cstdint>
#include <string_view>

namespace base {

using TeaKey = std::array<std::uint32_t, 4>;

// The 128-bit key made of the first 16 bytes of `text`, read as four little-endian words.
// Throws std::invalid_argument when `text` is shorter than 16 bytes.
TeaKey teaKeyFromText(std::string_view text);

// Enciphers / deciphers the 8 bytes at `block` in place.
void teaEncipherBlock(const TeaKey& key, std::uint8_t* block);
void teaDecipherBlock(const TeaKey& key, std::uint8_t* block);

}  // namespace base
