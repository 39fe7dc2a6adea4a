#pragma once
// The few room records the session reads or sends that the shared record headers do not
// declare yet (put-out answers and broadcasts, room notices, the room record's change,
// favourites, mic stream and mic release requests). Each reader takes only the bytes that
// arrived: missing bytes read as zero, a text count is clipped to what arrived. They move to
// the room record headers with the rest of the catalogue.

#include <cstdint>
#include <optional>
#include <string>

#include "proto/room_entry_records.h"
#include "proto/room_types.h"

namespace session::room_records {

// 19004 cmdRoomKickAck: +16 result, +20 reason, +21 user.
struct KickAck {
  std::int32_t result = 0;
  std::uint8_t reason = 0;
  std::uint32_t userId = 0;
};
KickAck readKickAck(proto::ByteView bytes);

// 9005 cmdRoomKicked: +8 operator (-3 room closed, -4 the system), +16 kind, +17 user.
struct Kicked {
  std::int32_t operatorId = 0;
  std::uint8_t kind = 0;
  std::uint32_t userId = 0;
};
Kicked readKicked(proto::ByteView bytes);

// 8013 cmdRoomInfoChanged: the room record at +16.
proto::RoomInfo readRoomInfoChanged(proto::ByteView bytes);
// 8005 cmdRoomRestartNotice: String reason at +16.
std::string readRestartReason(proto::ByteView bytes);
// 8001 cmdRoomSystemNotice: text block at +217.
std::string readSystemNotice(proto::ByteView bytes);
// 8888 cmdRoomNotice: poster id +8, String[30] poster name +20, text block +51.
struct Notice {
  std::uint32_t posterId = 0;
  std::string posterName;
  std::string text;
};
Notice readNotice(proto::ByteView bytes);
// 81052 cmdRoomForceClearDone: user id at +8.
std::uint32_t readForceClearUser(proto::ByteView bytes);
// 19020 cmdRoomCollectAck: +12 room id, +16 result (0 = done).
struct CollectAck {
  std::uint32_t roomId = 0;
  std::int32_t result = 0;
};
CollectAck readCollectAck(proto::ByteView bytes);

// 20120 cmdRoomGetMicStream, 30 bytes: prefix ids, +20 user, +24/+28 reported address.
proto::Bytes buildGetMicStream(const proto::RoomPrefix& prefix, std::uint32_t userId);
// 40101 cmdRoomMicRequest, 35 bytes: +26 wanted kind (0 = leave the mic).
proto::Bytes buildMicRequest(const proto::RoomPrefix& prefix, std::uint8_t kind);
// 19019 cmdRoomCollect, 26 bytes: the prefix.
proto::Bytes buildCollect(const proto::RoomPrefix& prefix);

}  // namespace session::room_records
