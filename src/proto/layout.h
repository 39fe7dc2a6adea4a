#pragma once
// Field positions of the fixed-layout records. Every record's layout lives in one table
// (a namespace holding kSize, one Field per field and kFields listing them all), so that
// builders, readers and the tests that check them agree on one set of numbers.

#include <array>
#include <cstddef>

namespace proto {

// A field of `width` bytes at `offset`. A short string of capacity N is N + 1 bytes wide
// (length byte first); `capacity()` gives N back.
struct Field {
  std::size_t offset = 0;
  std::size_t width = 0;
  constexpr std::size_t end() const { return offset + width; }
  constexpr std::size_t capacity() const { return width - 1; }
};

constexpr Field u8At(std::size_t offset) { return {offset, 1}; }
constexpr Field u16At(std::size_t offset) { return {offset, 2}; }
constexpr Field u32At(std::size_t offset) { return {offset, 4}; }
constexpr Field f64At(std::size_t offset) { return {offset, 8}; }
constexpr Field strAt(std::size_t offset, std::size_t capacity) { return {offset, capacity + 1}; }
constexpr Field bytesAt(std::size_t offset, std::size_t width) { return {offset, width}; }

// One past the last byte any field of the table covers: what a reader of every field needs.
template <std::size_t N>
constexpr std::size_t fieldsEnd(const std::array<Field, N>& fields) {
  std::size_t end = 0;
  for (const Field& f : fields) end = f.end() > end ? f.end() : end;
  return end;
}

}  // namespace proto
