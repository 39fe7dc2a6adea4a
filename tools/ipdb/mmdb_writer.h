#pragma once
// Writes MMDB data files (the binary format libmaxminddb reads): a binary search tree over the
// address bits, the data section and the metadata map. It writes what an IP-location file
// needs (strings, maps, arrays, unsigned integers); equal data is stored once, and the record
// size grows from 24 to 32 bits when the tree needs it. Networks must not overlap.

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace ipdb {

struct Value;
using Map = std::vector<std::pair<std::string, Value>>;
using Array = std::vector<Value>;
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
  Value(const char* s) : v(std::string(s)) {}
  Value(UInt16 x) : v(x) {}
  Value(UInt32 x) : v(x) {}
  Value(UInt64 x) : v(x) {}
  Value(Map m) : v(std::make_shared<Map>(std::move(m))) {}
  Value(Array a) : v(std::make_shared<Array>(std::move(a))) {}
};

using Bytes = std::vector<std::uint8_t>;

// One network: the first `prefixBits` bits of `address` (big-endian, 4 or 16 bytes).
struct Network {
  std::vector<std::uint8_t> address;
  int prefixBits = 0;
  Value data;
};

// An IPv4 network as the tree of a database of `ipVersion` holds it (IPv6 databases keep
// IPv4 under ::/96).
Network v4Network(std::array<std::uint8_t, 4> address, int prefixBits, Value data, int ipVersion);

struct Metadata {
  std::string databaseType = "RoomClient-Test";
  std::string description = "test data";
  std::uint64_t buildEpoch = 1700000000;
};

// Throws std::invalid_argument for a network whose prefix does not fit its address, and
// std::length_error when the tree outgrows 32-bit records.
Bytes buildDatabase(const std::vector<Network>& networks, int ipVersion, const Metadata& meta = {});

// Writes the bytes to a new file beside `path` and renames it into place, so that a reader
// never maps a half-written database. Throws std::runtime_error when writing fails.
void writeFile(const std::filesystem::path& path, const Bytes& bytes);

}  // namespace ipdb
