/*
 * Tests the byte-level RecordWriter and RecordReader. The writer puts the magic and command first
 * and then packed little-endian values at the offsets it is given, and it throws on any write past
 * the end. The reader returns zero or an empty value for a read that does not fit and clears ok()
 * instead. Short strings are a length byte followed by GBK bytes, and they are cut only on a
 * character boundary.
 */
#include "proto/record.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace proto {
namespace {

TEST(RecordWriter, PrefixIntegersAndZeroedGaps) {
  // A 24-byte record with a command. Magic and command take bytes 0 to 7, so fields start at 8.
  RecordWriter w(24, 19012);
  // Values are packed with no alignment: the i8 at 8, the u16 at 9 and 10, the i32 at 11 to 14 and
  // the f64 at 15 to 22, which leaves byte 23 as a zero gap.
  w.putI8(8, -2).putU16(9, 0xBEEF).putI32(11, -5).putF64(15, 1.5);
  const auto& b = w.bytes();
  ASSERT_EQ(b.size(), 24u);
  EXPECT_EQ((std::vector<std::uint8_t>(b.begin(), b.begin() + 8)),
            (std::vector<std::uint8_t>{0x5C, 0x93, 0x0C, 0x00, 0x44, 0x4A, 0x00, 0x00}));
  // -2 as one byte is 0xFE, and 0xBEEF is stored low byte first at 9.
  EXPECT_EQ(b[8], 0xFE);
  EXPECT_EQ(b[9], 0xEF);
  EXPECT_EQ(b[10], 0xBE);
  EXPECT_EQ(b[23], 0);

  RecordReader r(b);
  EXPECT_TRUE(r.hasPrefix());
  EXPECT_EQ(r.magic(), kMagic);
  EXPECT_EQ(r.command(), 19012);
  EXPECT_EQ(r.i8(8), -2);
  EXPECT_EQ(r.u16(9), 0xBEEF);
  EXPECT_EQ(r.i32(11), -5);
  EXPECT_EQ(r.f64(15), 1.5);
  EXPECT_TRUE(r.ok());
  EXPECT_TRUE(isMessage(b));
}

TEST(RecordWriter, WritesOutsideTheRecordThrow) {
  RecordWriter w(10);
  // Offset 7 plus four bytes needs byte 10 of a 10-byte record, and offset 10 is one past the end.
  EXPECT_THROW(w.putI32(7, 1), std::out_of_range);
  EXPECT_THROW(w.putU8(10, 1), std::out_of_range);
  // A short string takes one length byte plus its capacity, so capacity 5 at 5 needs bytes 5 to 10
  // and throws, while the same string at 4 fits.
  EXPECT_THROW(w.putShortString(5, 5, "x"), std::out_of_range);
  // A record with a command cannot be shorter than its eight-byte prefix.
  EXPECT_THROW(RecordWriter(7, 1), std::out_of_range);
  EXPECT_NO_THROW(w.putShortString(4, 5, "x"));
}

TEST(RecordReader, OutOfRangeReadsFailInsteadOfReadingPastTheEnd) {
  const std::vector<std::uint8_t> b{1, 2, 3, 4, 5, 6};
  struct Case {
    const char* what;
    std::function<void(RecordReader&)> read;
  };
  // A huge offset must fail rather than wrap round to a small one. A string at 2 with capacity 4
  // needs bytes 2 to 6 of six, and command() needs the eight-byte prefix.
  const std::vector<Case> cases = {
      {"i32 across the end", [](RecordReader& r) { EXPECT_EQ(r.i32(3), 0); }},
      {"u8 at the end", [](RecordReader& r) { EXPECT_EQ(r.u8(6), 0); }},
      {"huge offset", [](RecordReader& r) { EXPECT_EQ(r.u16(SIZE_MAX), 0); }},
      {"string past the end", [](RecordReader& r) { EXPECT_EQ(r.shortString(2, 4), ""); }},
      {"bytes past the end", [](RecordReader& r) { EXPECT_TRUE(r.bytes(5, 2).empty()); }},
      {"command of a short record", [](RecordReader& r) { EXPECT_EQ(r.command(), 0); }},
  };
  for (const auto& c : cases) {
    // A fresh reader for each case keeps one case's failure from hiding the next one's.
    RecordReader r(b);
    EXPECT_TRUE(r.ok());
    c.read(r);
    EXPECT_FALSE(r.ok()) << c.what;
  }
  RecordReader r(b);
  // Reads that fit leave ok() true. The u16 at 4 joins bytes 5 and 6 as 0x0605, and the GBK
  // variant returns the two raw bytes named by the length byte 2 at offset 1.
  EXPECT_EQ(r.u16(4), 0x0605);
  EXPECT_EQ(r.shortStringGbk(1, 4), std::string("\x03\x04", 2));
  EXPECT_TRUE(r.ok());
  EXPECT_FALSE(r.hasPrefix());
  EXPECT_FALSE(isMessage(b));
}

TEST(ShortString, ConvertsToGbkAndCutsAtACharacterBoundary) {
  struct Case {
    std::string utf8;
    std::size_t capacity;
    std::vector<std::uint8_t> field;  // length byte and the bytes that count
    std::string readBack;
  };
  // Capacity counts the bytes after the length byte. "中文" is four GBK bytes, so capacity 3 keeps
  // only the first character with length 2, and "a中" at capacity 2 keeps just "a".
  const std::vector<Case> cases = {
      {"abc", 5, {3, 'a', 'b', 'c'}, "abc"},
      {"", 3, {0}, ""},
      {"abcdef", 4, {4, 'a', 'b', 'c', 'd'}, "abcd"},
      {"中文", 4, {4, 0xD6, 0xD0, 0xCE, 0xC4}, "中文"},
      {"中文", 3, {2, 0xD6, 0xD0}, "中"},  // never half a character
      {"a中", 2, {1, 'a'}, "a"},
  };
  for (const auto& c : cases) {
    // Capacity plus 3 leaves byte 0 before the field and room after it, where every byte past the
    // written length must stay zero.
    RecordWriter w(c.capacity + 3);
    w.putShortString(1, c.capacity, c.utf8);
    const auto& b = w.bytes();
    EXPECT_EQ(
        std::vector<std::uint8_t>(b.begin() + 1, b.begin() + 1 + std::ptrdiff_t(c.field.size())),
        c.field)
        << c.utf8 << "/" << c.capacity;
    for (std::size_t i = 1 + c.field.size(); i < b.size(); ++i) EXPECT_EQ(b[i], 0);
    RecordReader r(b);
    EXPECT_EQ(r.shortString(1, c.capacity), c.readBack);
    EXPECT_TRUE(r.ok());
  }
}

TEST(ShortString, LengthByteBeyondCapacityCountsAsCapacity) {
  // A length byte of 200 against capacity 3 is clamped, so only "abc" is read and ok() stays true.
  std::vector<std::uint8_t> b{200, 'a', 'b', 'c'};
  RecordReader r(b);
  EXPECT_EQ(r.shortString(0, 3), "abc");
  EXPECT_TRUE(r.ok());
}

TEST(IsMessage, MagicAndCommandRange) {
  // Commands 0 and 99999 pass while 100000 and -1 fail. A correct command under the wrong magic is
  // rejected too.
  const std::vector<std::pair<std::int32_t, bool>> commands = {
      {0, true}, {99999, true}, {100000, false}, {-1, false}, {9013, true}};
  for (auto [command, accepted] : commands)
    EXPECT_EQ(isMessage(RecordWriter(8, command).bytes()), accepted) << command;
  RecordWriter wrongMagic(8);
  wrongMagic.putI32(0, kMagic + 1).putI32(4, 1);
  EXPECT_FALSE(isMessage(wrongMagic.bytes()));
}

}  // namespace
}  // namespace proto
