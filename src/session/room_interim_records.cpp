/*
 * Decodes a few room records from the raw bytes that arrived and builds three outgoing ones.
 * Readers read fixed offsets through proto::RecordReader. The two text helpers clip every length
 * to the bytes present before converting GBK to UTF-8, so a short record gives empty or partial
 * text. Builders open a RecordWriter of fixed size and command, write the prefix ids through
 * putPrefixIds, add their own fields and return take().
 */
#include "session/room_interim_records.h"

#include <algorithm>
#include <string_view>

#include "base/gbk.h"
#include "proto/commands.h"
#include "proto/codec.h"
#include "proto/record.h"

namespace session::room_records {

namespace {

// A String[capacity] field, clipped to the bytes that arrived.
std::string clippedString(proto::ByteView bytes, std::size_t offset, std::size_t capacity) {
  // Not even the length byte arrived.
  if (bytes.size() <= offset) return {};
  // The length byte is capped first by the capacity, then by the bytes after it; e.g. size 20,
  // offset 16, length byte 200, capacity 255 gives 200, then min(200, 20-16-1) = 3 bytes.
  std::size_t length = std::min<std::size_t>(bytes[offset], capacity);
  length = std::min(length, bytes.size() - offset - 1);
  return base::gbkToUtf8(
      std::string_view(reinterpret_cast<const char*>(bytes.data()) + offset + 1, length));
}

// A text block (int32 count, then the bytes), clipped to the bytes that arrived.
std::string textBlock(proto::ByteView bytes, std::size_t countAt) {
  proto::RecordReader in(bytes);
  const std::int32_t count = in.i32(countAt);
  const std::size_t textAt = countAt + 4;
  // A zero or negative count gives empty text, as does a record that ends at the count, so the
  // cast below only ever sees a positive count.
  if (count <= 0 || bytes.size() <= textAt) return {};
  // E.g. count 500 at 217 in a 300-byte record: text starts at 221, and min(500, 79) = 79 bytes
  // are read.
  const std::size_t length = std::min<std::size_t>(static_cast<std::size_t>(count),
                                                   bytes.size() - textAt);
  return base::gbkToUtf8(
      std::string_view(reinterpret_cast<const char*>(bytes.data()) + textAt, length));
}

// Every builder here writes the same three ids at 8, 12 and 16; nothing before offset 8 is written
// here.
void putPrefixIds(proto::RecordWriter& w, const proto::RoomPrefix& prefix) {
  w.putU32(8, prefix.userId).putU32(12, prefix.roomId).putU32(16, prefix.sessionValue);
}

}  // namespace

KickAck readKickAck(proto::ByteView bytes) {
  proto::RecordReader in(bytes);
  return KickAck{in.i32(16), in.u8(20), in.u32(21)};
}

Kicked readKicked(proto::ByteView bytes) {
  proto::RecordReader in(bytes);
  return Kicked{in.i32(8), in.u8(16), in.u32(17)};
}

proto::RoomInfo readRoomInfoChanged(proto::ByteView bytes) {
  constexpr std::size_t kRoomAt = 16;
  // A message of 16 bytes or fewer decodes from an empty view.
  return proto::decode<proto::RoomInfo>(bytes.size() > kRoomAt ? bytes.subspan(kRoomAt)
                                                      : proto::ByteView{});
}

std::string readRestartReason(proto::ByteView bytes) {
  return clippedString(bytes, 16, 255);
}

std::string readSystemNotice(proto::ByteView bytes) {
  return textBlock(bytes, 217);
}

Notice readNotice(proto::ByteView bytes) {
  proto::RecordReader in(bytes);
  // The name field is a length byte at 20 plus 30 bytes (21..50), which is why the text block's
  // count starts at 51.
  return Notice{in.u32(8), clippedString(bytes, 20, 30), textBlock(bytes, 51)};
}

std::uint32_t readForceClearUser(proto::ByteView bytes) {
  return proto::RecordReader(bytes).u32(8);
}

CollectAck readCollectAck(proto::ByteView bytes) {
  proto::RecordReader in(bytes);
  return CollectAck{in.u32(12), in.i32(16)};
}

proto::Bytes buildGetMicStream(const proto::RoomPrefix& prefix, std::uint32_t userId) {
  // 30 bytes end exactly with the port at 28..29, after user 20..23 and address 24..27.
  proto::RecordWriter w(30, proto::cmdRoomGetMicStream);
  putPrefixIds(w, prefix);
  w.putU32(20, userId).putU32(24, prefix.reportedIP).putU16(28, prefix.reportedPort);
  return w.take();
}

proto::Bytes buildMicRequest(const proto::RoomPrefix& prefix, std::uint8_t kind) {
  proto::RecordWriter w(35, proto::cmdRoomMicRequest);
  putPrefixIds(w, prefix);
  w.putU8(26, kind);
  return w.take();
}

proto::Bytes buildCollect(const proto::RoomPrefix& prefix) {
  proto::RecordWriter w(26, proto::cmdRoomCollect);
  putPrefixIds(w, prefix);
  w.putU32(20, prefix.reportedIP).putU16(24, prefix.reportedPort);
  return w.take();
}

}  // namespace session::room_records
