/*
 * Tests the hall records: every record is built and read back at its expected size, and the
 * enter-room answer is checked for carrying both room blocks. Field offsets computed by hand are
 * checked against built bytes, along with cut, foreign and oversized-count input. Text is checked
 * for truncation at a character boundary, and the room port for each line. Values are compared
 * with ==, and offsets are read back with RecordReader.
 */
#include "proto/hall_records.h"

#include <gtest/gtest.h>

#include "proto/record.h"

namespace proto {
namespace {

OwnUser sampleOwnUser() {
  OwnUser u;
  u.userId = 10001;
  u.password = "0123456789abcdef0123456789abcdef";
  u.nick = "小明";
  u.level = 15;
  u.isHide = 1;
  u.maxRooms = 3;
  u.sessionKey = -123456789;
  u.keepAliveA = 77;
  u.keepAliveB = -5;
  return decode<OwnUser>(encode(u));  // raw bytes as a reader would hold them
}

// Builds, checks the size, reads back and compares: the two roles agree on every field.
template <typename T>
void expectRoundTrip(const T& value, std::size_t size) {
  // Builds in the sender's role, reads in the receiver's role, and compares the whole value.
  Bytes bytes = build(value);
  EXPECT_EQ(bytes.size(), size);
  auto back = read<T>(bytes);
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(*back, value);
}

TEST(HallRecords, RoundTripInBothRoles) {
  expectRoundTrip(HallProbe{7, 10001}, 78);
  expectRoundTrip(HallProbeAck{0x0100007f, 23456}, 28);
  expectRoundTrip(HallLogin{1234567, 10002, "aabbccddeeff00112233445566778899", "00AABBCCDDEE"}, 78);
  HallLoginAck ack{"", "http://127.0.0.1/hall.html", "http://127.0.0.1/pic/", sampleOwnUser(),
                   15, "脏话|坏话"};
  // 796 fixed bytes plus a 9-byte filter tail: four Chinese characters at two bytes each and the
  // '|'.
  expectRoundTrip(ack, 796 + 9);
  Registration reg{0,     "新人", "aabbccddeeff00112233445566778899", 3, 1, 18, "中国", "广东",
                   "123", "456",  "a@b.c", "789", "你好", "00AABBCCDDEE"};
  expectRoundTrip(reg, 586);
  expectRoundTrip(RegisterAck{10011, 0}, 586);
  expectRoundTrip(HallKeepAlive{10001, 42, 99, 7}, 32);
  expectRoundTrip(HallKeepAliveAck{10001, 42, 100, 8}, 32);
  expectRoundTrip(HallLogout{42, 10001, 99, 7}, 28);
  expectRoundTrip(HallKicked{10001}, 12);
  expectRoundTrip(HallKingQueen{2, 45000.5, 9, 10001, 10002, 45000.25, 45001.75, "lord", "lady", 300}, 123);
  Rights king;
  king.roomSettings = true;
  // Sets rights 0, 15 and 16 in the kick set; the queen's rights stay empty.
  king.kick = makeRightSet({0, 15, 16});
  expectRoundTrip(HallKingQueenRights{king, Rights{}}, 750);
  expectRoundTrip(HallProfileSaved{1}, 20);
  expectRoundTrip(HallFindRoom{42, 10001, 1003, 99, 7}, 34);
  expectRoundTrip(HallFindRoomAck{1003, 0, 3}, 24);
  HallEnterRoom enter{10001, 1003, 42, 2, "aabbccddeeff00112233445566778899", "秘密", 1, 5,
                      0x0100007f, 20033};
  expectRoundTrip(enter, 96);
  expectRoundTrip(HallWebGame{10001, "小明", "砸蛋", 3, -4}, 92);
  std::vector<StarPair> stars{{10001, 5}, {10002, 6}};
  // An 18-byte record followed by two 8-byte star pairs.
  EXPECT_EQ(build(HallWeekStars{stars}).size(), 18u + 16u);
  EXPECT_EQ(read<HallMonthStars>(build(HallMonthStars{stars})), HallMonthStars{stars});
  // Week and month stars hold the same list but differ in command, so one does not read as the
  // other.
  EXPECT_FALSE(read<HallMonthStars>(build(HallWeekStars{stars})));
}

TEST(HallRecords, EnterRoomAnswerCarriesBothRoomRecords) {
  HallEnterRoomAck ack;
  ack.roomId = 1001;
  ack.self.userId = 10001;
  ack.self.sessionValue = 0xdeadbeef;
  ack.self.nick = "小明";
  ack.self.level = 15;
  ack.self.roomRole = 5;
  ack.self.role = RoleBlock{5, "owner", "房主", 0xff0000, 1};
  ack.self.roleRights.roomSettings = true;
  ack.self.roleRights.micKinds = 0x7f;
  ack.room.roomId = 1001;
  ack.room.name = "一号房间";
  ack.room.line = 1;
  ack.room.welcomeStyle = "color:#ff0000";
  ack.room.adLinks[3] = "http://127.0.0.1/ad4";
  ack.serverIP = 0x0100007f;
  ack.serverPort = 20011;
  Bytes bytes = build(ack);
  // The answer is a fixed 2460 bytes, and the port at 2458 fills its last two.
  ASSERT_EQ(bytes.size(), 2460u);
  auto back = read<HallEnterRoomAck>(bytes);
  ASSERT_TRUE(back);
  // Fields equal, and the carried raw bytes are exactly what was sent.
  EXPECT_EQ(back->self.nick, "小明");
  EXPECT_EQ(back->self.role, ack.self.role);
  EXPECT_EQ(back->self.roleRights, ack.self.roleRights);
  EXPECT_EQ(back->room.name, "一号房间");
  EXPECT_EQ(back->room.adLinks[3], "http://127.0.0.1/ad4");
  EXPECT_EQ(build(*back), bytes);
}

// Hand-computed positions of the fields the client reads, against the built bytes.
TEST(HallRecords, FieldsSitWhereTheClientReadsThem) {
  HallLoginAck ack;
  ack.self = sampleOwnUser();
  ack.bitrateUnit = 15;
  ack.chatFilter = "ab";
  Bytes login = build(ack);
  HallEnterRoomAck enter;
  enter.self.sessionValue = 0x11223344;
  enter.room.line = 3;
  enter.serverPort = 20033;
  Bytes room = build(enter);
  Bytes join = build(HallEnterRoom{1, 2, 3, 2, "", "pw", 1, 9, 0x0a0b0c0d, 20022});
  struct Case {
    const char* what;
    const Bytes& bytes;
    std::size_t offset;
    std::uint32_t value;
    int width;
  };
  // The user block starts at 279 in the login answer. In the enter answer the user record starts
  // at 71 and the room record at 956. Keep-alive B is -5, which reads as 0xfffb in 16 bits, and
  // the password "pw" has length 2.
  const Case cases[] = {
      {"bit-rate unit", login, 792, 15, 4},
      {"filter length", login, 784, 2, 4},
      {"session key", login, 279 + 489, static_cast<std::uint32_t>(-123456789), 4},
      {"keep-alive B", login, 279 + 497, 0xfffb, 2},
      {"max rooms", login, 279 + 478, 3, 4},
      {"level", login, 279 + 120, 15, 1},
      {"session value", room, 71 + 4, 0x11223344, 4},
      {"room line", room, 956 + 94, 3, 2},
      {"room port", room, 2458, 20033, 2},
      {"enter version", join, 24, 2, 4},
      {"room password length", join, 61, 2, 1},
      {"enter param", join, 83, 9, 1},
      {"destination port", join, 94, 20022, 2},
  };
  for (const Case& c : cases) {
    RecordReader r(c.bytes);
    // The width picks the reader: one, two or four bytes at the offset.
    std::uint32_t got = c.width == 1 ? r.u8(c.offset) : c.width == 2 ? r.u16(c.offset)
                                                                        : r.u32(c.offset);
    EXPECT_EQ(got, c.value) << c.what;
  }
}

TEST(HallRecords, ShortOrForeignInputReadsSafely) {
  Bytes login = build(HallLogin{5, 10001, "abc", "00AABBCCDDEE"});
  // Cut inside the password: what was received stays, the rest reads as zero.
  auto cut = read<HallLogin>(ByteView(login).first(20));
  ASSERT_TRUE(cut);
  // Twenty bytes still hold the user id, so it survives the cut.
  EXPECT_EQ(cut->userId, 10001);
  EXPECT_EQ(cut->adapter, "");
  // Seven bytes cannot hold the prefix and are refused.
  EXPECT_FALSE(read<HallLogin>(ByteView(login).first(7)));
  EXPECT_FALSE(read<HallLoginAck>(login));  // another command
  Bytes wrongMagic = login;
  wrongMagic[0] ^= 1;
  EXPECT_FALSE(read<HallLogin>(wrongMagic));

  // A filter length far beyond the datagram reads only what arrived.
  HallLoginAck withFilter;
  withFilter.chatFilter = "abc";
  Bytes ack = build(withFilter);
  RecordWriter w(ack.size());
  w.putBytes(0, ack);
  // The filter length is overwritten with 0x7fffffff, yet only the three bytes present are read.
  w.putU32(fieldOf(&HallLoginAck::chatFilter).offset, 0x7fffffff);
  EXPECT_EQ(read<HallLoginAck>(w.bytes())->chatFilter, "abc");

  // A star count beyond the pairs present, and a negative one.
  Bytes stars = build(HallWeekStars{{{1, 2}}});
  RecordWriter s(stars.size());
  s.putBytes(0, stars);
  // A count of a million reads the one pair present, and -1 reads none.
  s.putI32(fieldOf(&HallWeekStars::stars).offset, 1000000);
  EXPECT_EQ(read<HallWeekStars>(s.bytes())->stars.size(), 1u);
  s.putI32(fieldOf(&HallWeekStars::stars).offset, -1);
  EXPECT_TRUE(read<HallWeekStars>(s.bytes())->stars.empty());
}

TEST(HallRecords, TextIsCutAtACharacterBoundary) {
  // 16 two-byte characters do not fit a 30-byte nick: 15 are kept, never half of one.
  std::string nick;
  for (int i = 0; i < 16; ++i) nick += "汉";
  OwnUser u;
  u.nick = nick;
  auto bytes = encode(u);
  // Fifteen characters at two bytes each fill the 30-byte field exactly, so the sixteenth does not
  // fit.
  EXPECT_EQ(bytes[fieldOf(&OwnUser::nick).offset], 30);
  // In the program's text each character is three bytes, so the first 45 bytes are the 15
  // characters kept.
  EXPECT_EQ(decode<OwnUser>(bytes).nick, nick.substr(0, 15 * 3));
}

TEST(HallRecords, PortSelectorPerLine) {
  EXPECT_EQ(roomPortForLine(1), 20011);
  EXPECT_EQ(roomPortForLine(2), 20022);
  EXPECT_EQ(roomPortForLine(3), 20033);
  EXPECT_EQ(roomPortForLine(0), 0);
  EXPECT_EQ(roomPortForLine(4), 0);
}

}  // namespace
}  // namespace proto
