#pragma once
// Field access by layout table. FieldIn reads through the bounds-checked RecordReader, so a
// short record reads as if its missing bytes were zero; FieldOut writes into any span, so
// the records nested in messages (user entries, room and own records, rights) are written
// in place. Writes outside the span are skipped; nothing touches memory past its end.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "proto/layout.h"
#include "proto/record.h"

namespace proto {

class FieldIn {
 public:
  explicit FieldIn(std::span<const std::uint8_t> bytes) : bytes_(bytes), reader_(bytes) {}
  std::uint8_t u8(Field f) { return reader_.u8(f.offset); }
  std::uint16_t u16(Field f) { return reader_.u16(f.offset); }
  std::uint32_t u32(Field f) { return reader_.u32(f.offset); }
  std::int16_t i16(Field f) { return reader_.i16(f.offset); }
  std::int32_t i32(Field f) { return reader_.i32(f.offset); }
  double f64(Field f) { return reader_.f64(f.offset); }
  // A short string of the field's capacity, GBK on the wire, returned as UTF-8. A length
  // byte above the capacity is clamped to it.
  std::string text(Field f);
  // The field's bytes, zero-filled where the span ends early.
  void copy(Field f, std::span<std::uint8_t> out) const;
  std::span<const std::uint8_t> sub(Field f) const;
  std::size_t size() const { return bytes_.size(); }
  // False once a read went past the end: the record was shorter than its layout.
  bool complete() const { return reader_.ok(); }

 private:
  std::span<const std::uint8_t> bytes_;
  RecordReader reader_;
};

class FieldOut {
 public:
  explicit FieldOut(std::span<std::uint8_t> bytes) : bytes_(bytes) {}
  void u8(Field f, std::uint8_t v) { le(f.offset, 1, v); }
  void u16(Field f, std::uint16_t v) { le(f.offset, 2, v); }
  void u32(Field f, std::uint32_t v) { le(f.offset, 4, v); }
  void i16(Field f, std::int16_t v) { u16(f, static_cast<std::uint16_t>(v)); }
  void i32(Field f, std::int32_t v) { u32(f, static_cast<std::uint32_t>(v)); }
  void f64(Field f, double v);
  // UTF-8 in, GBK out, cut at a character boundary to the field's capacity; the rest of
  // the field is zeroed.
  void text(Field f, std::string_view utf8);
  void copy(Field f, std::span<const std::uint8_t> in);
  std::span<std::uint8_t> sub(Field f);

 private:
  void le(std::size_t offset, std::size_t width, std::uint64_t v);
  std::span<std::uint8_t> bytes_;
};

}  // namespace proto
