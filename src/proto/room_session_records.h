#pragma once
// Room messages of the session and the room itself, beyond joining and leaving
// (room_entry_records.h): the mic stream query, keeping a room as favourite, the room record
// changing, restart and system notices, the notice board, clearing the screens. Offsets count
// from the message's start; each wire() is the record's layout table.

#include <cstdint>
#include <string>

#include "proto/codec.h"
#include "proto/commands.h"
#include "proto/room_entry_records.h"
#include "proto/room_types.h"

namespace proto {

// 20120 cmdRoomGetMicStream, 30 bytes: header; +20 user; +24 reported address and port.
struct RoomGetMicStream {
  RoomHeader header;
  std::uint32_t user = 0;
  std::uint32_t reportedIP = 0;  // network byte order
  std::uint16_t reportedPort = 0;
  bool operator==(const RoomGetMicStream&) const = default;
  static constexpr auto wire() {
    using R = RoomGetMicStream;
    return message<R>(cmdRoomGetMicStream, 30, bind(kRoomHeaderAt, &R::header),
                      bind(u32At(20), &R::user), bind(u32At(24), &R::reportedIP),
                      bind(u16At(28), &R::reportedPort));
  }
};

// 19019 cmdRoomCollect, 26 bytes: the prefix (its room is the one kept as favourite).
using RoomCollect = RoomPrefixOnly<cmdRoomCollect, 26>;

// 8013 cmdRoomInfoChanged: +16 the room record.
struct RoomInfoChanged {
  std::uint32_t userId = 0;
  std::uint32_t roomId = 0;
  RoomInfo room;
  bool operator==(const RoomInfoChanged&) const = default;
  static constexpr auto wire() {
    using R = RoomInfoChanged;
    return message<R>(cmdRoomInfoChanged, 16 + recordSize<RoomInfo>(), bind(u32At(8), &R::userId),
                      bind(u32At(12), &R::roomId),
                      bind(bytesAt(16, recordSize<RoomInfo>()), &R::room));
  }
};

// 8005 cmdRoomRestartNotice: +16 the reason (a String[100]; its capacity is ours).
struct RoomRestartNotice {
  std::uint32_t roomId = 0;
  std::string reason;
  bool operator==(const RoomRestartNotice&) const = default;
  static constexpr auto wire() {
    using R = RoomRestartNotice;
    return message<R>(cmdRoomRestartNotice, 117, bind(u32At(12), &R::roomId),
                      bind(strAt(16, 100), &R::reason));
  }
};

// 8001 cmdRoomSystemNotice: +217 byte count; +221 the text.
struct RoomSystemNotice {
  std::uint32_t roomId = 0;
  std::string text;
  bool operator==(const RoomSystemNotice&) const = default;
  static constexpr auto wire() {
    using R = RoomSystemNotice;
    return message<R>(cmdRoomSystemNotice, 221, bind(u32At(12), &R::roomId),
                      textTail(u32At(217), &R::text));
  }
};

// 8888 cmdRoomNotice: +8 poster; +20 String[30] poster name; +51 byte count; +55 the text.
struct RoomNotice {
  std::uint32_t poster = 0;
  std::uint32_t roomId = 0;
  std::string posterName;
  std::string text;
  bool operator==(const RoomNotice&) const = default;
  static constexpr auto wire() {
    using R = RoomNotice;
    return message<R>(cmdRoomNotice, 55, bind(u32At(8), &R::poster), bind(u32At(12), &R::roomId),
                      bind(strAt(20, 30), &R::posterName), textTail(u32At(51), &R::text));
  }
};

// 8015 cmdRoomClearScreen: nothing the client reads; the server fills the room id.
struct RoomClearScreen {
  std::uint32_t roomId = 0;
  bool operator==(const RoomClearScreen&) const = default;
  static constexpr auto wire() {
    return message<RoomClearScreen>(cmdRoomClearScreen, 16,
                                    bind(u32At(12), &RoomClearScreen::roomId));
  }
};

// 81052 cmdRoomForceClearDone: +8 the user whose screens are cleared.
struct RoomForceClearDone {
  std::uint32_t user = 0;
  std::uint32_t roomId = 0;
  bool operator==(const RoomForceClearDone&) const = default;
  static constexpr auto wire() {
    using R = RoomForceClearDone;
    return message<R>(cmdRoomForceClearDone, 16, bind(u32At(8), &R::user),
                      bind(u32At(12), &R::roomId));
  }
};

// 19020 cmdRoomCollectAck: +12 room; +16 result (0 = done).
struct RoomCollectAck {
  std::uint32_t userId = 0;
  std::uint32_t roomId = 0;
  std::int32_t result = 0;
  bool operator==(const RoomCollectAck&) const = default;
  static constexpr auto wire() {
    using R = RoomCollectAck;
    return message<R>(cmdRoomCollectAck, 20, bind(u32At(8), &R::userId),
                      bind(u32At(12), &R::roomId), bind(u32At(16), &R::result));
  }
};

}  // namespace proto
