/*
 * Turns a list of networks with their values into the bytes of an MMDB file and writes them to
 * disk. `encode` serialises a `Value` tree through `putControl` and `putUnsigned`. `buildDatabase`
 * threads each network's prefix bits into a binary tree whose leaves point at that network's
 * encoded value, then lays out the records, a 16-byte zero gap, the data section, the metadata
 * marker and the metadata map. `v4Network` shapes IPv4 prefixes for either kind of tree, and
 * `writeFile` puts the result on disk.
 */
#pragma once
// A small writer of MMDB data files for tests: a binary search tree over address bits with
// 24-bit records, the data section, and the metadata map. It writes only what the tests
// need (strings, maps, arrays, unsigned integers) so that lookups run against files made in
// the test itself rather than a downloaded database.

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace mmdb_test {

// Declared ahead so `Map` and `Array` can name it; the variant keeps them behind `shared_ptr`
// because `Value` is still incomplete there.
struct Value;
using Map = std::vector<std::pair<std::string, Value>>;
using Array = std::vector<Value>;
// Separate wrappers pick the stored width: `encode` writes `UInt16` as type 5, `UInt32` as type 6
// and `UInt64` as type 9.
struct UInt16 {
  std::uint16_t v;
};
struct UInt32 {
  std::uint32_t v;
};
struct UInt64 {
  std::uint64_t v;
};
struct Value {
  std::variant<std::string, UInt16, UInt32, UInt64, std::shared_ptr<Map>, std::shared_ptr<Array>> v;
  Value(std::string s) : v(std::move(s)) {}
  // Needed for literals such as "en": going from `const char*` through `std::string` to `Value`
  // would take two user conversions, which C++ does not apply implicitly.
  Value(const char* s) : v(std::string(s)) {}
  Value(UInt16 x) : v(x) {}
  Value(UInt32 x) : v(x) {}
  Value(UInt64 x) : v(x) {}
  Value(Map m) : v(std::make_shared<Map>(std::move(m))) {}
  Value(Array a) : v(std::make_shared<Array>(std::move(a))) {}
};

using Bytes = std::vector<std::uint8_t>;

// Types up to 7 sit in the top three bits; higher types leave them zero and add a byte of type -
// 7, so an array (11) gives 0x00 then 0x04. Sizes under 29 fill the low five bits; 29 to 284 write
// 29 and one byte of size - 29; larger sizes write 30 and size - 285 in two big-endian bytes, so
// size 300 gives 0x1E, 0x00, 0x0F.
inline void putControl(Bytes& out, int type, std::size_t size) {
  std::uint8_t first = type <= 7 ? static_cast<std::uint8_t>(type << 5) : 0;
  Bytes extra;
  if (size < 29) {
    first |= static_cast<std::uint8_t>(size);
  } else if (size < 285) {
    first |= 29;
    extra.push_back(static_cast<std::uint8_t>(size - 29));
  } else {
    first |= 30;
    const std::size_t s = size - 285;
    extra.push_back(static_cast<std::uint8_t>(s >> 8));
    extra.push_back(static_cast<std::uint8_t>(s));
  }
  out.push_back(first);
  if (type > 7) out.push_back(static_cast<std::uint8_t>(type - 7));
  out.insert(out.end(), extra.begin(), extra.end());
}

// Emits the fewest big-endian bytes that hold `v`: 0x1234 becomes 12 34 with size 2, and zero
// gives size 0 and no payload bytes.
inline void putUnsigned(Bytes& out, int type, std::uint64_t v) {
  Bytes be;
  while (v != 0) {
    be.insert(be.begin(), static_cast<std::uint8_t>(v));
    v >>= 8;
  }
  putControl(out, type, be.size());
  out.insert(out.end(), be.begin(), be.end());
}

// Map keys are written as plain strings before their values, in vector order; nothing is shared by
// pointer, so a repeated value is encoded again each time.
inline void encode(Bytes& out, const Value& value) {
  if (const auto* s = std::get_if<std::string>(&value.v)) {
    putControl(out, 2, s->size());
    out.insert(out.end(), s->begin(), s->end());
  } else if (const auto* u16 = std::get_if<UInt16>(&value.v)) {
    putUnsigned(out, 5, u16->v);
  } else if (const auto* u32 = std::get_if<UInt32>(&value.v)) {
    putUnsigned(out, 6, u32->v);
  } else if (const auto* u64 = std::get_if<UInt64>(&value.v)) {
    putUnsigned(out, 9, u64->v);
  } else if (const auto* m = std::get_if<std::shared_ptr<Map>>(&value.v)) {
    putControl(out, 7, (*m)->size());
    for (const auto& [key, item] : **m) {
      encode(out, Value(key));
      encode(out, item);
    }
  } else if (const auto* a = std::get_if<std::shared_ptr<Array>>(&value.v)) {
    putControl(out, 11, (*a)->size());
    for (const auto& item : **a) encode(out, item);
  }
}

// One network: the first `prefixBits` bits of `address` (big-endian, 4 or 16 bytes).
struct Network {
  // Must hold at least `prefixBits` bits; `buildDatabase` reads them without a bounds check.
  std::vector<std::uint8_t> address;
  int prefixBits = 0;
  Value data;
};

// An IPv4 network as the tree of a database of `ipVersion` holds it (IPv6 databases keep
// IPv4 under ::/96).
inline Network v4Network(std::array<std::uint8_t, 4> a, int prefixBits, Value data, int ipVersion) {
  // An IPv6 tree gets 12 zero bytes before the four IPv4 bytes and 96 more prefix bits, so a /24
  // becomes a /120.
  if (ipVersion == 4) return {{a.begin(), a.end()}, prefixBits, std::move(data)};
  std::vector<std::uint8_t> v6(12, 0);
  v6.insert(v6.end(), a.begin(), a.end());
  return {v6, 96 + prefixBits, std::move(data)};
}

inline Bytes buildDatabase(const std::vector<Network>& networks, int ipVersion) {
  constexpr std::int64_t kEmpty = -1;
  // Children: kEmpty, a node index (>= 0), or a data offset stored as -(offset + 2).
  std::vector<std::array<std::int64_t, 2>> nodes{{kEmpty, kEmpty}};
  Bytes data;
  for (const Network& n : networks) {
    // Taken before `encode` appends, so it is the offset where this network's value starts; offset
    // 0 maps to -2, below both `kEmpty` and every node index.
    const std::int64_t dataRef = -static_cast<std::int64_t>(data.size()) - 2;
    encode(data, n.data);
    std::size_t node = 0;
    for (int bit = 0; bit < n.prefixBits; ++bit) {
      // Bits are read most significant first: bit 9 is byte 1, mask position 6.
      const int b = (n.address[bit / 8] >> (7 - bit % 8)) & 1;
      if (bit == n.prefixBits - 1) {
        // The last prefix bit takes the data reference outright, replacing whatever that child
        // held, including a subtree built for an earlier, longer network.
        nodes[node][b] = dataRef;
      } else {
        // An empty child, or one holding data, gets a fresh node here; data already there is
        // overwritten by the node index.
        if (nodes[node][b] < 0) {
          nodes.push_back({kEmpty, kEmpty});
          nodes[node][b] = static_cast<std::int64_t>(nodes.size() - 1);
        }
        node = static_cast<std::size_t>(nodes[node][b]);
      }
    }
  }
  const std::uint32_t count = static_cast<std::uint32_t>(nodes.size());
  Bytes out;
  for (const auto& node : nodes) {
    for (const std::int64_t child : node) {
      // Empty children become `count`, the reader's "no data" value; data becomes `count` + 16 +
      // offset, since readers take off the node count and the 16-byte gap. With 3 nodes, offset 5
      // is stored as 24.
      std::uint32_t record = count;
      if (child >= 0) record = static_cast<std::uint32_t>(child);
      if (child <= -2) record = count + 16 + static_cast<std::uint32_t>(-child - 2);
      // Each record is three big-endian bytes, left child then right, so each node takes six
      // bytes, matching `record_size` 24.
      out.push_back(static_cast<std::uint8_t>(record >> 16));
      out.push_back(static_cast<std::uint8_t>(record >> 8));
      out.push_back(static_cast<std::uint8_t>(record));
    }
  }
  // The 16 zero bytes between the tree and the data section that the +16 in the records accounts
  // for.
  out.insert(out.end(), 16, 0);
  out.insert(out.end(), data.begin(), data.end());
  // Readers find the metadata by looking for this marker; the map right after it must follow.
  const std::string marker = "\xAB\xCD\xEFMaxMind.com";
  out.insert(out.end(), marker.begin(), marker.end());
  // `node_count` and `record_size` must agree with the tree above, and `ip_version` tells readers
  // whether addresses are 4 or 16 bytes.
  encode(out, Map{{"binary_format_major_version", UInt16{2}},
                  {"binary_format_minor_version", UInt16{0}},
                  {"build_epoch", UInt64{1700000000}},
                  {"database_type", "RoomClient-Test"},
                  {"description", Map{{"en", "test data"}}},
                  {"ip_version", UInt16{static_cast<std::uint16_t>(ipVersion)}},
                  {"languages", Array{"en", "zh-CN"}},
                  {"node_count", UInt32{count}},
                  {"record_size", UInt16{24}}});
  return out;
}

inline void writeFile(const std::filesystem::path& path, const Bytes& bytes) {
  // `trunc` replaces any file already at `path`.
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
}

}  // namespace mmdb_test
