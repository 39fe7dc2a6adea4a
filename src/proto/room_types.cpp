/*
 * Builds and tests 32-byte right sets, where value v is bit v%8 of byte v/8.
 */
#include "proto/room_types.h"

namespace proto {

RightSet makeRightSet(std::initializer_list<std::uint8_t> values) {
  RightSet set{};
  // Value 10 sets bit 2 of byte 1.
  for (std::uint8_t v : values) set[v / 8] |= static_cast<std::uint8_t>(1u << (v % 8));
  return set;
}

bool setHas(const RightSet& set, std::uint8_t value) {
  return (set[value / 8] >> (value % 8)) & 1u;
}

bool setGrants(const RightSet& set) { return set != makeRightSet({0}); }

}  // namespace proto
