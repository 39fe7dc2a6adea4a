#pragma once
// Little-endian field access inside a byte span, for the records nested in messages (user
// entries, room and own records, rights). Reads outside the span give zero, writes outside
// it are skipped: a short record reads as if its missing bytes were zero, and nothing ever
// touches memory past the span's end.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "proto/layout.h"

namespace proto {

class FieldIn {
 public:
  explicit FieldIn(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
  std::uint8_t u8(Field f) const { return static_cast<std::uint8_t>(le(f.offset, 1)); }
  std::uint16_t u16(Field f) const { return static_cast<std::uint16_t>(le(f.offset, 2)); }
  std::uint32_t u32(Field f) const { return static_cast<std::uint32_t>(le(f.offset, 4)); }
  std::int16_t i16(Field f) const { return static_cast<std::int16_t>(u16(f)); }
  std::int32_t i32(Field f) const { return static_cast<std::int32_t>(u32(f)); }
  double f64(Field f) const;
  // A short string of the field's capacity, GBK on the wire, returned as UTF-8. A length
  // byte above the capacity is clamped to it.
  std::string text(Field f) const;
  // The field's bytes, zero-filled where the span ends early.
  void copy(Field f, std::span<std::uint8_t> out) const;
  std::span<const std::uint8_t> sub(Field f) const;
  std::size_t size() const { return bytes_.size(); }

 private:
  std::uint64_t le(std::size_t offset, std::size_t width) const;
  std::span<const std::uint8_t> bytes_;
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
