/*
 * Reads and writes the fields that take more than one fixed-width access: length-prefixed GBK
 * strings converted to and from UTF-8, byte spans, and little-endian integers and doubles. Each
 * access first clamps the field to the span, so any part past the end reads as empty or zero, and
 * writes there are dropped.
 */
#include "proto/field_codec.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "base/gbk.h"

namespace proto {

std::string FieldIn::text(Field f) {
  // A string cut short by the end of the record keeps what was received.
  if (reader_.has(f.offset, f.width)) return reader_.shortString(f.offset, f.capacity());
  if (f.offset >= bytes_.size()) return {};
  // Example: with a capacity of 30, a length byte of 40 and only 10 bytes after it, length becomes
  // 30 and then 10.
  std::size_t length = std::min<std::size_t>(bytes_[f.offset], f.capacity());
  std::size_t start = f.offset + 1;
  std::size_t avail = bytes_.size() > start ? bytes_.size() - start : 0;
  length = std::min(length, avail);
  std::string_view gbk(reinterpret_cast<const char*>(bytes_.data()) + start, length);
  return base::gbkToUtf8(gbk);
}

void FieldIn::copy(Field f, std::span<std::uint8_t> out) const {
  // Zeroed first, so the part of out that a short field does not reach stays zero.
  std::fill(out.begin(), out.end(), std::uint8_t{0});
  auto in = sub(f);
  std::copy_n(in.begin(), std::min(in.size(), out.size()), out.begin());
}

std::span<const std::uint8_t> FieldIn::sub(Field f) const {
  if (f.offset >= bytes_.size()) return {};
  return bytes_.subspan(f.offset, std::min(f.width, bytes_.size() - f.offset));
}

void FieldOut::le(std::size_t offset, std::size_t width, std::uint64_t v) {
  for (std::size_t i = 0; i < width; ++i) {
    // Stops at the span's end after the low bytes are written: a u32 at size minus 2 keeps only
    // its two low bytes.
    if (offset + i >= bytes_.size()) return;
    bytes_[offset + i] = static_cast<std::uint8_t>(v >> (8 * i));
  }
}

void FieldOut::f64(Field f, double v) { le(f.offset, 8, std::bit_cast<std::uint64_t>(v)); }

void FieldOut::text(Field f, std::string_view utf8) {
  auto field = sub(f);
  if (field.empty()) return;
  std::fill(field.begin(), field.end(), std::uint8_t{0});
  std::string gbk = base::utf8ToGbk(utf8);
  // Byte 0 holds the length, so the text gets at most field.size() minus 1 bytes; field is
  // non-empty here, so that cannot wrap.
  std::string_view cut = base::gbkCut(gbk, std::min(f.capacity(), field.size() - 1));
  field[0] = static_cast<std::uint8_t>(cut.size());
  std::memcpy(field.data() + 1, cut.data(), cut.size());
}

void FieldOut::copy(Field f, std::span<const std::uint8_t> in) {
  auto field = sub(f);
  std::fill(field.begin(), field.end(), std::uint8_t{0});
  std::copy_n(in.begin(), std::min(in.size(), field.size()), field.begin());
}

std::span<std::uint8_t> FieldOut::sub(Field f) {
  if (f.offset >= bytes_.size()) return {};
  return bytes_.subspan(f.offset, std::min(f.width, bytes_.size() - f.offset));
}

}  // namespace proto
