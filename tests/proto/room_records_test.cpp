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

// The prefix is user, room, session and address. A record holding only the prefix is 26 bytes, so
// fields that follow it start at 26.
const RoomPrefix kPrefix{test::kUser, test::kRoom, test::kSession, test::kIp, test::kPort};
// The header has no address, so records built on it may place their fields from 20.
const RoomHeader kHeader{test::kUser, test::kRoom, test::kSession};

TEST(RoomRecordsGolden, SessionAndChat) {
  // Get mic stream is header-based, with the target, IP and port at 20, 24 and 28 in 30 bytes.
  // Send chat is 75 fixed bytes plus the 9-byte text: the font "宋体" is a length byte 4 and four
  // GBK bytes at 46, the text length is an i32 at 71 and the text starts at 75. Throw dice carries
  // only the header yet is 32 bytes long.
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
  // The horn parameters begin with user and room and appear in the horn record from offset 63.
  const HornParams horn{test::kUser, test::kRoom, 1, 2, 3, "宋体", 12, 0xFF0000, 1, 0, 0};
  // A gift writes its booleans at 38 and its message as GBK at 40. Clear seal puts the own id at
  // 26 before the target at 30. Send horn is 118 plus its 9-byte text, with a short string at 32
  // and the text length as an i32 at 114. Exchange puts the amount at 26 and the password as a
  // short string at 30.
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

TEST(RoomRecordsGolden, MicrophonesViewingFriendsAndRecording) {
  // The target 10002 right after the prefix at 26, shared by records that carry nothing else in
  // their visible bytes.
  const test::Patch other26{26, {0x12, 0x27, 0, 0}};
  // Sizes differ even where the patches match: connect mic is 33 and friend request 31, with their
  // false flags left as zero bytes. Mic request is header-based yet starts at 26, and move down is
  // written as 2 at 39. Record request puts the target at 57 of 92 bytes. Record answer carries no
  // session, so its fields begin at 20.
  test::expectGolden({
      {"40101 mic request", build(RoomMicRequest{kHeader, 5, 7, 9}),
       handMade(35, {kMagic, {4, {0xA5, 0x9C, 0, 0}}, kUserAt8, kRoomAt12, kSessionAt16,
                     {26, {5, 7, 0, 0, 0, 9, 0, 0, 0}}})},
      {"30031 hold mic", build(RoomHoldMic{kPrefix, 10002, true}),
       handMade(38, {kMagic, {4, {0x4F, 0x75, 0, 0}}, kUserAt8, kRoomAt12, kSessionAt16,
                     kAddressAt20, {33, {0x12, 0x27, 0, 0, 1}}})},
      {"30033 add mic time", build(RoomAddMicTime{kPrefix, 10002}),
       handMade(31, {kMagic, {4, {0x51, 0x75, 0, 0}}, kUserAt8, kRoomAt12, kSessionAt16,
                     kAddressAt20, other26})},
      {"30035 move queue", build(RoomMoveQueue{kPrefix, 10002, 3, MoveDirection::MoveDown}),
       handMade(40, {kMagic, {4, {0x53, 0x75, 0, 0}}, kUserAt8, kRoomAt12, kSessionAt16,
                     kAddressAt20, {31, {0x12, 0x27, 0, 0, 3, 0, 0, 0, 2}}})},
      {"21105 buy paid mic", build(RoomBuyPaidMic{kHeader, 10002, 7, -1, test::kIp, test::kPort}),
       handMade(43, {kMagic, {4, {0x71, 0x52, 0, 0}}, kUserAt8, kRoomAt12, kSessionAt16,
                     {20, {0x12, 0x27, 0, 0, 7, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}},
                     {32, {0x7F, 0, 0, 1, 0x40, 0x9C}}})},
      {"20105 remove friend", build(RoomRemoveFriend{kPrefix, 10002}),
       handMade(30, {kMagic, {4, {0x89, 0x4E, 0, 0}}, kUserAt8, kRoomAt12, kSessionAt16,
                     kAddressAt20, other26})},
      {"20091 connect mic", build(RoomConnectMic{kPrefix, 10002, false}),
       handMade(33, {kMagic, {4, {0x7B, 0x4E, 0, 0}}, kUserAt8, kRoomAt12, kSessionAt16,
                     kAddressAt20, other26})},
      {"20092 connect mic answer", build(RoomConnectMicAnswer{kHeader, 10002, true}),
       handMade(25, {kMagic, {4, {0x7C, 0x4E, 0, 0}}, kUserAt8, kRoomAt12, kSessionAt16,
                     {20, {0x12, 0x27, 0, 0, 1}}})},
      {"21098 stop watch", build(RoomStopWatch{kHeader, 10002}),
       handMade(61, {kMagic, {4, {0x6A, 0x52, 0, 0}}, kUserAt8, kRoomAt12, kSessionAt16,
                     {57, {0x12, 0x27, 0, 0}}})},
      {"21099 forbid watch", build(RoomForbidWatch{kHeader, 10002}),
       handMade(30, {kMagic, {4, {0x6B, 0x52, 0, 0}}, kUserAt8, kRoomAt12, kSessionAt16,
                     other26})},
      {"20101 friend request", build(RoomFriendRequest{kPrefix, 10002, false}),
       handMade(31, {kMagic, {4, {0x85, 0x4E, 0, 0}}, kUserAt8, kRoomAt12, kSessionAt16,
                     kAddressAt20, other26})},
      {"20102 friend answer", build(RoomFriendAnswer{kHeader, 10002, true}),
       handMade(29, {kMagic, {4, {0x86, 0x4E, 0, 0}}, kUserAt8, kRoomAt12, kSessionAt16,
                     {24, {0x12, 0x27, 0, 0, 1}}})},
      {"81014 record request", build(RoomRecordRequest{kPrefix, 10002}),
       handMade(92, {kMagic, {4, {0x76, 0x3C, 0x01, 0}}, kUserAt8, kRoomAt12, kSessionAt16,
                     kAddressAt20, {57, {0x12, 0x27, 0, 0}}})},
      {"81015 record answer", build(RoomRecordAnswer{test::kUser, test::kRoom, 1, 10002, true}),
       handMade(26, {kMagic, {4, {0x77, 0x3C, 0x01, 0}}, kUserAt8, kRoomAt12,
                     {20, {1, 0x12, 0x27, 0, 0, 1}}})},
  });
}

TEST(RoomRecordsGolden, JoinKeepAliveAndLeave) {
  // Join carries no address: the i32 7 sits at 26, then a 12-byte short string at 30. Keep-alive
  // is 32 bytes with only the prefix set, while leave is the bare 26-byte prefix.
  test::expectGolden({
      {"20013 join", build(RoomJoin{test::kUser, test::kRoom, test::kSession, 7, "00AABBCCDDEE"}),
       handMade(43, {kMagic, {4, {0x2D, 0x4E, 0, 0}}, kUserAt8, kRoomAt12, kSessionAt16,
                     {26, {7, 0, 0, 0, 12, '0', '0', 'A', 'A', 'B', 'B', 'C', 'C', 'D', 'D', 'E',
                           'E'}}})},
      {"10021 keep-alive", build(RoomKeepAlive{kPrefix}),
       handMade(32, {kMagic, {4, {0x25, 0x27, 0, 0}}, kUserAt8, kRoomAt12, kSessionAt16,
                     kAddressAt20})},
      {"20015 leave", build(RoomLeave{kPrefix}),
       handMade(26, {kMagic, {4, {0x2F, 0x4E, 0, 0}}, kUserAt8, kRoomAt12, kSessionAt16,
                     kAddressAt20})},
  });
}

TEST(RoomRecordsGolden, UsersAndAdministration) {
  const test::Patch other26{26, {0x12, 0x27, 0, 0}};
  // withUser gives the expected image of a 30-byte record holding the prefix and a target. lo, hi
  // and top are the low three bytes of the i32 command at 4, and the top byte stays zero.
  auto withUser = [&](const char* name, Bytes built, std::uint8_t lo, std::uint8_t hi,
                      std::uint8_t top) {
    return test::GoldenCase{name, std::move(built),
                            handMade(30, {kMagic, {4, {lo, hi, top, 0}}, kUserAt8, kRoomAt12,
                                          kSessionAt16, kAddressAt20, other26})};
  };
  // The same for 26-byte records with nothing after the prefix.
  auto prefixOnly = [&](const char* name, Bytes built, std::uint8_t lo, std::uint8_t hi,
                        std::uint8_t top) {
    return test::GoldenCase{name, std::move(built),
                            handMade(26, {kMagic, {4, {lo, hi, top, 0}}, kUserAt8, kRoomAt12,
                                          kSessionAt16, kAddressAt20})};
  };
  // Only id, name and line are set, so the 1518-byte settings image has few bytes that are not
  // zero: the id at 26, the name as a short string at 30 and the line as two bytes at 120.
  RoomInfo room;
  room.roomId = 1001;
  room.name = "ab";
  room.line = 2;
  // Kick and ban chat put a one-byte value at 26 and the target at 27, while set vice owner leaves
  // a zero byte between its value and the target at 28. Post notice has an i32 length at 30 and
  // its text from 34. Force clear has no session, so its fields start at 20.
  test::expectGolden({
      withUser("19001 get user info", build(RoomGetUserInfo{kPrefix, 10002}), 0x39, 0x4A, 0),
      withUser("19017 add temp manager", build(RoomAddTempManager{kPrefix, 10002}), 0x49, 0x4A, 0),
      withUser("80027 del temp manager", build(RoomDelTempManager{kPrefix, 10002}), 0x9B, 0x38, 1),
      withUser("80101 add manager", build(RoomAddManager{kPrefix, 10002}), 0xE5, 0x38, 1),
      withUser("80103 del manager", build(RoomDelManager{kPrefix, 10002}), 0xE7, 0x38, 1),
      withUser("80105 add black user", build(RoomAddBlackUser{kPrefix, 10002}), 0xE9, 0x38, 1),
      withUser("80107 del black user", build(RoomDelBlackUser{kPrefix, 10002}), 0xEB, 0x38, 1),
      prefixOnly("80001 get settings", build(RoomGetSettings{kPrefix}), 0x81, 0x38, 1),
      prefixOnly("80004 get black users", build(RoomGetBlackUsers{kPrefix}), 0x84, 0x38, 1),
      prefixOnly("80007 get black IPs", build(RoomGetBlackIPs{kPrefix}), 0x87, 0x38, 1),
      prefixOnly("80010 get managers", build(RoomGetManagers{kPrefix}), 0x8A, 0x38, 1),
      prefixOnly("80025 get temp managers", build(RoomGetTempManagers{kPrefix}), 0x99, 0x38, 1),
      {"19009 get user IP", build(RoomGetUserIP{kHeader, 10002}),
       handMade(32, {kMagic, {4, {0x41, 0x4A, 0, 0}}, kUserAt8, kRoomAt12, kSessionAt16,
                     {20, {0x12, 0x27, 0, 0}}})},
      {"19003 kick", build(RoomKick{kPrefix, 2, 10002}),
       handMade(31, {kMagic, {4, {0x3B, 0x4A, 0, 0}}, kUserAt8, kRoomAt12, kSessionAt16,
                     kAddressAt20, {26, {2, 0x12, 0x27, 0, 0}}})},
      {"19111 ban chat", build(RoomBanChat{kPrefix, true, 10002}),
       handMade(31, {kMagic, {4, {0xA7, 0x4A, 0, 0}}, kUserAt8, kRoomAt12, kSessionAt16,
                     kAddressAt20, {26, {1, 0x12, 0x27, 0, 0}}})},
      {"80015 set vice owner", build(RoomSetViceOwner{kPrefix, 2, 10002}),
       handMade(32, {kMagic, {4, {0x8F, 0x38, 1, 0}}, kUserAt8, kRoomAt12, kSessionAt16,
                     kAddressAt20, {26, {2, 0, 0x12, 0x27, 0, 0}}})},
      {"80009 edit black IP",
       build(RoomEditBlackIP{kPrefix, ModifyType::Add, 0, 0x0A000001, 0x0A0000FF}),
       handMade(44, {kMagic, {4, {0x89, 0x38, 1, 0}}, kUserAt8, kRoomAt12, kSessionAt16,
                     kAddressAt20, {32, {0x01, 0, 0, 0x0A, 0xFF, 0, 0, 0x0A}}})},
      {"80003 save settings", build(RoomSaveSettings{kPrefix, room}),
       handMade(1518, {kMagic, {4, {0x83, 0x38, 1, 0}}, kUserAt8, kRoomAt12, kSessionAt16,
                       kAddressAt20, {26, {0xE9, 0x03, 0, 0, 2, 'a', 'b'}}, {120, {2, 0}}})},
      {"80014 set welcome style", build(RoomSetWelcomeStyle{kPrefix, "color:red"}),
       handMade(127, {kMagic, {4, {0x8E, 0x38, 1, 0}}, kUserAt8, kRoomAt12, kSessionAt16,
                      kAddressAt20, {26, {9, 'c', 'o', 'l', 'o', 'r', ':', 'r', 'e', 'd'}}})},
      {"10187 post notice", build(RoomPostNotice{kPrefix, "hi"}),
       handMade(36, {kMagic, {4, {0xCB, 0x27, 0, 0}}, kUserAt8, kRoomAt12, kSessionAt16,
                     kAddressAt20, {30, {2, 0, 0, 0, 'h', 'i'}}})},
      {"81051 force clear", build(RoomForceClear{test::kUser, test::kRoom, 0, test::kSession}),
       handMade(25, {kMagic, {4, {0x9B, 0x3C, 1, 0}}, kUserAt8, kRoomAt12,
                     {20, {0x04, 0x03, 0x02, 0x01, 1}}})},
  });
}

TEST(RoomRecords, GiftListCarriesItsLastIndex) {
  // N = 0 carries one entry, a negative N none; entries past the end are not read.
  GiftShowRecord show{};
  show[106] = 6;
  // One entry is built, and the count field at 16 holds its last index, here 0.
  const Bytes one = build(RoomShowGiftList{0, 1001, {show}});
  // 20 fixed bytes plus one 160-byte gift record.
  ASSERT_EQ(one.size(), 20u + 160u);
  EXPECT_EQ(one[16], 0);
  struct Case {
    std::int32_t lastIndex;
    std::size_t expected;
  };
  // A last index of 5 claims six entries, but only one arrived, so one is read. Any negative index
  // reads none.
  for (const Case c : {Case{0, 1}, Case{-1, 0}, Case{-7, 0}, Case{5, 1}}) {
    Bytes b = one;
    RecordWriter w(b.size());
    // The built image is copied, then the i32 at 16 is overwritten with the case's last index.
    w.putBytes(0, b).putI32(16, c.lastIndex);
    auto m = read<RoomShowGiftList>(w.bytes());
    ASSERT_TRUE(m);
    EXPECT_EQ(m->shows.size(), c.expected) << c.lastIndex;
  }
  // The marker at 106 reads back, so the entry comes from its own place.
  EXPECT_EQ(read<RoomShowGiftList>(one)->shows[0][106], 6);
}

TEST(RoomRecords, ChatTextIsReadAsFarAsItArrived) {
  RoomChat chat;
  chat.sender = 10002;
  // "你好" is four GBK bytes and "abc" three, giving the 7 text bytes after 61 fixed ones.
  chat.text = "你好abc";
  Bytes bytes = build(chat);
  ASSERT_EQ(bytes.size(), 61u + 7u);
  bytes.resize(61 + 4);  // cut inside the text: the length still says 7
  auto m = read<RoomChat>(bytes);
  ASSERT_TRUE(m);
  // Fixed fields before the cut still read normally.
  EXPECT_EQ(m->sender, 10002u);
  // Only the four text bytes that arrived are read, which are the two whole characters.
  EXPECT_EQ(m->text, "你好");
}

}  // namespace
}  // namespace proto
