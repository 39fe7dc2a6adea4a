#pragma once
// Loads and stores of integers and doubles in a fixed byte order, independent of the host's
// order and of alignment. The control protocol and the datagram layer are little-endian; FLV
// and RTMP headers are big-endian (24-bit sizes and time stamps, 64-bit AMF numbers).

#include <bit>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace base {

// The low `width` bytes of `p`, least significant first (width 1..8).
inline std::uint64_t loadLeBytes(const std::uint8_t* p, std::size_t width) {
  std::uint64_t v = 0;
  for (std::size_t i = 0; i < width; ++i) v |= std::uint64_t(p[i]) << (8 * i);
  return v;
}

inline void storeLeBytes(std::uint8_t* p, std::size_t width, std::uint64_t v) {
  for (std::size_t i = 0; i < width; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// The low `width` bytes of `p`, most significant first (width 1..8).
inline std::uint64_t loadBeBytes(const std::uint8_t* p, std::size_t width) {
  std::uint64_t v = 0;
  for (std::size_t i = 0; i < width; ++i) v = v << 8 | p[i];
  return v;
}

inline void storeBeBytes(std::uint8_t* p, std::size_t width, std::uint64_t v) {
  for (std::size_t i = 0; i < width; ++i) {
    p[width - 1 - i] = static_cast<std::uint8_t>(v >> (8 * i));
  }
}

// Any integer type (signed ones in two's complement) or double, little-endian.
template <class T>
  requires std::integral<T> || std::same_as<T, double>
T loadLe(const std::uint8_t* p) {
  if constexpr (std::same_as<T, double>) {
    return std::bit_cast<double>(loadLeBytes(p, 8));
  } else {
    return static_cast<T>(static_cast<std::make_unsigned_t<T>>(loadLeBytes(p, sizeof(T))));
  }
}

template <class T>
  requires std::integral<T> || std::same_as<T, double>
void storeLe(std::uint8_t* p, T v) {
  if constexpr (std::same_as<T, double>) {
    storeLeBytes(p, 8, std::bit_cast<std::uint64_t>(v));
  } else {
    storeLeBytes(p, sizeof(T), static_cast<std::make_unsigned_t<T>>(v));
  }
}

// The same, big-endian.
template <class T>
  requires std::integral<T> || std::same_as<T, double>
T loadBe(const std::uint8_t* p) {
  if constexpr (std::same_as<T, double>) {
    return std::bit_cast<double>(loadBeBytes(p, 8));
  } else {
    return static_cast<T>(static_cast<std::make_unsigned_t<T>>(loadBeBytes(p, sizeof(T))));
  }
}

template <class T>
  requires std::integral<T> || std::same_as<T, double>
void storeBe(std::uint8_t* p, T v) {
  if constexpr (std::same_as<T, double>) {
    storeBeBytes(p, 8, std::bit_cast<std::uint64_t>(v));
  } else {
    storeBeBytes(p, sizeof(T), static_cast<std::make_unsigned_t<T>>(v));
  }
}

inline std::uint16_t loadLe16(const std::uint8_t* p) { return loadLe<std::uint16_t>(p); }
inline std::uint32_t loadLe32(const std::uint8_t* p) { return loadLe<std::uint32_t>(p); }
inline std::uint64_t loadLe64(const std::uint8_t* p) { return loadLe<std::uint64_t>(p); }
inline void storeLe16(std::uint8_t* p, std::uint16_t v) { storeLe(p, v); }
inline void storeLe32(std::uint8_t* p, std::uint32_t v) { storeLe(p, v); }
inline void storeLe64(std::uint8_t* p, std::uint64_t v) { storeLe(p, v); }

inline std::uint16_t loadBe16(const std::uint8_t* p) { return loadBe<std::uint16_t>(p); }
// FLV's data sizes and time stamps are 24-bit.
inline std::uint32_t loadBe24(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(loadBeBytes(p, 3));
}
inline std::uint32_t loadBe32(const std::uint8_t* p) { return loadBe<std::uint32_t>(p); }
inline void storeBe16(std::uint8_t* p, std::uint16_t v) { storeBe(p, v); }
inline void storeBe24(std::uint8_t* p, std::uint32_t v) { storeBeBytes(p, 3, v); }
inline void storeBe32(std::uint8_t* p, std::uint32_t v) { storeBe(p, v); }

}  // namespace base
