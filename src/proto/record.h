#pragma once
// The prefix every control record starts with, and the one reader and the one writer of
// record bytes (the codec of codec.h builds on them). Records are packed little-endian; text
// fields are short strings of capacity N (one length byte, then N bytes) in GBK; bytes no
// field covers are zero. The reader never reads past the received length: an out-of-range
// read yields a zero value and marks the reader failed, so a record can be read field by field
// and checked once with ok(). A write outside the record is a programming error and throws.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace proto {

using Bytes = std::vector<std::uint8_t>;
using ByteView = std::span<const std::uint8_t>;

constexpr std::int32_t kMagic = 824156;
constexpr std::int32_t kMinCommand = 0;
constexpr std::int32_t kMaxCommand = 99999;
constexpr std::size_t kMagicOffset = 0;
constexpr std::size_t kCommandOffset = 4;
constexpr std::size_t kPrefixBytes = 8;

// Room a short string of capacity N takes in a record.
constexpr std::size_t shortStringBytes(std::size_t capacity) {
  return capacity + 1;
}

class RecordReader {
 public:
  RecordReader(const std::uint8_t* data, std::size_t len) : data_(data), len_(len) {}
  explicit RecordReader(std::span<const std::uint8_t> bytes)
      : data_(bytes.data()), len_(bytes.size()) {}

  std::size_t size() const { return len_; }
  // False once any read went past the end.
  bool ok() const { return ok_; }
  // Whether `bytes` bytes at `offset` lie inside the record (does not mark failure).
  bool has(std::size_t offset, std::size_t bytes) const {
    return offset <= len_ && bytes <= len_ - offset;
  }

  // The `width`-byte little-endian integer at `offset` (width 1..8).
  std::uint64_t le(std::size_t offset, std::size_t width);
  std::int8_t i8(std::size_t offset);
  std::uint8_t u8(std::size_t offset);
  std::int16_t i16(std::size_t offset);
  std::uint16_t u16(std::size_t offset);
  std::int32_t i32(std::size_t offset);
  std::uint32_t u32(std::size_t offset);
  std::int64_t i64(std::size_t offset);
  double f64(std::size_t offset);
  // `count` raw bytes (empty and failed when out of range).
  std::vector<std::uint8_t> bytes(std::size_t offset, std::size_t count);

  // The short string of capacity N at `offset`, converted to UTF-8. A length byte larger
  // than N counts as N. Fails when the N + 1 bytes are not all inside the record.
  std::string shortString(std::size_t offset, std::size_t capacity);
  // The same, left in GBK.
  std::string shortStringGbk(std::size_t offset, std::size_t capacity);

  // Lenient forms for records cut short: they never fail and keep what arrived. The text is
  // cut to the bytes received after its length byte; `out` gets the bytes that arrived and
  // zeros for the rest.
  std::string receivedText(std::size_t offset, std::size_t capacity) const;
  void copyReceived(std::size_t offset, std::span<std::uint8_t> out) const;

  // Magic and command of the prefix.
  bool hasPrefix() const;
  std::int32_t magic();
  std::int32_t command();

 private:
  const std::uint8_t* at(std::size_t offset, std::size_t bytes);

  const std::uint8_t* data_;
  std::size_t len_;
  bool ok_ = true;
};

// True for a record of this protocol: magic 824156 and command 0..99999.
bool isMessage(std::span<const std::uint8_t> record);

class RecordWriter {
 public:
  // A zeroed record of `size` bytes.
  explicit RecordWriter(std::size_t size);
  // A zeroed record of `size` bytes (at least 8) with the prefix filled in.
  RecordWriter(std::size_t size, std::int32_t command);

  // Writes outside the record are programming errors: they throw std::out_of_range.
  // The low `width` bytes of `v`, little-endian (width 1..8).
  RecordWriter& putLe(std::size_t offset, std::size_t width, std::uint64_t v);
  RecordWriter& putI8(std::size_t offset, std::int8_t v);
  RecordWriter& putU8(std::size_t offset, std::uint8_t v);
  RecordWriter& putI16(std::size_t offset, std::int16_t v);
  RecordWriter& putU16(std::size_t offset, std::uint16_t v);
  RecordWriter& putI32(std::size_t offset, std::int32_t v);
  RecordWriter& putU32(std::size_t offset, std::uint32_t v);
  RecordWriter& putI64(std::size_t offset, std::int64_t v);
  RecordWriter& putF64(std::size_t offset, double v);
  RecordWriter& putBytes(std::size_t offset, std::span<const std::uint8_t> bytes);
  // UTF-8 text converted to GBK and cut at a character boundary to `capacity` bytes.
  RecordWriter& putShortString(std::size_t offset, std::size_t capacity, std::string_view utf8);
  // GBK text cut at a character boundary to `capacity` bytes.
  RecordWriter& putShortStringGbk(std::size_t offset, std::size_t capacity, std::string_view gbk);

  std::size_t size() const { return bytes_.size(); }
  const std::vector<std::uint8_t>& bytes() const { return bytes_; }
  std::vector<std::uint8_t> take() { return std::move(bytes_); }

 private:
  std::uint8_t* at(std::size_t offset, std::size_t bytes);

  std::vector<std::uint8_t> bytes_;
};

}  // namespace proto
