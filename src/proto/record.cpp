#include "proto/record.h"

#include <cstring>
#include <stdexcept>

#include "base/gbk.h"

namespace proto {
namespace {

template <class T>
T loadLe(const std::uint8_t* p) {
  std::uint64_t v = 0;
  for (std::size_t i = 0; i < sizeof(T); ++i) v |= std::uint64_t(p[i]) << (8 * i);
  return static_cast<T>(v);
}

template <class T>
void storeLe(std::uint8_t* p, T value) {
  auto v = static_cast<std::uint64_t>(value);
  for (std::size_t i = 0; i < sizeof(T); ++i) p[i] = std::uint8_t(v >> (8 * i));
}

}  // namespace

const std::uint8_t* RecordReader::at(std::size_t offset, std::size_t bytes) {
  if (!has(offset, bytes)) {
    ok_ = false;
    return nullptr;
  }
  return data_ + offset;
}

std::int8_t RecordReader::i8(std::size_t o) {
  return static_cast<std::int8_t>(u8(o));
}
std::uint8_t RecordReader::u8(std::size_t o) {
  const auto* p = at(o, 1);
  return p ? *p : 0;
}
std::int16_t RecordReader::i16(std::size_t o) {
  return static_cast<std::int16_t>(u16(o));
}
std::uint16_t RecordReader::u16(std::size_t o) {
  const auto* p = at(o, 2);
  return p ? loadLe<std::uint16_t>(p) : 0;
}
std::int32_t RecordReader::i32(std::size_t o) {
  return static_cast<std::int32_t>(u32(o));
}
std::uint32_t RecordReader::u32(std::size_t o) {
  const auto* p = at(o, 4);
  return p ? loadLe<std::uint32_t>(p) : 0;
}
std::int64_t RecordReader::i64(std::size_t o) {
  const auto* p = at(o, 8);
  return p ? static_cast<std::int64_t>(loadLe<std::uint64_t>(p)) : 0;
}
double RecordReader::f64(std::size_t o) {
  const auto* p = at(o, 8);
  if (!p) return 0.0;
  std::uint64_t bits = loadLe<std::uint64_t>(p);
  double v;
  std::memcpy(&v, &bits, sizeof v);
  return v;
}

std::vector<std::uint8_t> RecordReader::bytes(std::size_t offset, std::size_t count) {
  const auto* p = at(offset, count);
  if (!p) return {};
  return {p, p + count};
}

std::string RecordReader::shortStringGbk(std::size_t offset, std::size_t capacity) {
  const auto* p = at(offset, shortStringBytes(capacity));
  if (!p) return {};
  std::size_t n = std::min<std::size_t>(p[0], capacity);
  return {reinterpret_cast<const char*>(p + 1), n};
}

std::string RecordReader::shortString(std::size_t offset, std::size_t capacity) {
  return base::gbkToUtf8(shortStringGbk(offset, capacity));
}

bool RecordReader::hasPrefix() const {
  return has(0, kPrefixBytes);
}
std::int32_t RecordReader::magic() {
  return i32(kMagicOffset);
}
std::int32_t RecordReader::command() {
  return i32(kCommandOffset);
}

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

std::uint8_t* RecordWriter::at(std::size_t offset, std::size_t bytes) {
  if (offset > bytes_.size() || bytes > bytes_.size() - offset)
    throw std::out_of_range("field outside the record");
  return bytes_.data() + offset;
}

RecordWriter& RecordWriter::putI8(std::size_t o, std::int8_t v) {
  return putU8(o, static_cast<std::uint8_t>(v));
}
RecordWriter& RecordWriter::putU8(std::size_t o, std::uint8_t v) {
  *at(o, 1) = v;
  return *this;
}
RecordWriter& RecordWriter::putI16(std::size_t o, std::int16_t v) {
  return putU16(o, static_cast<std::uint16_t>(v));
}
RecordWriter& RecordWriter::putU16(std::size_t o, std::uint16_t v) {
  storeLe(at(o, 2), v);
  return *this;
}
RecordWriter& RecordWriter::putI32(std::size_t o, std::int32_t v) {
  return putU32(o, static_cast<std::uint32_t>(v));
}
RecordWriter& RecordWriter::putU32(std::size_t o, std::uint32_t v) {
  storeLe(at(o, 4), v);
  return *this;
}
RecordWriter& RecordWriter::putI64(std::size_t o, std::int64_t v) {
  storeLe(at(o, 8), static_cast<std::uint64_t>(v));
  return *this;
}
RecordWriter& RecordWriter::putF64(std::size_t o, double v) {
  std::uint64_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  storeLe(at(o, 8), bits);
  return *this;
}
RecordWriter& RecordWriter::putBytes(std::size_t o, std::span<const std::uint8_t> b) {
  std::uint8_t* p = at(o, b.size());
  if (!b.empty()) std::memcpy(p, b.data(), b.size());
  return *this;
}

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
