#pragma once
// A populated value of any record, made from its layout: every bound member gets a value
// derived from where its field sits, so two fields swapped or misplaced read back different
// values. Lists get two entries, texts a Chinese character where it fits.

#include <cstddef>
#include <cstdint>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>

#include "proto/codec.h"

namespace proto::test {

template <class V>
void fill(V& v, std::size_t seed, Field field);

template <class Record>
Record sample(std::size_t seed = 1);

template <class V>
void fill(V& v, std::size_t seed, Field field) {
  if constexpr (std::is_same_v<V, bool>) {
    v = true;
  } else if constexpr (codec_detail::Integer<V>) {
    using U = codec_detail::UnsignedOf<V>;
    U value = static_cast<U>(seed * 2654435761u + 0x5A);
    v = static_cast<V>(value == 0 ? 1 : value);
  } else if constexpr (std::is_same_v<V, double>) {
    v = 40000.0 + static_cast<double>(seed) + 0.25;
  } else if constexpr (std::is_same_v<V, std::string>) {
    const std::string digits = std::to_string(seed);
    const std::size_t capacity = field.capacity();
    v = capacity >= digits.size() + 2 ? "中" + digits : digits.substr(0, capacity);
  } else if constexpr (codec_detail::ByteArray<V>::value) {
    for (std::size_t i = 0; i < v.size(); ++i) v[i] = static_cast<std::uint8_t>(seed + 3 * i + 1);
  } else {
    v = sample<V>(seed);
  }
}

template <class Record, class Part>
void fillPart(Record& r, std::size_t base, const Part& part) {
  if constexpr (requires { part.path; }) {
    auto& member = codec_detail::resolve(r, part.path);
    fill(member, base + part.field.offset, part.field);
  } else if constexpr (requires { part.stride; }) {
    auto& list = r.*(part.member);
    using E = typename std::remove_cvref_t<decltype(list)>::value_type;
    list.resize(2);
    fill(list[0], base + 1001, codec_detail::elementField<E>());
    fill(list[1], base + 2002, codec_detail::elementField<E>());
  } else if constexpr (requires { part.length; }) {
    r.*(part.member) = "尾部文字 tail " + std::to_string(base);
  }
}

template <class Record>
Record sample(std::size_t seed) {
  constexpr auto wire = Record::wire();
  Record r{};
  codec_detail::applyToPack([&](const auto&... part) { (fillPart(r, seed * 7919, part), ...); }, wire.parts);
  if constexpr (!wire.isMessage) {
    // A carried image holds what a reader would: the encoded fields.
    r = decode<Record>(encode(r));
  }
  return r;
}

}  // namespace proto::test
