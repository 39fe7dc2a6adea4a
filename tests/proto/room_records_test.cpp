// Golden vectors of every record the client sends to a room, written by hand from the record
// tables, and the reading rules of the room's variable records.

#include <gtest/gtest.h>

#include "golden.h"
#include "proto/records.h"

namespace proto {
namespace {

using test::handMade;
using test::kAddressAt20;
using test::kMagic;
using test::kRoomAt12;
using test::kSessionAt16;
using test::kUserAt8;

const RoomPrefix kPrefix{test::kUser, test::kRoom, test::kSession, test::kIp, test::kPort};
const RoomHeader kHeader{test::kUser, test::kRoom, test::kSession};

TEST(RoomRecordsGolden, SessionAndChat) {
  test::expectGolden({
      {"20120 get mic stream", build(RoomGetMicStream{kHeader, 10002, test::kIp, test::kPort}),
       handMade(30, {kMagic, {4, {0x98, 0x4E, 0, 0}}, kUserAt8, kRoomAt12, kSessionAt16,
                     {20, {0x12, 0x27, 0, 0}}, {24, {0x7F, 0, 0, 1}}, {28, {0x40, 0x9C}}})},
      {"19019 collect", build(RoomCollect{kPrefix}),
       handMade(26, {kMagic, {4, {0x4B, 0x4A, 0, 0}}, kUserAt8, kRoomAt12, kSessionAt16,
                     kAddressAt20})},
      {"19012 send chat",
       build(RoomSendChat{kPrefix, 10002, "9:05:01", true, false, "宋体", 12, 0x0000FF, 3,
                          "<b>hi</b>"}),
       handMade(75 + 9, {kMagic, {4, {0x44, 0x4A, 0, 0}}, kUserAt8, kRoomAt12, kSessionAt16,
                         kAddressAt20, {26, {0x12, 0x27, 0, 0}},
                         {30, {7, '9', ':', '0', '5', ':', '0', '1'}}, {39, {1}}, {40, {0}},
                         {46, {4, 0xCB, 0xCE, 0xCC, 0xE5}}, {62, {12, 0, 0, 0}},
                         {66, {0xFF, 0, 0, 0}}, {70, {3}}, {71, {9, 0, 0, 0}},
                         {75, {'<', 'b', '>', 'h', 'i', '<', '/', 'b', '>'}}})},
      {"20022 send fun word", build(RoomSendFunWord{kPrefix, 10002, 105}),
       handMade(81, {kMagic, {4, {0x36, 0x4E, 0, 0}}, kUserAt8, kRoomAt12, kSessionAt16,
                     kAddressAt20, {26, {0x12, 0x27, 0, 0}}, {30, {105, 0, 0, 0}}})},
      {"81041 throw dice", build(RoomThrowDice{kHeader}),
       handMade(32, {kMagic, {4, {0x91, 0x3C, 0x01, 0}}, kUserAt8, kRoomAt12, kSessionAt16})},
  });
}

TEST(RoomRecordsGolden, GiftsSealsHornAndExchange) {
  const HornParams horn{test::kUser, test::kRoom, 1, 2, 3, "宋体", 12, 0xFF0000, 1, 0, 0};
  test::expectGolden({
      {"20020 send gift", build(RoomSendGift{kPrefix, 10002, 7, 3, 1, true, "祝你"}),
       handMade(81, {kMagic, {4, {0x34, 0x4E, 0, 0}}, kUserAt8, kRoomAt12, kSessionAt16,
                     kAddressAt20, {26, {0x12, 0x27, 0, 0}}, {30, {7, 0, 0, 0}},
                     {34, {3, 0, 0, 0}}, {38, {1, 1}}, {40, {4, 0xD7, 0xA3, 0xC4, 0xE3}}})},
      {"20018 add seal", build(RoomAddSeal{kPrefix, 10002, 5}),
       handMade(38, {kMagic, {4, {0x32, 0x4E, 0, 0}}, kUserAt8, kRoomAt12, kSessionAt16,
                     kAddressAt20, {26, {0x12, 0x27, 0, 0}}, {30, {5, 0, 0, 0}}})},
      {"20218 clear seal", build(RoomClearSeal{kPrefix, test::kUser, 10002, 5}),
       handMade(38, {kMagic, {4, {0xFA, 0x4E, 0, 0}}, kUserAt8, kRoomAt12, kSessionAt16,
                     kAddressAt20, {26, {0x11, 0x27, 0, 0}}, {30, {0x12, 0x27, 0, 0}},
                     {34, {5, 0, 0, 0}}})},
      {"81018 send horn", build(RoomSendHorn{kPrefix, "ab", horn, "<p></p>hi"}),
       handMade(118 + 9,
                {kMagic, {4, {0x7A, 0x3C, 0x01, 0}}, kUserAt8, kRoomAt12, kSessionAt16,
                 kAddressAt20, {32, {2, 'a', 'b'}}, {63, {0x11, 0x27, 0, 0, 0xE9, 0x03, 0, 0}},
                 {71, {1, 2, 3, 0, 0, 0}}, {81, {4, 0xCB, 0xCE, 0xCC, 0xE5}},
                 {97, {12, 0, 0, 0, 0, 0, 0xFF, 0, 1}}, {114, {9, 0, 0, 0}},
                 {118, {'<', 'p', '>', '<', '/', 'p', '>', 'h', 'i'}}})},
      {"20030 exchange", build(RoomExchange{kPrefix, 500, "pw"}),
       handMade(63, {kMagic, {4, {0x3E, 0x4E, 0, 0}}, kUserAt8, kRoomAt12, kSessionAt16,
                     kAddressAt20, {26, {0xF4, 0x01, 0, 0}}, {30, {2, 'p', 'w'}}})},
  });
}

TEST(RoomRecords, GiftListCarriesItsLastIndex) {
  // N = 0 carries one entry, a negative N none; entries past the end are not read.
  GiftShowRecord show{};
  show[106] = 6;
  const Bytes one = build(RoomShowGiftList{0, 1001, {show}});
  ASSERT_EQ(one.size(), 20u + 160u);
  EXPECT_EQ(one[16], 0);
  struct Case {
    std::int32_t lastIndex;
    std::size_t expected;
  };
  for (const Case c : {Case{0, 1}, Case{-1, 0}, Case{-7, 0}, Case{5, 1}}) {
    Bytes b = one;
    RecordWriter w(b.size());
    w.putBytes(0, b).putI32(16, c.lastIndex);
    auto m = read<RoomShowGiftList>(w.bytes());
    ASSERT_TRUE(m);
    EXPECT_EQ(m->shows.size(), c.expected) << c.lastIndex;
  }
  EXPECT_EQ(read<RoomShowGiftList>(one)->shows[0][106], 6);
}

TEST(RoomRecords, ChatTextIsReadAsFarAsItArrived) {
  RoomChat chat;
  chat.sender = 10002;
  chat.text = "你好abc";
  Bytes bytes = build(chat);
  ASSERT_EQ(bytes.size(), 61u + 7u);
  bytes.resize(61 + 4);  // cut inside the text: the length still says 7
  auto m = read<RoomChat>(bytes);
  ASSERT_TRUE(m);
  EXPECT_EQ(m->sender, 10002u);
  EXPECT_EQ(m->text, "你好");
}

}  // namespace
}  // namespace proto
