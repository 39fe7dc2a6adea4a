/*
 * Implements the reader and writer declared in record.h. Every reader accessor goes through the
 * private at(), which clears ok_ and returns nullptr when the range leaves the record, so each
 * typed read falls back to zero or empty. Every writer put goes through its own at(), which throws
 * std::out_of_range instead. Integers pass through base's little-endian load and store helpers,
 * and text passes through the GBK helpers.
 */
#include "proto/record.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "base/byte_order.h"
#include "base/gbk.h"

namespace proto {

// ok_ is never set back to true, so after one failed read ok() stays false even though later
// in-range reads still return data.
const std::uint8_t* RecordReader::at(std::size_t offset, std::size_t bytes) {
  if (!has(offset, bytes)) {
    ok_ = false;
    return nullptr;
  }
  return data_ + offset;
}

// The typed readers below narrow this 64-bit value by static_cast, so i8 of a byte 0xff gives -1
// and i32 of ff ff ff ff gives -1.
std::uint64_t RecordReader::le(std::size_t offset, std::size_t width) {
  const auto* p = at(offset, width);
  return p ? base::loadLeBytes(p, width) : 0;
}

std::int8_t RecordReader::i8(std::size_t o) { return static_cast<std::int8_t>(le(o, 1)); }
std::uint8_t RecordReader::u8(std::size_t o) { return static_cast<std::uint8_t>(le(o, 1)); }
std::int16_t RecordReader::i16(std::size_t o) { return static_cast<std::int16_t>(le(o, 2)); }
std::uint16_t RecordReader::u16(std::size_t o) { return static_cast<std::uint16_t>(le(o, 2)); }
std::int32_t RecordReader::i32(std::size_t o) { return static_cast<std::int32_t>(le(o, 4)); }
std::uint32_t RecordReader::u32(std::size_t o) { return static_cast<std::uint32_t>(le(o, 4)); }
std::int64_t RecordReader::i64(std::size_t o) { return static_cast<std::int64_t>(le(o, 8)); }
double RecordReader::f64(std::size_t o) {
  const auto* p = at(o, 8);
  return p ? base::loadLe<double>(p) : 0.0;
}

// has() accepts offset equal to the length, so bytes(size(), 0) returns an empty vector without
// marking the reader failed.
std::vector<std::uint8_t> RecordReader::bytes(std::size_t offset, std::size_t count) {
  const auto* p = at(offset, count);
  if (!p) return {};
  return {p, p + count};
}

// A length byte above capacity is clamped: with capacity 30 and a length byte of 40, the 30 bytes
// after the length byte are returned.
std::string RecordReader::shortStringGbk(std::size_t offset, std::size_t capacity) {
  const auto* p = at(offset, shortStringBytes(capacity));
  if (!p) return {};
  std::size_t n = std::min<std::size_t>(p[0], capacity);
  return {reinterpret_cast<const char*>(p + 1), n};
}

std::string RecordReader::shortString(std::size_t offset, std::size_t capacity) {
  return base::gbkToUtf8(shortStringGbk(offset, capacity));
}

// The length is clamped twice, to capacity and to what arrived after the length byte: with len_
// 20, offset 16 and a length byte of 10, only 20 - 16 - 1 = 3 bytes are returned.
std::string RecordReader::receivedText(std::size_t offset, std::size_t capacity) const {
  if (offset >= len_) return {};
  std::size_t length = std::min<std::size_t>(data_[offset], capacity);
  length = std::min(length, len_ - offset - 1);
  return base::gbkToUtf8(
      std::string_view(reinterpret_cast<const char*>(data_) + offset + 1, length));
}

// out is zeroed first so that missing bytes read as zero: with len_ 10, offset 6 and an 8-byte
// out, 4 bytes are copied and 4 stay zero.
void RecordReader::copyReceived(std::size_t offset, std::span<std::uint8_t> out) const {
  std::fill(out.begin(), out.end(), std::uint8_t{0});
  if (offset >= len_) return;
  std::memcpy(out.data(), data_ + offset, std::min(out.size(), len_ - offset));
}

bool RecordReader::hasPrefix() const { return has(0, kPrefixBytes); }
std::int32_t RecordReader::magic() { return i32(kMagicOffset); }
std::int32_t RecordReader::command() { return i32(kCommandOffset); }

// hasPrefix is checked first, so both i32 reads lie inside the 8 prefix bytes and cannot fail.
bool isMessage(std::span<const std::uint8_t> record) {
  RecordReader r(record);
  if (!r.hasPrefix()) return false;
  std::int32_t command = r.command();
  return r.magic() == kMagic && command >= kMinCommand && command <= kMaxCommand;
}

RecordWriter::RecordWriter(std::size_t size) : bytes_(size, 0) {}

RecordWriter::RecordWriter(std::size_t size, std::int32_t command) : bytes_(size, 0) {
  if (size < kPrefixBytes) throw std::out_of_range("record shorter than its prefix");
  putI32(kMagicOffset, kMagic);
  putI32(kCommandOffset, command);
}

// offset is compared to the size before bytes is compared to size - offset, so the check cannot
// overflow as offset + bytes could.
std::uint8_t* RecordWriter::at(std::size_t offset, std::size_t bytes) {
  if (offset > bytes_.size() || bytes > bytes_.size() - offset)
    throw std::out_of_range("field outside the record");
  return bytes_.data() + offset;
}

RecordWriter& RecordWriter::putLe(std::size_t o, std::size_t width, std::uint64_t v) {
  base::storeLeBytes(at(o, width), width, v);
  return *this;
}

RecordWriter& RecordWriter::putI8(std::size_t o, std::int8_t v) {
  return putLe(o, 1, static_cast<std::uint8_t>(v));
}
RecordWriter& RecordWriter::putU8(std::size_t o, std::uint8_t v) { return putLe(o, 1, v); }
RecordWriter& RecordWriter::putI16(std::size_t o, std::int16_t v) {
  return putLe(o, 2, static_cast<std::uint16_t>(v));
}
RecordWriter& RecordWriter::putU16(std::size_t o, std::uint16_t v) { return putLe(o, 2, v); }
RecordWriter& RecordWriter::putI32(std::size_t o, std::int32_t v) {
  return putLe(o, 4, static_cast<std::uint32_t>(v));
}
RecordWriter& RecordWriter::putU32(std::size_t o, std::uint32_t v) { return putLe(o, 4, v); }
RecordWriter& RecordWriter::putI64(std::size_t o, std::int64_t v) {
  return putLe(o, 8, static_cast<std::uint64_t>(v));
}
RecordWriter& RecordWriter::putF64(std::size_t o, double v) {
  base::storeLe(at(o, 8), v);
  return *this;
}
// at() still validates the offset when b is empty, and memcpy is skipped so it is not handed a
// possibly null data pointer.
RecordWriter& RecordWriter::putBytes(std::size_t o, std::span<const std::uint8_t> b) {
  std::uint8_t* p = at(o, b.size());
  if (!b.empty()) std::memcpy(p, b.data(), b.size());
  return *this;
}

// The cap of 255 keeps the cut size within the one length byte. The whole capacity + 1 area is
// zeroed before writing, so "abc" at capacity 30 writes 3, three bytes and 27 zeros, with nothing
// left from an earlier value.
RecordWriter& RecordWriter::putShortStringGbk(std::size_t o, std::size_t capacity,
                                              std::string_view gbk) {
  if (capacity > 255) throw std::out_of_range("short string capacity above 255");
  std::uint8_t* p = at(o, shortStringBytes(capacity));
  std::string_view cut = base::gbkCut(gbk, capacity);
  std::memset(p, 0, shortStringBytes(capacity));
  p[0] = static_cast<std::uint8_t>(cut.size());
  if (!cut.empty()) std::memcpy(p + 1, cut.data(), cut.size());
  return *this;
}

RecordWriter& RecordWriter::putShortString(std::size_t o, std::size_t capacity,
                                           std::string_view utf8) {
  return putShortStringGbk(o, capacity, base::utf8ToGbk(utf8));
}

}  // namespace proto
