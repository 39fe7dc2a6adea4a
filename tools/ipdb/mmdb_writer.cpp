/*
 * Writes an MMDB file. buildDatabase encodes each network's data once per distinct encoding and
 * threads the address bits into a binary tree. It then emits the tree records, 16 zero bytes, the
 * data section, a marker and the metadata map. writeFile puts the bytes in place through a
 * temporary file.
 */
#include "mmdb_writer.h"

#include <fstream>
#include <map>
#include <stdexcept>
#include <system_error>

namespace ipdb {
namespace {

// The control byte holds the type in its top 3 bits and the size in its low 5. Types above 7 write
// 0 there and add a byte holding type − 7. Sizes from 29 to 284 use the code 29 plus one byte, and
// larger ones use 30 plus two bytes; for example, a 40-byte string starts 0x5D, 11.
void putControl(Bytes& out, int type, std::size_t size) {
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

// Writes big-endian with no leading zero bytes: 0x0102 writes size 2 followed by 01 02, and zero
// writes size 0 with no payload.
void putUnsigned(Bytes& out, int type, std::uint64_t v) {
  Bytes be;
  while (v != 0) {
    be.insert(be.begin(), static_cast<std::uint8_t>(v));
    v >>= 8;
  }
  putControl(out, type, be.size());
  out.insert(out.end(), be.begin(), be.end());
}

// The type codes are 2 for a string, 5, 6 and 9 for unsigned 16-, 32- and 64-bit values, 7 for a
// map of key and value pairs, and 11 for an array. Map keys are encoded as strings.
void encode(Bytes& out, const Value& value) {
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

void putRecord(Bytes& out, std::uint32_t record, int recordBits) {
  if (recordBits == 32) out.push_back(static_cast<std::uint8_t>(record >> 24));
  out.push_back(static_cast<std::uint8_t>(record >> 16));
  out.push_back(static_cast<std::uint8_t>(record >> 8));
  out.push_back(static_cast<std::uint8_t>(record));
}

}  // namespace

// For IPv6, the address follows 12 zero bytes and the prefix grows by 96, so a /8 becomes a /104.
Network v4Network(std::array<std::uint8_t, 4> address, int prefixBits, Value data, int ipVersion) {
  if (ipVersion == 4) return {{address.begin(), address.end()}, prefixBits, std::move(data)};
  std::vector<std::uint8_t> v6(12, 0);
  v6.insert(v6.end(), address.begin(), address.end());
  return {v6, 96 + prefixBits, std::move(data)};
}

Bytes buildDatabase(const std::vector<Network>& networks, int ipVersion, const Metadata& meta) {
  constexpr std::int64_t kEmpty = -1;
  // Children: kEmpty, a node index (>= 0), or a data offset stored as -(offset + 2).
  std::vector<std::array<std::int64_t, 2>> nodes{{kEmpty, kEmpty}};
  Bytes data;
  std::map<Bytes, std::int64_t> stored;  // a country shared by many ranges is written once
  for (const Network& n : networks) {
    if (n.prefixBits < 1 || static_cast<std::size_t>(n.prefixBits) > n.address.size() * 8) {
      throw std::invalid_argument("network prefix does not fit its address");
    }
    Bytes encoded;
    encode(encoded, n.data);
    // The offset is taken before appending, so data at offset 0 is stored as -2 and data at offset
    // 57 as -59.
    auto [slot, fresh] = stored.try_emplace(encoded, -static_cast<std::int64_t>(data.size()) - 2);
    if (fresh) data.insert(data.end(), encoded.begin(), encoded.end());
    const std::int64_t dataRef = slot->second;
    std::size_t node = 0;
    for (int bit = 0; bit < n.prefixBits; ++bit) {
      const int b = (n.address[bit / 8] >> (7 - bit % 8)) & 1;
      if (bit == n.prefixBits - 1) {
        nodes[node][b] = dataRef;
      } else {
        // Any negative child, whether empty or data, is replaced by a fresh node so the walk can
        // go deeper.
        if (nodes[node][b] < 0) {
          nodes.push_back({kEmpty, kEmpty});
          nodes[node][b] = static_cast<std::int64_t>(nodes.size() - 1);
        }
        node = static_cast<std::size_t>(nodes[node][b]);
      }
    }
  }
  const std::uint64_t count = nodes.size();
  const std::uint64_t largest = count + 16 + data.size();
  // A record must be able to hold count + 16 + data size, the largest data pointer; below 2^24,
  // three-byte records suffice.
  const int recordBits = largest < (1ULL << 24) ? 24 : 32;
  if (largest >= (1ULL << 32)) throw std::length_error("database too large for 32-bit records");

  Bytes out;
  out.reserve(count * static_cast<std::size_t>(recordBits / 4) + 16 + data.size() + 256);
  for (const auto& node : nodes) {
    for (const std::int64_t child : node) {
      // A record equal to the node count means no data. A data reference becomes count + 16 +
      // offset, so 100 nodes and offset 57 give 173, which skips the 16 zero bytes written next.
      std::uint64_t record = count;
      if (child >= 0) record = static_cast<std::uint64_t>(child);
      if (child <= -2) record = count + 16 + static_cast<std::uint64_t>(-child - 2);
      putRecord(out, static_cast<std::uint32_t>(record), recordBits);
    }
  }
  out.insert(out.end(), 16, 0);
  out.insert(out.end(), data.begin(), data.end());
  const std::string marker = "\xAB\xCD\xEFMaxMind.com";
  out.insert(out.end(), marker.begin(), marker.end());
  encode(out, Map{{"binary_format_major_version", UInt16{2}},
                  {"binary_format_minor_version", UInt16{0}},
                  {"build_epoch", UInt64{meta.buildEpoch}},
                  {"database_type", meta.databaseType},
                  {"description", Map{{"en", meta.description}}},
                  {"ip_version", UInt16{static_cast<std::uint16_t>(ipVersion)}},
                  {"languages", Array{"en", "zh-CN"}},
                  {"node_count", UInt32{static_cast<std::uint32_t>(count)}},
                  {"record_size", UInt16{static_cast<std::uint16_t>(recordBits)}}});
  return out;
}

void writeFile(const std::filesystem::path& path, const Bytes& bytes) {
  // The bytes go to path.partial first, so an existing file is replaced, by the rename, only with
  // a complete one.
  std::filesystem::path partial = path;
  partial += ".partial";
  {
    std::ofstream file(partial, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    file.close();
    if (!file) throw std::runtime_error("cannot write " + partial.string());
  }
  std::error_code error;
  std::filesystem::rename(partial, path, error);
  if (error) {
    // The error_code overload keeps the cleanup from throwing over the error reported below.
    std::filesystem::remove(partial, error);
    throw std::runtime_error("cannot move the database into place at " + path.string());
  }
}

}  // namespace ipdb
