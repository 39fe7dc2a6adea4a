/*
 * Builds a TEA key from text and enciphers or deciphers one 8-byte block at a time in place. Both
 * halves of the block are read and written as little-endian words.
 */
#include "base/tea.h"

#include <stdexcept>

#include "base/byte_order.h"

namespace base {
namespace {

constexpr std::uint32_t kDelta = 0x9E3779B9u;
constexpr int kCycles = 32;

}  // namespace

TeaKey teaKeyFromText(std::string_view text) {
  if (text.size() < 16) throw std::invalid_argument("TEA key must be at least 16 bytes");
  const auto* p = reinterpret_cast<const std::uint8_t*>(text.data());
  // Bytes beyond the first 16 are ignored.
  return {loadLe32(p), loadLe32(p + 4), loadLe32(p + 8), loadLe32(p + 12)};
}

void teaEncipherBlock(const TeaKey& k, std::uint8_t* block) {
  std::uint32_t y = loadLe32(block), z = loadLe32(block + 4), sum = 0;
  for (int i = 0; i < kCycles; ++i) {
    sum += kDelta;
    y += ((z << 4) + k[0]) ^ (z + sum) ^ ((z >> 5) + k[1]);
    z += ((y << 4) + k[2]) ^ (y + sum) ^ ((y >> 5) + k[3]);
  }
  storeLe32(block, y);
  storeLe32(block + 4, z);
}

void teaDecipherBlock(const TeaKey& k, std::uint8_t* block) {
  // Deciphering starts from the sum that the 32 encipher rounds end on, wrapping modulo 2^32. It
  // undoes each round in reverse: z before y, then the sum steps down.
  std::uint32_t y = loadLe32(block), z = loadLe32(block + 4), sum = kDelta * kCycles;
  for (int i = 0; i < kCycles; ++i) {
    z -= ((y << 4) + k[2]) ^ (y + sum) ^ ((y >> 5) + k[3]);
    y -= ((z << 4) + k[0]) ^ (z + sum) ^ ((z >> 5) + k[1]);
    sum -= kDelta;
  }
  storeLe32(block, y);
  storeLe32(block + 4, z);
}

}  // namespace base
