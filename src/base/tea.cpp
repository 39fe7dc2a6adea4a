#include "base/tea.h"

#include <stdexcept>

namespace base {
namespace {

constexpr std::uint32_t kDelta = 0x9E3779B9u;
constexpr int kCycles = 32;

std::uint32_t loadLe(const std::uint8_t* p) {
  return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
         std::uint32_t(p[3]) << 24;
}

void storeLe(std::uint8_t* p, std::uint32_t v) {
  p[0] = std::uint8_t(v);
  p[1] = std::uint8_t(v >> 8);
  p[2] = std::uint8_t(v >> 16);
  p[3] = std::uint8_t(v >> 24);
}

}  // namespace

TeaKey teaKeyFromText(std::string_view text) {
  if (text.size() < 16) throw std::invalid_argument("TEA key must be at least 16 bytes");
  const auto* p = reinterpret_cast<const std::uint8_t*>(text.data());
  return {loadLe(p), loadLe(p + 4), loadLe(p + 8), loadLe(p + 12)};
}

void teaEncipherBlock(const TeaKey& k, std::uint8_t* block) {
  std::uint32_t y = loadLe(block), z = loadLe(block + 4), sum = 0;
  for (int i = 0; i < kCycles; ++i) {
    sum += kDelta;
    y += ((z << 4) + k[0]) ^ (z + sum) ^ ((z >> 5) + k[1]);
    z += ((y << 4) + k[2]) ^ (y + sum) ^ ((y >> 5) + k[3]);
  }
  storeLe(block, y);
  storeLe(block + 4, z);
}

void teaDecipherBlock(const TeaKey& k, std::uint8_t* block) {
  std::uint32_t y = loadLe(block), z = loadLe(block + 4), sum = kDelta * kCycles;
  for (int i = 0; i < kCycles; ++i) {
    z -= ((y << 4) + k[2]) ^ (y + sum) ^ ((y >> 5) + k[3]);
    y -= ((z << 4) + k[0]) ^ (z + sum) ^ ((z >> 5) + k[1]);
    sum -= kDelta;
  }
  storeLe(block, y);
  storeLe(block + 4, z);
}

}  // namespace base
