#pragma once
// Expected bytes written by hand from the record tables: a record of `size` zero bytes with
// the listed bytes at their offsets. Nothing here uses the codec.

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace proto::test {

struct Patch {
  std::size_t offset;
  std::vector<std::uint8_t> bytes;
};

inline std::vector<std::uint8_t> handMade(std::size_t size, std::initializer_list<Patch> patches) {
  std::vector<std::uint8_t> out(size, 0);
  for (const Patch& p : patches) {
    for (std::size_t i = 0; i < p.bytes.size(); ++i) out.at(p.offset + i) = p.bytes[i];
  }
  return out;
}

// The values every client record of these tests carries in its prefix.
inline constexpr std::uint32_t kUser = 10001;       // 11 27 00 00
inline constexpr std::uint32_t kRoom = 1001;        // E9 03 00 00
inline constexpr std::uint32_t kSession = 0x01020304;
inline constexpr std::uint32_t kIp = 0x0100007F;    // 127.0.0.1 in network order
inline constexpr std::uint16_t kPort = 40000;       // 40 9C

inline const Patch kMagic{0, {0x5C, 0x93, 0x0C, 0x00}};
inline const Patch kUserAt8{8, {0x11, 0x27, 0x00, 0x00}};
inline const Patch kRoomAt12{12, {0xE9, 0x03, 0x00, 0x00}};
inline const Patch kSessionAt16{16, {0x04, 0x03, 0x02, 0x01}};
inline const Patch kAddressAt20{20, {0x7F, 0x00, 0x00, 0x01, 0x40, 0x9C}};

struct GoldenCase {
  std::string name;
  std::vector<std::uint8_t> built;
  std::vector<std::uint8_t> expected;
};

inline void expectGolden(const std::vector<GoldenCase>& cases) {
  for (const GoldenCase& c : cases) {
    EXPECT_EQ(c.built.size(), c.expected.size()) << c.name;
    for (std::size_t i = 0; i < std::min(c.built.size(), c.expected.size()); ++i) {
      EXPECT_EQ(int(c.built[i]), int(c.expected[i])) << c.name << " at +" << i;
    }
  }
}

}  // namespace proto::test
