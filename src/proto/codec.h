#pragma once
// The one record codec. A record is a plain struct plus a static `wire()` that returns its
// layout: the command (for a message), the size the sender writes, and the list of its parts,
// each a field of the layout table bound to the member that holds its value:
//
//   struct HallKicked {
//     std::int32_t userId = 0;
//     static constexpr auto wire() {
//       return message<HallKicked>(cmdHallKicked, 12, bind(u32At(8), &HallKicked::userId));
//     }
//   };
//
// build(m) and read<T>(bytes) make and take whole messages; encode(m) and decode<T>(bytes)
// do the same for records nested in messages (rights, room users, ...). Every layout is
// checked when it is compiled: each field lies inside the record, no two fields overlap, and
// each member's type matches its field's kind and width. A write outside the record can
// therefore not happen from here; the writer underneath still throws if one ever did.
//
// Readers keep the house rules: they never read past the received length, missing bytes read
// as zero, and a count or length that points past the end is clipped to what arrived.

#include <algorithm>
#include <array>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "base/gbk.h"
#include "proto/layout.h"
#include "proto/message.h"
#include "proto/record.h"

namespace proto {

// ---------------------------------------------------------------------------------------
// The parts a layout is made of.

// A fixed list of values of different types: the parts of a layout and the steps of a path.
// std::tuple would do, but its constructors' constraints cost quadratic compile time in the
// number of elements, and every file that sees the records instantiates a few hundred of
// them; this flat aggregate costs one small class per element.
namespace codec_detail {
template <std::size_t I, class T>
struct PackLeaf {
  T value;
};
template <class Indices, class... Ts>
struct PackBase;
template <std::size_t... Is, class... Ts>
struct PackBase<std::index_sequence<Is...>, Ts...> : PackLeaf<Is, Ts>... {};
}  // namespace codec_detail

template <class... Ts>
struct Pack : codec_detail::PackBase<std::index_sequence_for<Ts...>, Ts...> {};

template <class... Ts>
constexpr Pack<Ts...> pack(Ts... values) {
  return {{{values}...}};
}

namespace codec_detail {
template <class F, std::size_t... Is, class... Ts>
constexpr decltype(auto) applyToPackBase(F&& f, const PackBase<std::index_sequence<Is...>, Ts...>& p) {
  return std::forward<F>(f)(static_cast<const PackLeaf<Is, Ts>&>(p).value...);
}
// f called with every value of the pack, as std::apply does with a tuple.
template <class F, class... Ts>
constexpr decltype(auto) applyToPack(F&& f, const Pack<Ts...>& p) {
  return applyToPackBase(std::forward<F>(f), p);
}
}  // namespace codec_detail

// An element of a std::array member, as a step of a binding's path.
struct Element {
  std::size_t index = 0;
};
constexpr Element at(std::size_t index) { return {index}; }

// A field and the path to the member holding its value: one member pointer, or several
// (a member of a member), with Element steps into arrays.
template <class... Steps>
struct FieldBinding {
  Field field;
  Pack<Steps...> path;
};
template <class... Steps>
constexpr FieldBinding<Steps...> bind(Field field, Steps... path) {
  return {field, pack(path...)};
}

// A field the layout names that no member carries: sent as zero, not read.
struct ReservedField {
  Field field;
};
constexpr ReservedField reserved(Field field) { return {field}; }

// A member holding the record's whole image: building starts from it and overlays the
// bound fields; reading fills it with the bytes received. Peers carry the bytes no field
// names through unchanged this way.
template <class Member>
struct CarriedImage {
  Member member;
};
template <class Member>
constexpr CarriedImage<Member> carry(Member member) {
  return {member};
}

// Text after the fixed part, its GBK byte count in `length`.
template <class Member>
struct TextTail {
  Field length;
  Member member;
};
template <class Member>
constexpr TextTail<Member> textTail(Field length, Member member) {
  return {length, member};
}

// Entries of `stride` bytes after the fixed part (a std::vector member of records, byte
// arrays or integers), their number in `count`. `countBias` is added to the count read and
// taken from the count written: 1 for lists that carry the index of their last entry.
template <class Member>
struct ListTail {
  Field count;
  std::size_t stride = 0;
  Member member;
  std::int64_t countBias = 0;
};
template <class Member>
constexpr ListTail<Member> listTail(Field count, std::size_t stride, Member member) {
  return {count, stride, member, 0};
}
template <class Member>
constexpr ListTail<Member> lastIndexListTail(Field lastIndex, std::size_t stride,
                                             Member member) {
  return {lastIndex, stride, member, 1};
}

// A record's layout.
template <class Record, class... Parts>
struct Wire {
  bool isMessage = false;
  std::uint32_t command = 0;  // messages only
  std::size_t size = 0;       // the fixed part; a tail follows it
  Pack<Parts...> parts;
};

// A whole message of `command`, `size` bytes without its tail.
template <class Record, class... Parts>
constexpr Wire<Record, Parts...> message(std::uint32_t command, std::size_t size,
                                         Parts... parts) {
  return {true, command, size, pack(parts...)};
}

// A record nested in messages (or stored on its own).
template <class Record, class... Parts>
constexpr Wire<Record, Parts...> block(std::size_t size, Parts... parts) {
  return {false, 0, size, pack(parts...)};
}

// A list of record types, for whatever must visit every record.
template <class... Records>
struct TypeList {};

namespace codec_detail {

template <class T>
concept HasWire = requires { T::wire(); };

template <class T>
struct ByteArray : std::false_type {};
template <std::size_t N>
struct ByteArray<std::array<std::uint8_t, N>> : std::true_type {
  static constexpr std::size_t size = N;
};

template <class T>
struct VectorOf : std::false_type {};
template <class T>
struct VectorOf<std::vector<T>> : std::true_type {
  using Element = T;
};

template <class T>
concept Integer = (std::integral<T> && !std::same_as<T, bool>) || std::is_enum_v<T>;

template <class T>
using UnsignedOf = std::make_unsigned_t<
    typename std::conditional_t<std::is_enum_v<T>, std::underlying_type<T>,
                                std::type_identity<T>>::type>;

template <class Obj>
constexpr Obj& follow(Obj& o) {
  return o;
}
template <class Obj, class Step, class... Rest>
constexpr auto& follow(Obj& o, Step step, Rest... rest) {
  if constexpr (std::same_as<Step, Element>) {
    return follow(o[step.index], rest...);
  } else {
    return follow(o.*step, rest...);
  }
}
template <class Obj, class... Steps>
constexpr auto& resolve(Obj& o, const Pack<Steps...>& path) {
  return applyToPack([&o](auto... steps) -> auto& { return follow(o, steps...); }, path);
}

template <class Record, class... Steps>
using BoundType = std::remove_cvref_t<decltype(resolve(std::declval<Record&>(),
                                                       std::declval<Pack<Steps...>>()))>;

// The width an element of a list takes at least.
template <class E>
constexpr std::size_t elementWidth() {
  if constexpr (HasWire<E>) {
    return E::wire().size;
  } else if constexpr (ByteArray<E>::value) {
    return ByteArray<E>::size;
  } else {
    return sizeof(E);
  }
}

template <class E>
constexpr Field elementField() {
  if constexpr (HasWire<E> || ByteArray<E>::value) {
    return bytesAt(0, elementWidth<E>());
  } else {
    return {0, sizeof(E), FieldKind::Int};
  }
}

// Whether a member of type V can carry field `f`.
template <class V>
constexpr bool carries(Field f) {
  if constexpr (std::same_as<V, bool>) {
    return f.kind == FieldKind::Int && f.width == 1;
  } else if constexpr (Integer<V>) {
    return f.kind == FieldKind::Int && f.width == sizeof(V);
  } else if constexpr (std::same_as<V, double>) {
    return f.kind == FieldKind::Float && f.width == 8;
  } else if constexpr (std::same_as<V, std::string>) {
    return f.kind == FieldKind::Text && f.width >= 1 && f.width <= 256;
  } else if constexpr (ByteArray<V>::value) {
    return f.kind == FieldKind::Bytes && f.width == ByteArray<V>::size;
  } else if constexpr (HasWire<V>) {
    return f.kind == FieldKind::Bytes && f.width == V::wire().size && !V::wire().isMessage;
  } else {
    return false;
  }
}

// The fields a part occupies in the fixed part (none for a carried image).
template <class Record, class Part>
constexpr std::size_t fieldCount() {
  if constexpr (requires(Part p) { p.stride; } || requires(Part p) { p.length; } ||
                requires(Part p) { p.field; }) {
    return 1;
  } else {
    return 0;
  }
}
template <class Part>
constexpr Field fieldOfPart(const Part& p) {
  if constexpr (requires { p.stride; }) {
    return p.count;
  } else if constexpr (requires { p.length; }) {
    return p.length;
  } else {
    return p.field;
  }
}

template <class Record, class... Parts>
constexpr auto fieldsOf(const Wire<Record, Parts...>& wire) {
  constexpr std::size_t n = (std::size_t{0} + ... + fieldCount<Record, Parts>());
  std::array<Field, n> fields{};
  std::size_t i = 0;
  auto add = [&](const auto& part) {
    if constexpr (fieldCount<Record, std::remove_cvref_t<decltype(part)>>() == 1) {
      fields[i++] = fieldOfPart(part);
    }
  };
  applyToPack([&](const auto&... part) { (add(part), ...); }, wire.parts);
  return fields;
}

template <class Record, class Part>
constexpr bool partSound(const Part& part, std::size_t size, bool isMessage) {
  if constexpr (requires { part.stride; }) {
    using V = std::remove_cvref_t<decltype(std::declval<Record&>().*(part.member))>;
    if constexpr (!VectorOf<V>::value) {
      return false;
    } else {
      using E = typename VectorOf<V>::Element;
      return isMessage && part.count.kind == FieldKind::Int && part.count.width <= 8 &&
             part.stride >= elementWidth<E>() &&
             (HasWire<E> || ByteArray<E>::value || Integer<E>);
    }
  } else if constexpr (requires { part.length; }) {
    using V = std::remove_cvref_t<decltype(std::declval<Record&>().*(part.member))>;
    return isMessage && std::same_as<V, std::string> && part.length.kind == FieldKind::Int &&
           part.length.width <= 8;
  } else if constexpr (requires { part.path; }) {
    using V = std::remove_cvref_t<decltype(resolve(std::declval<Record&>(), part.path))>;
    return carries<V>(part.field);
  } else if constexpr (requires { part.field; }) {
    return part.field.width > 0;
  } else {
    using V = std::remove_cvref_t<decltype(std::declval<Record&>().*(part.member))>;
    return ByteArray<V>::value && ByteArray<V>::size == size;
  }
}

template <class Part>
constexpr bool isTail() {
  return requires(Part p) { p.stride; } || requires(Part p) { p.length; };
}

// Every part fits its member, every field lies inside the record, no two overlap, at most
// one tail.
template <class Record, class... Parts>
constexpr bool sound(const Wire<Record, Parts...>& wire) {
  bool ok = applyToPack(
      [&](const auto&... part) {
        return (true && ... && partSound<Record>(part, wire.size, wire.isMessage));
      },
      wire.parts);
  if ((std::size_t{0} + ... + (isTail<Parts>() ? 1 : 0)) > 1) return false;
  const auto fields = fieldsOf(wire);
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (fields[i].end() > wire.size) return false;
    for (std::size_t j = i + 1; j < fields.size(); ++j) {
      if (fields[i].offset < fields[j].end() && fields[j].offset < fields[i].end()) return false;
    }
  }
  return ok && (!wire.isMessage || wire.size >= kPrefixBytes);
}

// --- writing

template <class Record>
void writeRecord(RecordWriter& w, std::size_t base, const Record& m);

template <class V>
void writeValue(RecordWriter& w, std::size_t at, Field f, const V& v) {
  if constexpr (std::same_as<V, bool>) {
    w.putLe(at, 1, v ? 1 : 0);
  } else if constexpr (Integer<V>) {
    w.putLe(at, f.width, static_cast<UnsignedOf<V>>(v));
  } else if constexpr (std::same_as<V, double>) {
    w.putF64(at, v);
  } else if constexpr (std::same_as<V, std::string>) {
    w.putShortString(at, f.capacity(), v);
  } else if constexpr (ByteArray<V>::value) {
    w.putBytes(at, v);
  } else {
    writeRecord(w, at, v);
  }
}

template <class Record, class Part>
void writePart(RecordWriter& w, std::size_t base, const Record& m, const Part& part) {
  if constexpr (requires { part.path; }) {
    writeValue(w, base + part.field.offset, part.field, resolve(m, part.path));
  }
}

template <class Record, class Part>
void writeImage(RecordWriter& w, std::size_t base, const Record& m, const Part& part) {
  if constexpr (!isTail<Part>() && !requires { part.field; }) {
    w.putBytes(base, m.*(part.member));
  }
}

template <class Record>
void writeRecord(RecordWriter& w, std::size_t base, const Record& m) {
  static constexpr auto wire = Record::wire();
  static_assert(sound(wire), "a field of this record lies outside it, overlaps another, or "
                             "does not match its member");
  applyToPack([&](const auto&... part) { (writeImage(w, base, m, part), ...); }, wire.parts);
  applyToPack([&](const auto&... part) { (writePart(w, base, m, part), ...); }, wire.parts);
}

// The bytes a tail adds, and the tail's GBK text when it is one.
struct PreparedTail {
  std::size_t bytes = 0;
  std::string gbk;
};

template <class Record, class Part>
void prepareTail(const Record& m, const Part& part, PreparedTail& out) {
  if constexpr (requires { part.stride; }) {
    out.bytes = part.stride * (m.*(part.member)).size();
  } else if constexpr (requires { part.length; }) {
    out.gbk = base::utf8ToGbk(m.*(part.member));
    out.bytes = out.gbk.size();
  }
}

template <class Record, class Part>
void writeTail(RecordWriter& w, std::size_t start, const Record& m, const Part& part,
               const PreparedTail& tail) {
  if constexpr (requires { part.stride; }) {
    const auto& list = m.*(part.member);
    using E = typename std::remove_cvref_t<decltype(list)>::value_type;
    const auto count = static_cast<std::int64_t>(list.size()) - part.countBias;
    w.putLe(part.count.offset, part.count.width, static_cast<std::uint64_t>(count));
    for (std::size_t i = 0; i < list.size(); ++i) {
      writeValue(w, start + part.stride * i, elementField<E>(), list[i]);
    }
  } else if constexpr (requires { part.length; }) {
    w.putLe(part.length.offset, part.length.width, tail.gbk.size());
    w.putBytes(start, std::span(reinterpret_cast<const std::uint8_t*>(tail.gbk.data()),
                                tail.gbk.size()));
  }
}

// --- reading

template <class Record>
void readRecord(RecordReader& r, std::size_t base, Record& m);

template <class V>
void readValue(RecordReader& r, std::size_t at, Field f, V& v) {
  if constexpr (std::same_as<V, bool>) {
    v = r.le(at, 1) != 0;
  } else if constexpr (Integer<V>) {
    v = static_cast<V>(static_cast<UnsignedOf<V>>(r.le(at, f.width)));
  } else if constexpr (std::same_as<V, double>) {
    v = r.f64(at);
  } else if constexpr (std::same_as<V, std::string>) {
    v = r.receivedText(at, f.capacity());
  } else if constexpr (ByteArray<V>::value) {
    r.copyReceived(at, v);
  } else {
    readRecord(r, at, v);
  }
}

template <class Record, class Part>
void readPart(RecordReader& r, std::size_t base, Record& m, const Part& part) {
  if constexpr (requires { part.path; }) {
    readValue(r, base + part.field.offset, part.field, resolve(m, part.path));
  }
}

template <class Record, class Part>
void readImage(RecordReader& r, std::size_t base, Record& m, const Part& part) {
  if constexpr (!isTail<Part>() && !requires { part.field; }) {
    r.copyReceived(base, m.*(part.member));
  }
}

template <class Record>
void readRecord(RecordReader& r, std::size_t base, Record& m) {
  static constexpr auto wire = Record::wire();
  static_assert(sound(wire), "a field of this record lies outside it, overlaps another, or "
                             "does not match its member");
  applyToPack([&](const auto&... part) { (readImage(r, base, m, part), ...); }, wire.parts);
  applyToPack([&](const auto&... part) { (readPart(r, base, m, part), ...); }, wire.parts);
}

// A count field as the signed number the sender meant.
inline std::int64_t signedCount(RecordReader& r, Field f) {
  const std::uint64_t raw = r.le(f.offset, f.width);
  const unsigned bits = static_cast<unsigned>(8 * f.width);
  if (bits < 64 && (raw >> (bits - 1)) & 1u) return static_cast<std::int64_t>(raw - (std::uint64_t{1} << bits));
  return static_cast<std::int64_t>(raw);
}

template <class Record, class Part>
void readTail(RecordReader& r, std::size_t start, Record& m, const Part& part) {
  const std::size_t received = r.size() > start ? r.size() - start : 0;
  if constexpr (requires { part.stride; }) {
    auto& list = m.*(part.member);
    using E = typename std::remove_cvref_t<decltype(list)>::value_type;
    const std::int64_t announced = signedCount(r, part.count) + part.countBias;
    const std::size_t fit = received / part.stride;
    const std::size_t n =
        announced <= 0 ? 0 : std::min<std::size_t>(static_cast<std::size_t>(announced), fit);
    list.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
      readValue(r, start + part.stride * i, elementField<E>(), list[i]);
    }
  } else if constexpr (requires { part.length; }) {
    const std::uint64_t length = std::min<std::uint64_t>(r.le(part.length.offset, part.length.width), received);
    std::string gbk(static_cast<std::size_t>(length), '\0');
    r.copyReceived(start, std::span(reinterpret_cast<std::uint8_t*>(gbk.data()), gbk.size()));
    m.*(part.member) = base::gbkToUtf8(gbk);
  }
}

}  // namespace codec_detail

