// Arbitrary bytes through every record reader. The first byte picks the record; the rest,
// given that record's magic and command, is read: a reader must stay inside its bytes
// whatever the counts and lengths say. What it read is built and read again, and must then
// build to the same bytes (the first build settles text that was no valid GBK).

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "base/byte_order.h"
#include "proto/records.h"

namespace {

template <class Record>
void readMessage(const std::uint8_t* data, std::size_t size) {
  std::vector<std::uint8_t> bytes(data, data + size);
  if (bytes.size() >= proto::kPrefixBytes) {
    base::storeLe<std::int32_t>(bytes.data(), proto::kMagic);
    base::storeLe<std::uint32_t>(bytes.data() + 4, Record::wire().command);
  }
  auto m = proto::read<Record>(bytes);
  if (!m) return;
  const proto::Bytes first = proto::build(*m);
  auto again = proto::read<Record>(first);
  if (!again || proto::build(*again) != first) std::abort();
}

template <class Record>
void readNested(const std::uint8_t* data, std::size_t size) {
  const auto first = proto::encode(proto::decode<Record>(proto::ByteView(data, size)));
  if (proto::encode(proto::decode<Record>(first)) != first) std::abort();
}

template <class... Messages, class... Nested>
void pick(std::uint8_t which, const std::uint8_t* data, std::size_t size,
          proto::TypeList<Messages...>, proto::TypeList<Nested...>) {
  std::size_t i = 0;
  const std::size_t n = sizeof...(Messages) + sizeof...(Nested);
  const std::size_t chosen = which % n;
  ((i++ == chosen ? readMessage<Messages>(data, size) : void()), ...);
  ((i++ == chosen ? readNested<Nested>(data, size) : void()), ...);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  pick(data[0], data + 1, size - 1, proto::MessageRecords{}, proto::NestedRecords{});
  return 0;
}
