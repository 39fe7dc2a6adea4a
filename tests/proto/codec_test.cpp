// The codec over every record the protocol declares: populated values survive both roles,
// every layout fits its record without overlap, and short input reads safely.

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <typeinfo>

#include "base/byte_order.h"
#include "layout_check.h"
#include "proto/records.h"
#include "record_sample.h"

namespace proto {
namespace {

template <class Record>
std::string nameOf() {
  // The type name is implementation-defined and only labels failures.
  return typeid(Record).name();
}

template <class Record>
test::LayoutCase layoutOf() {
  return test::layoutCase(nameOf<Record>(), recordSize<Record>(), recordFields<Record>());
}

template <class Record>
void checkMessage() {
  // Every check below runs under this trace, so a failure names its record.
  SCOPED_TRACE(nameOf<Record>());
  test::expectSoundLayout(layoutOf<Record>());
  const Record value = test::sample<Record>();
  const Bytes bytes = build(value);
  // The size is at least the record size, because list and text tails follow the fixed part.
  EXPECT_GE(bytes.size(), recordSize<Record>());
  // A sample equal to the empty value would make the round trip prove nothing.
  EXPECT_NE(bytes, build(Record{})) << "the populated value must differ from the empty one";
  const auto back = read<Record>(bytes);
  ASSERT_TRUE(back.has_value());
  EXPECT_TRUE(*back == value);
  // Building what was read gives the same bytes, so reading drops nothing.
  EXPECT_EQ(build(*back), bytes);
  // Every cut of the message still reads (missing fields as zero), never past its end.
  for (std::size_t cut = kPrefixBytes; cut < bytes.size(); ++cut) {
    EXPECT_TRUE(read<Record>(ByteView(bytes).first(cut)).has_value()) << "cut at " << cut;
  }
  // Unlike every longer cut, a message shorter than its whole prefix is refused.
  EXPECT_FALSE(read<Record>(ByteView(bytes).first(kPrefixBytes - 1)).has_value());
}

template <class Record>
void checkNested() {
  SCOPED_TRACE(nameOf<Record>());
  test::expectSoundLayout(layoutOf<Record>());
  const Record value = test::sample<Record>();
  const auto bytes = encode(value);
  // Nested records encode to exactly their record size, with nothing after them.
  EXPECT_EQ(bytes.size(), recordSize<Record>());
  EXPECT_NE(bytes, encode(Record{}));
  EXPECT_TRUE(decode<Record>(bytes) == value);
  // Cut short: what arrived is kept, the rest reads as zero.
  const Record empty = decode<Record>(ByteView(bytes).first(0));
  // Reading zero bytes gives the default value.
  EXPECT_EQ(encode(empty), encode(Record{}));
}

// The fold runs the check for each record in list order.
template <class... Records>
void checkMessages(TypeList<Records...>) {
  (checkMessage<Records>(), ...);
}
template <class... Records>
void checkNestedRecords(TypeList<Records...>) {
  (checkNested<Records>(), ...);
}

TEST(Codec, EveryMessageRoundTripsFitsAndReadsSafelyWhenCut) { checkMessages(MessageRecords{}); }

TEST(Codec, EveryNestedRecordRoundTripsAndFits) { checkNestedRecords(NestedRecords{}); }

// Each command row needs a record whose wire command has its number. The row count must also equal
// the record count, so a record added to the list without a row is caught too.
TEST(Codec, EveryDeclaredRowHasItsRecordInTheList) {
  std::size_t declared = 0;
  for (const CommandInfo& c : allCommands()) {
    ++declared;
    bool found = false;
    // This runs once for each record in the list; once found is true, the || skips evaluating the
    // rest.
    [&]<class... Records>(TypeList<Records...>) {
      ((found = found || Records::wire().command == c.number), ...);
    }(MessageRecords{});
    EXPECT_TRUE(found) << c.name;
  }
  EXPECT_EQ(declared, []<class... Records>(TypeList<Records...>) {
    return sizeof...(Records);
  }(MessageRecords{}));
}

// The bytes of a hand-made record, field by field, against what the codec writes.
struct Fixed {
  std::int16_t small = 0;
  std::uint32_t big = 0;
  double when = 0;
  std::string text;
  std::vector<std::uint32_t> ids;
  // Command 4242 with a 24-byte record: small at 8, big at 10, text as a length byte at 14 with
  // four bytes after it, the id count at 19 and a reserved byte at 21. Ids follow the record at
  // four bytes each, and when is bound to nothing, so it is never written.
  static constexpr auto wire() {
    return message<Fixed>(4242, 24, bind(u16At(8), &Fixed::small), bind(u32At(10), &Fixed::big),
                          bind(strAt(14, 4), &Fixed::text), listTail(u16At(19), 4, &Fixed::ids),
                          reserved(u8At(21)));
  }
};

TEST(Codec, WritesLittleEndianAtTheLayoutsOffsets) {
  // -2 and 0x01020304 appear byte-reversed. "中a" takes three bytes on the wire, two for the
  // Chinese character, hence the length byte 3.
  const Bytes bytes = build(Fixed{-2, 0x01020304, 0, "中a", {7, 0x0A0B0C0D}});
  const Bytes expected = {
      0x5C, 0x93, 0x0C, 0x00, 0x92, 0x10, 0x00, 0x00,  // magic 824156, command 4242
      0xFE, 0xFF,                                      // +8 int16 -2
      0x04, 0x03, 0x02, 0x01,                          // +10 uint32
      0x03, 0xD6, 0xD0, 'a',  0x00,                    // +14 String[4] "中a"
      0x02, 0x00,                                      // +19 count 2
      0x00, 0x00, 0x00,                                // +21 reserved, +22..23 unnamed
      0x07, 0x00, 0x00, 0x00, 0x0D, 0x0C, 0x0B, 0x0A,  // the two ids
  };
  EXPECT_EQ(bytes, expected);
}

TEST(Codec, FieldOfNamesTheFieldAMemberIsBoundTo) {
  struct Case {
    Field got;
    Field expected;
  };
  const Case cases[] = {
      {fieldOf(&OwnUser::nick), strAt(70, 30)},           // a bound member of a block
      {fieldOf(&HallLoginAck::chatFilter), u32At(784)},   // a text tail: its length
      {fieldOf(&RoomUserList::users), u32At(20)},         // a list tail: its count
      {fieldOf(&Fixed::big), u32At(10)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.got.offset, c.expected.offset);
    EXPECT_EQ(c.got.width, c.expected.width);
    EXPECT_EQ(c.got.kind, c.expected.kind);
  }
}

TEST(Codec, CountsPastTheEndAreClippedAndNegativeCountsReadNothing) {
  Bytes bytes = build(Fixed{1, 2, 0, "x", {5, 6, 7}});
  struct Case {
    std::uint16_t count;
    std::size_t cut;
    std::size_t expected;
  };
  // Ids 5, 6 and 7 give 24 + 12 = 36 bytes, and the count is read as signed 16 bits. 0xFFFF and
  // 0x8000 are negative and read nothing, and 1000 is clipped to the three ids present. Cutting 6
  // bytes leaves a 6-byte tail, one whole id; cutting 1 leaves 11 bytes, two ids.
  const Case cases[] = {{3, 0, 3},      {0xFFFF, 0, 0}, {1000, 0, 3},
                        {3, 4 + 2, 1},  {3, 1, 2},      {0x8000, 0, 0}};
  for (const Case& c : cases) {
    Bytes b = bytes;
    // Overwrites the count at offset 19 before cutting bytes from the end.
    base::storeLe16(b.data() + 19, c.count);
    b.resize(b.size() - c.cut);
    auto m = read<Fixed>(b);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->ids.size(), c.expected) << c.count << "/" << c.cut;
  }
}

TEST(Codec, TheWriterRefusesWritesOutsideTheRecord) {
  // The codec's layouts are checked when compiled; the writer underneath still refuses.
  RecordWriter w(recordSize<Fixed>());
  // A two-byte write at 23 would reach byte 24 of a 24-byte record, and five bytes at 20 would
  // too; two bytes at 22 end on the last byte.
  EXPECT_THROW(w.putLe(23, 2, 1), std::out_of_range);
  EXPECT_THROW(w.putBytes(20, std::vector<std::uint8_t>(5)), std::out_of_range);
  EXPECT_NO_THROW(w.putLe(22, 2, 1));
}

TEST(ByteOrder, LoadsAndStoresEveryWidthAndOrder) {
  std::uint8_t b[8] = {};
  base::storeLe<std::int16_t>(b, -2);
  EXPECT_EQ(b[0], 0xFE);
  EXPECT_EQ(b[1], 0xFF);
  EXPECT_EQ(base::loadLe<std::int16_t>(b), -2);
  base::storeLe<double>(b, 1.5);
  // 1.5 is 0x3FF8000000000000 in IEEE 754, so the little-endian store puts 3F last and F8 just
  // before it.
  EXPECT_EQ(b[7], 0x3F);
  EXPECT_EQ(b[6], 0xF8);
  EXPECT_EQ(base::loadLe<double>(b), 1.5);
  base::storeBe<double>(b, 1.5);
  EXPECT_EQ(b[0], 0x3F);
  EXPECT_EQ(b[1], 0xF8);
  EXPECT_EQ(base::loadBe<double>(b), 1.5);
  base::storeBe24(b, 0x123456);
  EXPECT_EQ(b[0], 0x12);
  EXPECT_EQ(b[2], 0x56);
  EXPECT_EQ(base::loadBe24(b), 0x123456u);
  base::storeBe32(b, 0xA1B2C3D4);
  EXPECT_EQ(b[0], 0xA1);
  EXPECT_EQ(base::loadBe32(b), 0xA1B2C3D4u);
  base::storeLe64(b, 0x0102030405060708ull);
  EXPECT_EQ(b[0], 0x08);
  EXPECT_EQ(b[7], 0x01);
  EXPECT_EQ(base::loadLe64(b), 0x0102030405060708ull);
  // Reads the first two bytes of the little-endian store, 08 then 07, as big-endian 0x0807.
  EXPECT_EQ(base::loadBe16(b), 0x0807);
}

}  // namespace
}  // namespace proto