// ---------------------------------------------------------------------------------------
// The generic build and read.

template <class Record>
constexpr std::size_t recordSize() {
  return Record::wire().size;
}

// Every field of a record's fixed part (bound, reserved, and its tail's count or length).
template <class Record>
constexpr auto recordFields() {
  return codec_detail::fieldsOf(Record::wire());
}

// One past the last byte a record's fields cover: what a reader of every field needs.
template <class Record>
constexpr std::size_t recordFieldsEnd() {
  return fieldsEnd(recordFields<Record>());
}

namespace codec_detail {

template <class Part, class Member>
constexpr void matchPart(const Part& part, Member member, Field& found, int& hits) {
  if constexpr (requires { part.path; }) {
    applyToPack(
        [&](const auto&... steps) {
          if constexpr (sizeof...(steps) == 1) {
            const auto only = [&](const auto& step) {
              if constexpr (std::same_as<std::remove_cvref_t<decltype(step)>, Member>) {
                if (step == member) {
                  found = part.field;
                  ++hits;
                }
              }
            };
            (only(steps), ...);
          }
        },
        part.path);
  } else if constexpr (requires { part.stride; } || requires { part.length; }) {
    if constexpr (std::same_as<decltype(part.member), Member>) {
      if (part.member == member) {
        found = fieldOfPart(part);
        ++hits;
      }
    }
  }
}

}  // namespace codec_detail

