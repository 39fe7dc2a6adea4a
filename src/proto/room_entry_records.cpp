/*
 * Builds and reads the byte form of the room entry messages. Each build function sizes a message
 * with startMessage, adding room for any list or text tail, then writes fields through FieldOut at
 * the offsets of its layout namespace. Each read function first checks the command with isCommand
 * and returns nullopt on a mismatch, then reads fields through FieldIn. Join, keep-alive and leave
 * share the room prefix writer and reader. Announced list counts and text lengths are cut to what
 * the received bytes hold, and text is converted between UTF-8 and GBK at this boundary.
 */
#include "proto/room_entry_records.h"

#include <algorithm>

#include "base/gbk.h"
#include "proto/field_codec.h"

namespace proto {

namespace {

// Writes the five prefix fields into a message that startMessage has already sized.
void writePrefix(FieldOut& w, const RoomPrefix& p) {
  namespace L = room_prefix_layout;
  w.u32(L::kUserId, p.userId);
  w.u32(L::kRoomId, p.roomId);
  w.u32(L::kSessionValue, p.sessionValue);
  w.u32(L::kReportedIP, p.reportedIP);
  w.u16(L::kReportedPort, p.reportedPort);
}

// How many entries of `entrySize` bytes from `start` the message both announces and holds.
std::size_t entriesToRead(ByteView bytes, std::int64_t announced, std::size_t start,
                          std::size_t entrySize) {
  // A zero or negative announced count yields no entries, and so does a message that ends at or
  // before `start`.
  if (announced <= 0 || bytes.size() <= start) return 0;
  // Only whole entries count. For example, a 1000-byte message with entries from 32 in 161-byte
  // steps fits (1000 - 32) / 161 = 6 entries, so an announced 64 reads 6.
  std::size_t fit = (bytes.size() - start) / entrySize;
  return std::min<std::size_t>(static_cast<std::size_t>(announced), fit);
}

std::string readCountedText(ByteView bytes, std::size_t lengthAt, std::size_t textAt) {
  // The announced length is clipped to the bytes past `textAt`. For example, 500 announced in a
  // 100-byte message with text at 30 reads 70 bytes. The bytes are then converted from GBK to
  // UTF-8.
  std::size_t length = FieldIn(bytes).u32(u32At(lengthAt));
  std::size_t avail = bytes.size() > textAt ? bytes.size() - textAt : 0;
  length = std::min(length, avail);
  return base::gbkToUtf8(
      std::string_view(reinterpret_cast<const char*>(bytes.data()) + textAt, length));
}

}  // namespace

// Reads the prefix without checking the command, so any room message's first 26 bytes can be read
// this way.
RoomPrefix readRoomPrefix(ByteView bytes) {
  namespace L = room_prefix_layout;
  FieldIn in(bytes);
  return RoomPrefix{in.u32(L::kUserId), in.u32(L::kRoomId), in.u32(L::kSessionValue),
                    in.u32(L::kReportedIP), in.u16(L::kReportedPort)};
}

Bytes buildRoomJoin(const RoomJoin& m) {
  namespace L = room_join_layout;
  Bytes out = startMessage(cmdRoomJoin, L::kSize);
  FieldOut w(out);
  // The reported IP and port are passed as zero, which keeps +20..+25 of the join message zero.
  writePrefix(w, RoomPrefix{m.userId, m.roomId, m.sessionValue, 0, 0});
  w.i32(L::kClientId, m.clientId);
  w.text(L::kAdapter, m.adapter);
  return out;
}

std::optional<RoomJoin> readRoomJoin(ByteView bytes) {
  namespace L = room_join_layout;
  if (!isCommand(bytes, cmdRoomJoin)) return std::nullopt;
  RoomPrefix p = readRoomPrefix(bytes);
  FieldIn in(bytes);
  return RoomJoin{p.userId, p.roomId, p.sessionValue, in.i32(L::kClientId),
                  in.text(L::kAdapter)};
}

Bytes buildRoomKeepAlive(const RoomPrefix& m) {
  Bytes out = startMessage(cmdRoomKeepAlive, kRoomKeepAliveSize);
  FieldOut w(out);
  writePrefix(w, m);
  return out;
}

std::optional<RoomPrefix> readRoomKeepAlive(ByteView bytes) {
  if (!isCommand(bytes, cmdRoomKeepAlive)) return std::nullopt;
  return readRoomPrefix(bytes);
}

Bytes buildRoomLeave(const RoomPrefix& m) {
  Bytes out = startMessage(cmdRoomLeave, kRoomLeaveSize);
  FieldOut w(out);
  writePrefix(w, m);
  return out;
}

std::optional<RoomPrefix> readRoomLeave(ByteView bytes) {
  if (!isCommand(bytes, cmdRoomLeave)) return std::nullopt;
  return readRoomPrefix(bytes);
}

Bytes buildRoomKeepAliveAck(const RoomKeepAliveAck& m) {
  namespace L = room_keep_alive_ack_layout;
  Bytes out = startMessage(cmdRoomKeepAliveAck, L::kSize);
  FieldOut w(out);
  w.u32(L::kUserId, m.userId);
  w.u32(L::kRoomId, m.roomId);
  w.u32(L::kReportedIP, m.reportedIP);
  w.u16(L::kReportedPort, m.reportedPort);
  return out;
}

std::optional<RoomKeepAliveAck> readRoomKeepAliveAck(ByteView bytes) {
  namespace L = room_keep_alive_ack_layout;
  if (!isCommand(bytes, cmdRoomKeepAliveAck)) return std::nullopt;
  FieldIn in(bytes);
  return RoomKeepAliveAck{in.u32(L::kUserId), in.u32(L::kRoomId), in.u32(L::kReportedIP),
                          in.u16(L::kReportedPort)};
}

Bytes buildRoomJoinAck(const RoomJoinAck& m) {
  namespace L = room_join_ack_layout;
  // The message holds the fixed part plus one gift_show_layout::kSize block per record, written in
  // order from kGiftShows.
  Bytes out = startMessage(cmdRoomJoinAck, L::kSize + gift_show_layout::kSize * m.giftShows.size());
  FieldOut w(out);
  w.u32(L::kUserId, m.userId);
  w.u32(L::kRoomId, m.roomId);
  w.u32(L::kReportedIP, m.reportedIP);
  w.u16(L::kReportedPort, m.reportedPort);
  // The count is written unsigned but read back with i32. A count with its top bit set therefore
  // reads as negative, and entriesToRead then yields none.
  w.u32(L::kGiftShowCount, static_cast<std::uint32_t>(m.giftShows.size()));
  for (std::size_t i = 0; i < m.giftShows.size(); ++i) {
    w.copy(bytesAt(L::kGiftShows + gift_show_layout::kSize * i, gift_show_layout::kSize),
           m.giftShows[i]);
  }
  return out;
}

std::optional<RoomJoinAck> readRoomJoinAck(ByteView bytes) {
  namespace L = room_join_ack_layout;
  if (!isCommand(bytes, cmdRoomJoinAck)) return std::nullopt;
  FieldIn in(bytes);
  RoomJoinAck m{in.u32(L::kUserId), in.u32(L::kRoomId), in.u32(L::kReportedIP),
                in.u16(L::kReportedPort), {}};
  std::size_t n = entriesToRead(bytes, in.i32(L::kGiftShowCount), L::kGiftShows,
                                gift_show_layout::kSize);
  // The vector is resized to the readable count before each record is copied into its slot.
  m.giftShows.resize(n);
  for (std::size_t i = 0; i < n; ++i) {
    in.copy(bytesAt(L::kGiftShows + gift_show_layout::kSize * i, gift_show_layout::kSize),
            m.giftShows[i]);
  }
  return m;
}

Bytes buildRoomUserList(const RoomUserList& m) {
  namespace L = room_user_list_layout;
  constexpr std::size_t kEntry = room_user_layout::kListEntrySize;
  // Entries are spaced kListEntrySize apart, but each user is encoded into a window of only
  // room_user_layout::kSize. The byte after each user is left as startMessage made it.
  Bytes out = startMessage(cmdRoomUserList, L::kSize + kEntry * m.users.size());
  FieldOut w(out);
  w.u32(L::kRoomId, m.roomId);
  w.u32(L::kCount, static_cast<std::uint32_t>(m.users.size()));
  w.f64(L::kServerClock, m.serverClock);
  for (std::size_t i = 0; i < m.users.size(); ++i) {
    encodeRoomUser(m.users[i], w.sub(bytesAt(L::kEntries + kEntry * i, room_user_layout::kSize)));
  }
  return out;
}

std::optional<RoomUserList> readRoomUserList(ByteView bytes) {
  namespace L = room_user_list_layout;
  constexpr std::size_t kEntry = room_user_layout::kListEntrySize;
  if (!isCommand(bytes, cmdRoomUserList)) return std::nullopt;
  FieldIn in(bytes);
  RoomUserList m{in.u32(L::kRoomId), in.f64(L::kServerClock), {}};
  // The received length limits how many entries are decoded, whatever count the message announces.
  std::size_t n = entriesToRead(bytes, in.i32(L::kCount), L::kEntries, kEntry);
  for (std::size_t i = 0; i < n; ++i) {
    m.users.push_back(decodeRoomUser(in.sub(bytesAt(L::kEntries + kEntry * i, kEntry))));
  }
  return m;
}

Bytes buildRoomUserEntered(const RoomUserEntered& m) {
  namespace L = room_user_entered_layout;
  Bytes out = startMessage(cmdRoomUserEntered, L::kSize);
  FieldOut w(out);
  w.u32(L::kUserId, m.user.userId);
  w.u32(L::kRoomId, m.roomId);
  // The user's id goes both at kUserId and inside the encoded user record.
  encodeRoomUser(m.user, w.sub(L::kUser));
  return out;
}

std::optional<RoomUserEntered> readRoomUserEntered(ByteView bytes) {
  namespace L = room_user_entered_layout;
  if (!isCommand(bytes, cmdRoomUserEntered)) return std::nullopt;
  FieldIn in(bytes);
  RoomUserEntered m{in.u32(L::kRoomId), decodeRoomUser(in.sub(L::kUser))};
  // The id read from kUserId replaces whatever id the embedded record decoded.
  m.user.userId = in.u32(L::kUserId);
  return m;
}

Bytes buildRoomUserLeft(const RoomUserLeft& m) {
  namespace L = room_user_left_layout;
  Bytes out = startMessage(cmdRoomUserLeft, L::kSize);
  FieldOut w(out);
  w.u32(L::kUserId, m.userId);
  w.u32(L::kRoomId, m.roomId);
  return out;
}

std::optional<RoomUserLeft> readRoomUserLeft(ByteView bytes) {
  namespace L = room_user_left_layout;
  if (!isCommand(bytes, cmdRoomUserLeft)) return std::nullopt;
  FieldIn in(bytes);
  return RoomUserLeft{in.u32(L::kUserId), in.u32(L::kRoomId)};
}

Bytes buildRoomMediaServers(const RoomMediaServers& m) {
  namespace L = room_media_servers_layout;
  // The text is converted to GBK first, so the length field and the message size both count GBK
  // bytes.
  std::string text = base::utf8ToGbk(m.servers);
  Bytes out = startMessage(cmdRoomMediaServers, L::kSize + text.size());
  FieldOut w(out);
  w.u32(L::kRoomId, m.roomId);
  w.u32(L::kLength, static_cast<std::uint32_t>(text.size()));
  // The raw GBK bytes are copied straight into the buffer, which the size passed to startMessage
  // already covers.
  std::copy(text.begin(), text.end(), out.begin() + L::kText);
  return out;
}

std::optional<RoomMediaServers> readRoomMediaServers(ByteView bytes) {
  namespace L = room_media_servers_layout;
  if (!isCommand(bytes, cmdRoomMediaServers)) return std::nullopt;
  // The offset of the length field is passed on, and readCountedText clips the text to the
  // received bytes.
  return RoomMediaServers{FieldIn(bytes).u32(L::kRoomId),
                          readCountedText(bytes, L::kLength.offset, L::kText)};
}

}  // namespace proto
