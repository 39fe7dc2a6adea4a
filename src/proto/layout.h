#pragma once
// Field positions of the fixed-layout records. A record states each field once, in its
// wire() next to the member that carries it (codec.h), so that the codec, the server's length
// checks and the tests agree on one set of numbers; code that must name a field elsewhere asks
// the record for it (fieldOf in codec.h).

#include <array>
#include <cstddef>

namespace proto {

// What a field holds on the wire: a little-endian integer, an IEEE double, a short string
// (length byte, then capacity bytes of GBK) or bytes the codec copies as they are (a set,
// a nested record, a carried block).
enum class FieldKind : unsigned char { Int, Float, Text, Bytes };

// A field of `width` bytes at `offset`. A short string of capacity N is N + 1 bytes wide;
// `capacity()` gives N back.
struct Field {
  std::size_t offset = 0;
  std::size_t width = 0;
  FieldKind kind = FieldKind::Bytes;
  constexpr std::size_t end() const { return offset + width; }
  constexpr std::size_t capacity() const { return width - 1; }
};

constexpr Field u8At(std::size_t offset) { return {offset, 1, FieldKind::Int}; }
constexpr Field u16At(std::size_t offset) { return {offset, 2, FieldKind::Int}; }
constexpr Field u32At(std::size_t offset) { return {offset, 4, FieldKind::Int}; }
constexpr Field f64At(std::size_t offset) { return {offset, 8, FieldKind::Float}; }
constexpr Field strAt(std::size_t offset, std::size_t capacity) {
  return {offset, capacity + 1, FieldKind::Text};
}
constexpr Field bytesAt(std::size_t offset, std::size_t width) {
  return {offset, width, FieldKind::Bytes};
}

// A field of a record nested at `outer`, placed where it lands in the outer record.
constexpr Field within(Field outer, Field inner) {
  return {outer.offset + inner.offset, inner.width, inner.kind};
}

// One past the last byte any of the fields covers.
template <std::size_t N>
constexpr std::size_t fieldsEnd(const std::array<Field, N>& fields) {
  std::size_t end = 0;
  for (const Field& f : fields) end = f.end() > end ? f.end() : end;
  return end;
}

}  // namespace proto
