#include "proto/room_entry_records.h"

#include <gtest/gtest.h>

#include "layout_check.h"
#include "proto/record.h"

namespace proto {
namespace {

using test::layoutCase;

TEST(RoomEntryLayouts, EveryTableFitsItsRecordWithoutOverlap) {
  const test::LayoutCase cases[] = {
      layoutCase("prefix", room_prefix_layout::kSize, room_prefix_layout::kFields),
      layoutCase("join", room_join_layout::kSize, room_join_layout::kFields),
      layoutCase("keep-alive ack", room_keep_alive_ack_layout::kSize,
                 room_keep_alive_ack_layout::kFields),
      layoutCase("join ack", room_join_ack_layout::kSize, room_join_ack_layout::kFields),
      layoutCase("user list", room_user_list_layout::kSize, room_user_list_layout::kFields),
      layoutCase("user entered", room_user_entered_layout::kSize,
                 room_user_entered_layout::kFields),
      layoutCase("user left", room_user_left_layout::kSize, room_user_left_layout::kFields),
      layoutCase("media servers", room_media_servers_layout::kSize,
                 room_media_servers_layout::kFields),
      layoutCase("role block", role_block_layout::kSize, role_block_layout::kFields),
  };
  for (const auto& c : cases) test::expectSoundLayout(c);
}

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

template <typename T, typename Build, typename Read>
void expectRoundTrip(const T& value, Build build, Read read, std::size_t size) {
  Bytes bytes = build(value);
  EXPECT_EQ(bytes.size(), size);
  auto back = read(bytes);
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(*back, value);
}

TEST(RoomEntryRecords, RoundTripInBothRoles) {
  expectRoundTrip(RoomJoin{10001, 1001, 0xabcdef01, 7, "00AABBCCDDEE"}, buildRoomJoin,
                  readRoomJoin, 43);
  RoomPrefix prefix{10001, 1001, 99, 0x0100007f, 40000};
  expectRoundTrip(prefix, buildRoomKeepAlive, readRoomKeepAlive, 32);
  expectRoundTrip(prefix, buildRoomLeave, readRoomLeave, 26);
  expectRoundTrip(RoomKeepAliveAck{10001, 1001, 0x0100007f, 40000}, buildRoomKeepAliveAck,
                  readRoomKeepAliveAck, 32);
  GiftShowRecord show{};
  show[106] = 6;
  expectRoundTrip(RoomJoinAck{10001, 1001, 0x0100007f, 40000, {show, GiftShowRecord{}}},
                  buildRoomJoinAck, readRoomJoinAck, 38 + 2 * 160);
  expectRoundTrip(RoomUserList{1001, 45123.25, {sampleUser(10001), sampleUser(10002)}},
                  buildRoomUserList, readRoomUserList, 32 + 2 * 161);
  expectRoundTrip(RoomUserEntered{1001, sampleUser(10003)}, buildRoomUserEntered,
                  readRoomUserEntered, 180);
  expectRoundTrip(RoomUserLeft{10003, 1001}, buildRoomUserLeft, readRoomUserLeft, 16);
  expectRoundTrip(RoomMediaServers{1001, "127.0.0.1,media2"}, buildRoomMediaServers,
                  readRoomMediaServers, 30 + 16);
}

TEST(RoomEntryRecords, JoinLeavesTheReportedAddressZero) {
  Bytes join = buildRoomJoin(RoomJoin{10001, 1001, 5, 7, "00AABBCCDDEE"});
  for (std::size_t i = 20; i < 26; ++i) EXPECT_EQ(join[i], 0) << i;
  RecordReader r(join);
  EXPECT_EQ(r.i32(26), 7);
  EXPECT_EQ(r.shortString(30, 12), "00AABBCCDDEE");
}

TEST(RoomEntryRecords, UserFieldsSitAtTheirOffsets) {
  RoomUserEntered m{1001, sampleUser(10009)};
  Bytes bytes = buildRoomUserEntered(m);
  RecordReader r(bytes);
  EXPECT_EQ(r.u32(8), 10009u);
  EXPECT_EQ(r.u8(20 + 58), 15);
  EXPECT_EQ(r.u8(20 + 97), 13);
  EXPECT_EQ(r.u32(20 + 98), 13u);
  EXPECT_EQ(r.shortString(20 + 113, 10), "管理员");
  EXPECT_EQ(r.u8(20 + 132), 1);
  EXPECT_EQ(r.u8(20 + 142), 1);
  EXPECT_EQ(r.f64(20 + 147), 45123.5);
}

TEST(RoomEntryRecords, ListsReadOnlyWhatArrived) {
  Bytes list = buildRoomUserList(RoomUserList{1001, 1.0, {sampleUser(1), sampleUser(2)}});
  // Truncated in the middle of the second entry: one whole entry is read.
  auto cut = readRoomUserList(ByteView(list).first(32 + 161 + 50));
  ASSERT_TRUE(cut);
  ASSERT_EQ(cut->users.size(), 1u);
  EXPECT_EQ(cut->users[0], sampleUser(1));
  // Counts that lie.
  for (std::int32_t count : {-1, 0, 3, 0x7fffffff}) {
    RecordWriter w(list.size());
    w.putBytes(0, list);
    w.putI32(room_user_list_layout::kCount.offset, count);
    std::size_t expected = count <= 0 ? 0 : 2;
    EXPECT_EQ(readRoomUserList(w.bytes())->users.size(), expected) << count;
  }
  Bytes media = buildRoomMediaServers(RoomMediaServers{1, "a,b"});
  RecordWriter w(media.size());
  w.putBytes(0, media);
  w.putU32(room_media_servers_layout::kLength.offset, 1000);
  EXPECT_EQ(readRoomMediaServers(w.bytes())->servers, "a,b");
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
  auto bytes = encodeRights(r);
  EXPECT_EQ(bytes[325 + 1], 1 << 5);
  EXPECT_EQ(decodeRights(bytes), r);
}

TEST(RoomTypes, MicEntryRoundTrip) {
  MicEntry e{-1, 10001, 1, 600000, "room1001_10001"};
  std::array<std::uint8_t, mic_entry_layout::kSize> bytes{};
  encodeMicEntry(e, bytes);
  EXPECT_EQ(bytes[0], 0xff);
  EXPECT_EQ(decodeMicEntry(bytes), e);
}

}  // namespace
}  // namespace proto