// The field a member is bound to in its record's layout (for a tail: the field holding its
// count or length), for code that touches the bytes themselves: a carried image patched in
// place, a test forging a count. A member bound other than once does not compile.
template <class Record, class Member>
consteval Field fieldOf(Member Record::*member) {
  Field found{};
  int hits = 0;
  codec_detail::applyToPack(
      [&](const auto&... part) { (codec_detail::matchPart(part, member, found, hits), ...); },
      Record::wire().parts);
  if (hits != 1) throw "the member is not bound exactly once in its record's layout";
  return found;
}

template <class Record>
Bytes build(const Record& m) {
  static constexpr auto wire = Record::wire();
  static_assert(wire.isMessage, "build() makes messages; encode() makes nested records");
  codec_detail::PreparedTail tail;
  codec_detail::applyToPack([&](const auto&... part) { (codec_detail::prepareTail(m, part, tail), ...); },
             wire.parts);
  RecordWriter w(wire.size + tail.bytes, static_cast<std::int32_t>(wire.command));
  codec_detail::writeRecord(w, 0, m);
  codec_detail::applyToPack([&](const auto&... part) { (codec_detail::writeTail(w, wire.size, m, part, tail), ...); },
             wire.parts);
  return w.take();
}

// The message decoded, or nothing when `bytes` is not a well-formed message of its command.
template <class Record>
std::optional<Record> read(ByteView bytes) {
  static constexpr auto wire = Record::wire();
  static_assert(wire.isMessage, "read() takes messages; decode() takes nested records");
  if (!isCommand(bytes, wire.command)) return std::nullopt;
  Record m{};
  RecordReader r(bytes);
  codec_detail::readRecord(r, 0, m);
  codec_detail::applyToPack([&](const auto&... part) { (codec_detail::readTail(r, wire.size, m, part), ...); },
             wire.parts);
  return m;
}

template <class Record>
std::array<std::uint8_t, recordSize<Record>()> encode(const Record& m) {
  static_assert(!Record::wire().isMessage, "encode() makes nested records; build() messages");
  RecordWriter w(recordSize<Record>());
  codec_detail::writeRecord(w, 0, m);
  std::array<std::uint8_t, recordSize<Record>()> out{};
  std::copy(w.bytes().begin(), w.bytes().end(), out.begin());
  return out;
}

// Missing bytes (a short input) read as zero.
template <class Record>
Record decode(ByteView bytes) {
  static_assert(!Record::wire().isMessage, "decode() takes nested records; read() messages");
  Record m{};
  RecordReader r(bytes);
  codec_detail::readRecord(r, 0, m);
  return m;
}

}  // namespace proto
