/*
 * Round-trips the room entry records through build and read and checks each encoded size. It then
 * pins user fields to absolute offsets and checks that reads of truncated input, or of counts and
 * lengths that disagree with the bytes, keep only what arrived. The right-set helpers and the
 * fixed-size encodings of Rights and MicEntry are covered as well.
 */
#include "proto/room_entry_records.h"

#include <gtest/gtest.h>

#include "proto/record.h"

namespace proto {
namespace {

// Every member gets a value other than zero, including Chinese texts and an all-ones mic time, so
// a field that is dropped or misplaced fails the comparison.
RoomUser sampleUser(std::uint32_t id) {
  RoomUser u;
  u.userId = id;
  u.nick = "用户" + std::to_string(id);
  u.headPicture = 4;
  u.level = 15;
  u.levelName = "注册用户";
  u.levelSortKey = 15;
  u.memberType = 2;
  u.roomRole = 13;
  u.role = RoleBlock{13, "mgr", "管理员", 0x00ff00, 13};
  u.micKind = 1;
  u.micTimeMs = 0xffffffff;
  u.chatBanned = true;
  u.sealId = 3;
  u.sealExpiry = 45123.5;
  return u;
}

// Builds the value, checks the exact byte count, then reads it back and compares the whole value.
template <typename T>
void expectRoundTrip(const T& value, std::size_t size) {
  Bytes bytes = build(value);
  EXPECT_EQ(bytes.size(), size);
  auto back = read<T>(bytes);
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(*back, value);
}

TEST(RoomEntryRecords, RoundTripInBothRoles) {
  expectRoundTrip(RoomJoin{10001, 1001, 0xabcdef01, 7, "00AABBCCDDEE"}, 43);
  RoomPrefix prefix{10001, 1001, 99, 0x0100007f, 40000};
  expectRoundTrip(RoomKeepAlive{prefix}, 32);
  expectRoundTrip(RoomLeave{prefix}, 26);
  expectRoundTrip(RoomKeepAliveAck{10001, 1001, 0x0100007f, 40000}, 32);
  GiftShowRecord show{};
  show[106] = 6;
  // List sizes grow per entry: 38 fixed bytes plus two 160-byte gift records here, and 32 plus two
  // 161-byte users next. The media text adds its 16 bytes to a fixed 30.
  expectRoundTrip(RoomJoinAck{10001, 1001, 0x0100007f, 40000, {show, GiftShowRecord{}}}, 38 + 2 * 160);
  expectRoundTrip(RoomUserList{1001, 45123.25, {sampleUser(10001), sampleUser(10002)}}, 32 + 2 * 161);
  expectRoundTrip(RoomUserEntered{1001, sampleUser(10003)}, 180);
  expectRoundTrip(RoomUserLeft{10003, 1001}, 16);
  expectRoundTrip(RoomMediaServers{1001, "127.0.0.1,media2"}, 30 + 16);
}

TEST(RoomEntryRecords, JoinLeavesTheReportedAddressZero) {
  Bytes join = build(RoomJoin{10001, 1001, 5, 7, "00AABBCCDDEE"});
  // In a join, bytes 20 to 25 stay zero, while the i32 at 26 and a 12-capacity string at 30 carry
  // the last two fields.
  for (std::size_t i = 20; i < 26; ++i) EXPECT_EQ(join[i], 0) << i;
  RecordReader r(join);
  EXPECT_EQ(r.i32(26), 7);
  EXPECT_EQ(r.shortString(30, 12), "00AABBCCDDEE");
}

TEST(RoomEntryRecords, UserFieldsSitAtTheirOffsets) {
  RoomUserEntered m{1001, sampleUser(10009)};
  Bytes bytes = build(m);
  RecordReader r(bytes);
  EXPECT_EQ(r.u32(8), 10009u);
  // The user block starts at 20, and each check adds the field's place inside it: level at 58,
  // role id at 98 and the role's second text as a 10-capacity string at 113.
  EXPECT_EQ(r.u8(20 + 58), 15);
  EXPECT_EQ(r.u8(20 + 97), 13);
  EXPECT_EQ(r.u32(20 + 98), 13u);
  EXPECT_EQ(r.shortString(20 + 113, 10), "管理员");
  EXPECT_EQ(r.u8(20 + 132), 1);
  EXPECT_EQ(r.u8(20 + 142), 1);
  EXPECT_EQ(r.f64(20 + 147), 45123.5);
}

TEST(RoomEntryRecords, ListsReadOnlyWhatArrived) {
  Bytes list = build(RoomUserList{1001, 1.0, {sampleUser(1), sampleUser(2)}});
  // Truncated in the middle of the second entry: one whole entry is read.
  auto cut = read<RoomUserList>(ByteView(list).first(32 + 161 + 50));
  // 32 fixed bytes plus one 161-byte entry plus 50 bytes of the second entry.
  ASSERT_TRUE(cut);
  ASSERT_EQ(cut->users.size(), 1u);
  EXPECT_EQ(cut->users[0], sampleUser(1));
  // Counts that lie.
  for (std::int32_t count : {-1, 0, 3, 0x7fffffff}) {
    RecordWriter w(list.size());
    w.putBytes(0, list);
    w.putI32(fieldOf(&RoomUserList::users).offset, count);
    // A count of zero or below gives no users, and a count above the two entries present, even
    // 0x7fffffff, still yields only those two.
    std::size_t expected = count <= 0 ? 0 : 2;
    EXPECT_EQ(read<RoomUserList>(w.bytes())->users.size(), expected) << count;
  }
  Bytes media = build(RoomMediaServers{1, "a,b"});
  RecordWriter w(media.size());
  w.putBytes(0, media);
  w.putU32(fieldOf(&RoomMediaServers::servers).offset, 1000);
  // A text length of 1000, far past the end, still reads just the "a,b" that arrived.
  EXPECT_EQ(read<RoomMediaServers>(w.bytes())->servers, "a,b");
}

TEST(RoomTypes, RightSetsGrantOnlyBeyondZero) {
  EXPECT_FALSE(setGrants(makeRightSet({0})));
  EXPECT_TRUE(setGrants(makeRightSet({0, 5})));
  EXPECT_TRUE(setGrants(RightSet{}));  // the empty set differs from {0}
  RightSet s = makeRightSet({13, 255});
  EXPECT_TRUE(setHas(s, 13));
  EXPECT_TRUE(setHas(s, 255));
  EXPECT_FALSE(setHas(s, 14));
  Rights r;
  r.seeIP = s;
  r.value357 = -2;
  r.flags364 = {1, 0, 1, 0};
  auto bytes = encode(r);
  // seeIP is a bitmap from byte 325: value 13 is bit 5 of byte 1, since 13 is 8 plus 5.
  EXPECT_EQ(bytes[325 + 1], 1 << 5);
  EXPECT_EQ(decode<Rights>(bytes), r);
}

TEST(RoomTypes, MicEntryRoundTrip) {
  MicEntry e{-1, 10001, 1, 600000, "room1001_10001"};
  std::array<std::uint8_t, recordSize<MicEntry>()> bytes = encode(e);
  // The first field, -1, encodes as 0xff at byte 0, and encode yields a fixed array of recordSize
  // bytes.
  EXPECT_EQ(bytes[0], 0xff);
  EXPECT_EQ(decode<MicEntry>(bytes), e);
}

}  // namespace
}  // namespace proto
