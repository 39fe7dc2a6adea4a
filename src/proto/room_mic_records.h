#pragma once
// Room messages of microphones, private mics, viewing, friends and recording, both
// directions. A Both row's record serves either way: the client fills it with the user it
// asks about, the server with the user it tells of. Offsets count from the message's start;
// each wire() is the record's layout table.

#include <cstdint>
#include <string>
#include <vector>

#include "proto/codec.h"
#include "proto/commands.h"
#include "proto/room_entry_records.h"
#include "proto/room_types.h"

namespace proto {

// The capacity we give the stream names the mic answers end with.
inline constexpr std::size_t kStreamNameCapacity = 100;

// 40101 cmdRoomMicRequest, 35 bytes: header; +20 … +25 zero; +26 wanted mic kind (0 = leave
// the mic); +27 gift id; +31 gift count (gift and count only for kind 5).
struct RoomMicRequest {
  RoomHeader header;
  std::uint8_t micKind = 0;
  std::uint32_t giftId = 0;
  std::uint32_t giftCount = 0;
  bool operator==(const RoomMicRequest&) const = default;
  static constexpr auto wire() {
    using R = RoomMicRequest;
    return message<R>(cmdRoomMicRequest, 35, bind(kRoomHeaderAt, &R::header),
                      bind(u8At(26), &R::micKind), bind(u32At(27), &R::giftId),
                      bind(u32At(31), &R::giftCount));
  }
};

// 30031 cmdRoomHoldMic, 38 bytes: prefix; +26 … +32 zero; +33 user; +37 0 put on, 1 take off.
struct RoomHoldMic {
  RoomPrefix prefix;
  std::uint32_t user = 0;
  bool takeOff = false;
  bool operator==(const RoomHoldMic&) const = default;
  static constexpr auto wire() {
    using R = RoomHoldMic;
    return message<R>(cmdRoomHoldMic, 38, bind(kRoomPrefixAt, &R::prefix),
                      bind(u32At(33), &R::user), bind(u8At(37), &R::takeOff));
  }
};

// 30033 cmdRoomAddMicTime, 31 bytes: prefix; +26 user on a public mic; +30 zero.
struct RoomAddMicTime {
  RoomPrefix prefix;
  std::uint32_t user = 0;
  bool operator==(const RoomAddMicTime&) const = default;
  static constexpr auto wire() {
    using R = RoomAddMicTime;
    return message<R>(cmdRoomAddMicTime, 31, bind(kRoomPrefixAt, &R::prefix),
                      bind(u32At(26), &R::user));
  }
};

// The directions a queue entry moves (TMoveDirec).
enum class MoveDirection : std::uint8_t { FirstUp = 0, MoveUp = 1, MoveDown = 2, LastDown = 3 };

// 30035 cmdRoomMoveQueue, 40 bytes: prefix; +26 … +30 zero; +31 user; +35 row (0-based);
// +39 direction.
struct RoomMoveQueue {
  RoomPrefix prefix;
  std::uint32_t user = 0;
  std::uint32_t row = 0;
  MoveDirection direction = MoveDirection::FirstUp;
  bool operator==(const RoomMoveQueue&) const = default;
  static constexpr auto wire() {
    using R = RoomMoveQueue;
    return message<R>(cmdRoomMoveQueue, 40, bind(kRoomPrefixAt, &R::prefix),
                      bind(u32At(31), &R::user), bind(u32At(35), &R::row),
                      bind(u8At(39), &R::direction));
  }
};

// 21105 cmdRoomBuyPaidMic, 43 bytes: header; +20 owner of the paid mic; +24 gift id;
// +28 gift count; +32 reported address; +36 reported port; +38 … +42 zero.
struct RoomBuyPaidMic {
  RoomHeader header;
  std::uint32_t owner = 0;
  std::int32_t giftId = 0;
  std::int32_t giftCount = 0;
  std::uint32_t reportedIP = 0;
  std::uint16_t reportedPort = 0;
  bool operator==(const RoomBuyPaidMic&) const = default;
  static constexpr auto wire() {
    using R = RoomBuyPaidMic;
    return message<R>(cmdRoomBuyPaidMic, 43, bind(kRoomHeaderAt, &R::header),
                      bind(u32At(20), &R::owner), bind(u32At(24), &R::giftId),
                      bind(u32At(28), &R::giftCount), bind(u32At(32), &R::reportedIP),
                      bind(u16At(36), &R::reportedPort));
  }
};

// 20105 cmdRoomRemoveFriend, 30 bytes: prefix; +26 user.
using RoomRemoveFriend = RoomUserRequest<cmdRoomRemoveFriend>;

// 20091 cmdRoomConnectMic, 33 bytes, both ways: prefix; +26 the private mic's owner (sent)
// or the requester (received); +32 whether the owner must confirm (received; 0 when sent).
struct RoomConnectMic {
  RoomPrefix prefix;
  std::uint32_t user = 0;
  bool needsConfirmation = false;
  bool operator==(const RoomConnectMic&) const = default;
  static constexpr auto wire() {
    using R = RoomConnectMic;
    return message<R>(cmdRoomConnectMic, 33, bind(kRoomPrefixAt, &R::prefix),
                      bind(u32At(26), &R::user), bind(u8At(32), &R::needsConfirmation));
  }
};

// 20092 cmdRoomConnectMicAnswer, 25 bytes, both ways: header; +20 the requester (sent) or
// the mic's owner (received); +24 granted.
struct RoomConnectMicAnswer {
  RoomHeader header;
  std::uint32_t user = 0;
  bool granted = false;
  bool operator==(const RoomConnectMicAnswer&) const = default;
  static constexpr auto wire() {
    using R = RoomConnectMicAnswer;
    return message<R>(cmdRoomConnectMicAnswer, 25, bind(kRoomHeaderAt, &R::header),
                      bind(u32At(20), &R::user), bind(u8At(24), &R::granted));
  }
};

// 21098 cmdRoomStopWatch, 61 bytes, both ways: header; +20 … +56 zero; +57 the watched
// mic's owner (sent) or the viewer (received).
struct RoomStopWatch {
  RoomHeader header;
  std::uint32_t user = 0;
  bool operator==(const RoomStopWatch&) const = default;
  static constexpr auto wire() {
    using R = RoomStopWatch;
    return message<R>(cmdRoomStopWatch, 61, bind(kRoomHeaderAt, &R::header),
                      bind(u32At(57), &R::user));
  }
};

// 21099 cmdRoomForbidWatch, 30 bytes, both ways: header; +20 … +25 zero; +26 the viewer
// (sent) or the mic's owner (received).
struct RoomForbidWatch {
  RoomHeader header;
  std::uint32_t user = 0;
  bool operator==(const RoomForbidWatch&) const = default;
  static constexpr auto wire() {
    using R = RoomForbidWatch;
    return message<R>(cmdRoomForbidWatch, 30, bind(kRoomHeaderAt, &R::header),
                      bind(u32At(26), &R::user));
  }
};

// 20101 cmdRoomFriendRequest, 31 bytes, both ways: prefix; +26 the user asked (sent) or the
// requester (received); +30 show the dialog (received; 0 when sent).
struct RoomFriendRequest {
  RoomPrefix prefix;
  std::uint32_t user = 0;
  bool showDialog = false;
  bool operator==(const RoomFriendRequest&) const = default;
  static constexpr auto wire() {
    using R = RoomFriendRequest;
    return message<R>(cmdRoomFriendRequest, 31, bind(kRoomPrefixAt, &R::prefix),
                      bind(u32At(26), &R::user), bind(u8At(30), &R::showDialog));
  }
};

// 20102 cmdRoomFriendAnswer, 29 bytes, both ways: header; +20 … +23 zero; +24 the requester
// (sent) or the answering user (received); +28 accepted.
struct RoomFriendAnswer {
  RoomHeader header;
  std::uint32_t user = 0;
  bool accepted = false;
  bool operator==(const RoomFriendAnswer&) const = default;
  static constexpr auto wire() {
    using R = RoomFriendAnswer;
    return message<R>(cmdRoomFriendAnswer, 29, bind(kRoomHeaderAt, &R::header),
                      bind(u32At(24), &R::user), bind(u8At(28), &R::accepted));
  }
};

// 81014 cmdRoomRecordRequest, 92 bytes, both ways: prefix (received: +8 the user to record,
// the own id); +57 the user to record (sent) or the requester (received).
struct RoomRecordRequest {
  RoomPrefix prefix;
  std::uint32_t user = 0;
  bool operator==(const RoomRecordRequest&) const = default;
  static constexpr auto wire() {
    using R = RoomRecordRequest;
    return message<R>(cmdRoomRecordRequest, 92, bind(kRoomPrefixAt, &R::prefix),
                      bind(u32At(57), &R::user));
  }
};

// 81015 cmdRoomRecordAnswer, 26 bytes, both ways: +8 own id (received: the requester);
// +12 room; +16 … +19 zero; +20 the recorded user's mic kind; +21 the requester (sent) or
// the recorded user (received); +25 recording allowed.
struct RoomRecordAnswer {
  std::uint32_t userId = 0;
  std::uint32_t roomId = 0;
  std::uint8_t micKind = 0;
  std::uint32_t user = 0;
  bool allowed = false;
  bool operator==(const RoomRecordAnswer&) const = default;
  static constexpr auto wire() {
    using R = RoomRecordAnswer;
    return message<R>(cmdRoomRecordAnswer, 26, bind(u32At(8), &R::userId),
                      bind(u32At(12), &R::roomId), bind(u8At(20), &R::micKind),
                      bind(u32At(21), &R::user), bind(u8At(25), &R::allowed));
  }
};

// 40102 cmdRoomMicAck: +8 user; +22 operator; +26 result; +30 new mic kind; +31 public mic
// index; +45 mic time; +49 stream name.
struct RoomMicAck {
  std::uint32_t user = 0;
  std::uint32_t roomId = 0;
  std::uint32_t operatorId = 0;
  std::int32_t result = 0;
  std::uint8_t micKind = 0;
  std::uint8_t micIndex = 0;
  std::uint32_t micTimeMs = 0;
  std::string stream;
  bool operator==(const RoomMicAck&) const = default;
  static constexpr auto wire() {
    using R = RoomMicAck;
    return message<R>(cmdRoomMicAck, 49 + 1 + kStreamNameCapacity, bind(u32At(8), &R::user),
                      bind(u32At(12), &R::roomId), bind(u32At(22), &R::operatorId),
                      bind(u32At(26), &R::result), bind(u8At(30), &R::micKind),
                      bind(u8At(31), &R::micIndex), bind(u32At(45), &R::micTimeMs),
                      bind(strAt(49, kStreamNameCapacity), &R::stream));
  }
};

// 8101 cmdRoomMicChanged: +16 user; +20 new kind; +21 public mic index; +35 mic time;
// +39 stream name.
struct RoomMicChanged {
  std::uint32_t userId = 0;
  std::uint32_t roomId = 0;
  std::uint32_t user = 0;
  std::uint8_t micKind = 0;
  std::uint8_t micIndex = 0;
  std::uint32_t micTimeMs = 0;
  std::string stream;
  bool operator==(const RoomMicChanged&) const = default;
  static constexpr auto wire() {
    using R = RoomMicChanged;
    return message<R>(cmdRoomMicChanged, 39 + 1 + kStreamNameCapacity,
                      bind(u32At(8), &R::userId), bind(u32At(12), &R::roomId),
                      bind(u32At(16), &R::user), bind(u8At(20), &R::micKind),
                      bind(u8At(21), &R::micIndex), bind(u32At(35), &R::micTimeMs),
                      bind(strAt(39, kStreamNameCapacity), &R::stream));
  }
};

// 8000 cmdRoomMicStates: +16 n; +20 n mic entries.
struct RoomMicStates {
  std::uint32_t userId = 0;
  std::uint32_t roomId = 0;
  std::vector<MicEntry> mics;
  bool operator==(const RoomMicStates&) const = default;
  static constexpr auto wire() {
    using R = RoomMicStates;
    return message<R>(cmdRoomMicStates, 20, bind(u32At(8), &R::userId),
                      bind(u32At(12), &R::roomId),
                      listTail(u32At(16), recordSize<MicEntry>(), &R::mics));
  }
};

// 8011 cmdRoomMicQueue and 18011 cmdRoomMicQueueAlt: +16 n; +20 n user ids in queue order.
template <std::uint32_t Command>
struct RoomMicQueueRecord {
  std::uint32_t userId = 0;
  std::uint32_t roomId = 0;
  std::vector<std::uint32_t> queue;
  bool operator==(const RoomMicQueueRecord&) const = default;
  static constexpr auto wire() {
    using R = RoomMicQueueRecord;
    return message<R>(Command, 20, bind(u32At(8), &R::userId), bind(u32At(12), &R::roomId),
                      listTail(u32At(16), 4, &R::queue));
  }
};
using RoomMicQueue = RoomMicQueueRecord<cmdRoomMicQueue>;
using RoomMicQueueAlt = RoomMicQueueRecord<cmdRoomMicQueueAlt>;

// 20122 cmdRoomPublicMicStream: +16 a mic entry.
struct RoomPublicMicStream {
  std::uint32_t userId = 0;
  std::uint32_t roomId = 0;
  MicEntry mic;
  bool operator==(const RoomPublicMicStream&) const = default;
  static constexpr auto wire() {
    using R = RoomPublicMicStream;
    return message<R>(cmdRoomPublicMicStream, 16 + recordSize<MicEntry>(),
                      bind(u32At(8), &R::userId), bind(u32At(12), &R::roomId),
                      bind(bytesAt(16, recordSize<MicEntry>()), &R::mic));
  }
};

// 9015 cmdRoomMicPanelSwitch: +16 open; +17 public mic index.
struct RoomMicPanelSwitch {
  std::uint32_t userId = 0;
  std::uint32_t roomId = 0;
  bool open = false;
  std::int16_t micIndex = 0;
  bool operator==(const RoomMicPanelSwitch&) const = default;
  static constexpr auto wire() {
    using R = RoomMicPanelSwitch;
    return message<R>(cmdRoomMicPanelSwitch, 19, bind(u32At(8), &R::userId),
                      bind(u32At(12), &R::roomId), bind(u8At(16), &R::open),
                      bind(u16At(17), &R::micIndex));
  }
};

// 8032 cmdRoomPrivateMicDropped: +8 operator; +16 user; +20 result.
struct RoomPrivateMicDropped {
  std::uint32_t operatorId = 0;
  std::uint32_t roomId = 0;
  std::uint32_t user = 0;
  std::int32_t result = 0;
  bool operator==(const RoomPrivateMicDropped&) const = default;
  static constexpr auto wire() {
    using R = RoomPrivateMicDropped;
    return message<R>(cmdRoomPrivateMicDropped, 24, bind(u32At(8), &R::operatorId),
                      bind(u32At(12), &R::roomId), bind(u32At(16), &R::user),
                      bind(u32At(20), &R::result));
  }
};

// 8034 cmdRoomMicTimeAdded: +8 user A; +16 String[30] A's name; +47 user B; +51 B's name.
struct RoomMicTimeAdded {
  std::uint32_t userA = 0;
  std::uint32_t roomId = 0;
  std::string nameA;
  std::uint32_t userB = 0;
  std::string nameB;
  bool operator==(const RoomMicTimeAdded&) const = default;
  static constexpr auto wire() {
    using R = RoomMicTimeAdded;
    return message<R>(cmdRoomMicTimeAdded, 82, bind(u32At(8), &R::userA),
                      bind(u32At(12), &R::roomId), bind(strAt(16, 30), &R::nameA),
                      bind(u32At(47), &R::userB), bind(strAt(51, 30), &R::nameB));
  }
};

// 8035 cmdRoomQueueMoved: +8 operator; +23 user; +27 direction.
struct RoomQueueMoved {
  std::uint32_t operatorId = 0;
  std::uint32_t roomId = 0;
  std::uint32_t user = 0;
  MoveDirection direction = MoveDirection::FirstUp;
  bool operator==(const RoomQueueMoved&) const = default;
  static constexpr auto wire() {
    using R = RoomQueueMoved;
    return message<R>(cmdRoomQueueMoved, 28, bind(u32At(8), &R::operatorId),
                      bind(u32At(12), &R::roomId), bind(u32At(23), &R::user),
                      bind(u8At(27), &R::direction));
  }
};

// 30032 cmdRoomHoldMicAck: +16 result; +20 user; +24 String[30] name; +55 taken off.
struct RoomHoldMicAck {
  std::uint32_t userId = 0;
  std::uint32_t roomId = 0;
  std::int32_t result = 0;
  std::uint32_t user = 0;
  std::string name;
  bool takenOff = false;
  bool operator==(const RoomHoldMicAck&) const = default;
  static constexpr auto wire() {
    using R = RoomHoldMicAck;
    return message<R>(cmdRoomHoldMicAck, 56, bind(u32At(8), &R::userId),
                      bind(u32At(12), &R::roomId), bind(u32At(16), &R::result),
                      bind(u32At(20), &R::user), bind(strAt(24, 30), &R::name),
                      bind(u8At(55), &R::takenOff));
  }
};

// 30034 cmdRoomAddMicTimeAck: +30 result.
struct RoomAddMicTimeAck {
  std::uint32_t userId = 0;
  std::uint32_t roomId = 0;
  std::uint8_t result = 0;
  bool operator==(const RoomAddMicTimeAck&) const = default;
  static constexpr auto wire() {
    using R = RoomAddMicTimeAck;
    return message<R>(cmdRoomAddMicTimeAck, 31, bind(u32At(8), &R::userId),
                      bind(u32At(12), &R::roomId), bind(u8At(30), &R::result));
  }
};

// 30036 cmdRoomMoveQueueAck: +26 result.
struct RoomMoveQueueAck {
  std::uint32_t userId = 0;
  std::uint32_t roomId = 0;
  std::uint8_t result = 0;
  bool operator==(const RoomMoveQueueAck&) const = default;
  static constexpr auto wire() {
    using R = RoomMoveQueueAck;
    return message<R>(cmdRoomMoveQueueAck, 27, bind(u32At(8), &R::userId),
                      bind(u32At(12), &R::roomId), bind(u8At(26), &R::result));
  }
};

// 8098 cmdRoomVideoClosed: +8 user; +16 String[30] name.
struct RoomVideoClosed {
  std::uint32_t user = 0;
  std::uint32_t roomId = 0;
  std::string name;
  bool operator==(const RoomVideoClosed&) const = default;
  static constexpr auto wire() {
    using R = RoomVideoClosed;
    return message<R>(cmdRoomVideoClosed, 47, bind(u32At(8), &R::user),
                      bind(u32At(12), &R::roomId), bind(strAt(16, 30), &R::name));
  }
};

// 20090 cmdRoomConnectMicFailed and 20103 cmdRoomFriendFailed: +51 user; +55 result.
template <std::uint32_t Command>
struct RoomUserFailedRecord {
  std::uint32_t userId = 0;
  std::uint32_t roomId = 0;
  std::uint32_t user = 0;
  std::int32_t result = 0;
  bool operator==(const RoomUserFailedRecord&) const = default;
  static constexpr auto wire() {
    using R = RoomUserFailedRecord;
    return message<R>(Command, 59, bind(u32At(8), &R::userId), bind(u32At(12), &R::roomId),
                      bind(u32At(51), &R::user), bind(u32At(55), &R::result));
  }
};
using RoomConnectMicFailed = RoomUserFailedRecord<cmdRoomConnectMicFailed>;
using RoomFriendFailed = RoomUserFailedRecord<cmdRoomFriendFailed>;

// 20097 cmdRoomConnectMicGranted: +8 asker (own id); +20 mic owner; +29 mic kind;
// +42 stream name.
struct RoomConnectMicGranted {
  std::uint32_t asker = 0;
  std::uint32_t roomId = 0;
  std::uint32_t owner = 0;
  std::uint8_t micKind = 0;
  std::string stream;
  bool operator==(const RoomConnectMicGranted&) const = default;
  static constexpr auto wire() {
    using R = RoomConnectMicGranted;
    return message<R>(cmdRoomConnectMicGranted, 42 + 1 + kStreamNameCapacity,
                      bind(u32At(8), &R::asker), bind(u32At(12), &R::roomId),
                      bind(u32At(20), &R::owner), bind(u8At(29), &R::micKind),
                      bind(strAt(42, kStreamNameCapacity), &R::stream));
  }
};

// 20104 cmdRoomFriendResult: +8 asker (own id); +20 accepted; +21 user.
struct RoomFriendResult {
  std::uint32_t asker = 0;
  std::uint32_t roomId = 0;
  bool accepted = false;
  std::uint32_t user = 0;
  bool operator==(const RoomFriendResult&) const = default;
  static constexpr auto wire() {
    using R = RoomFriendResult;
    return message<R>(cmdRoomFriendResult, 25, bind(u32At(8), &R::asker),
                      bind(u32At(12), &R::roomId), bind(u8At(20), &R::accepted),
                      bind(u32At(21), &R::user));
  }
};

// 20106 cmdRoomFriendRemoved: +8 own id; +16 user; +20 other user.
struct RoomFriendRemoved {
  std::uint32_t userId = 0;
  std::uint32_t roomId = 0;
  std::uint32_t user = 0;
  std::uint32_t otherUser = 0;
  bool operator==(const RoomFriendRemoved&) const = default;
  static constexpr auto wire() {
    using R = RoomFriendRemoved;
    return message<R>(cmdRoomFriendRemoved, 24, bind(u32At(8), &R::userId),
                      bind(u32At(12), &R::roomId), bind(u32At(16), &R::user),
                      bind(u32At(20), &R::otherUser));
  }
};

// 21100 cmdRoomForbidWatchAck: +16 result; +20 viewer; +24 String[30] name.
struct RoomForbidWatchAck {
  std::uint32_t userId = 0;
  std::uint32_t roomId = 0;
  std::int32_t result = 0;
  std::uint32_t viewer = 0;
  std::string name;
  bool operator==(const RoomForbidWatchAck&) const = default;
  static constexpr auto wire() {
    using R = RoomForbidWatchAck;
    return message<R>(cmdRoomForbidWatchAck, 55, bind(u32At(8), &R::userId),
                      bind(u32At(12), &R::roomId), bind(u32At(16), &R::result),
                      bind(u32At(20), &R::viewer), bind(strAt(24, 30), &R::name));
  }
};

// 21101 cmdRoomPaidMicOffer: +16 mic owner; +20 gift id; +24 gift count.
struct RoomPaidMicOffer {
  std::uint32_t userId = 0;
  std::uint32_t roomId = 0;
  std::uint32_t owner = 0;
  std::int32_t giftId = 0;
  std::int32_t giftCount = 0;
  bool operator==(const RoomPaidMicOffer&) const = default;
  static constexpr auto wire() {
    using R = RoomPaidMicOffer;
    return message<R>(cmdRoomPaidMicOffer, 28, bind(u32At(8), &R::userId),
                      bind(u32At(12), &R::roomId), bind(u32At(16), &R::owner),
                      bind(u32At(20), &R::giftId), bind(u32At(24), &R::giftCount));
  }
};

// 21106 cmdRoomBuyPaidMicAck: +38 coins; +42 result.
struct RoomBuyPaidMicAck {
  std::uint32_t userId = 0;
  std::uint32_t roomId = 0;
  std::int32_t coins = 0;
  std::uint8_t result = 0;
  bool operator==(const RoomBuyPaidMicAck&) const = default;
  static constexpr auto wire() {
    using R = RoomBuyPaidMicAck;
    return message<R>(cmdRoomBuyPaidMicAck, 43, bind(u32At(8), &R::userId),
                      bind(u32At(12), &R::roomId), bind(u32At(38), &R::coins),
                      bind(u8At(42), &R::result));
  }
};

// 19013 cmdRoomPaidViewEnded: +8 own id; +57 mic owner; +61 String[30] owner name.
struct RoomPaidViewEnded {
  std::uint32_t userId = 0;
  std::uint32_t roomId = 0;
  std::uint32_t owner = 0;
  std::string ownerName;
  bool operator==(const RoomPaidViewEnded&) const = default;
  static constexpr auto wire() {
    using R = RoomPaidViewEnded;
    return message<R>(cmdRoomPaidViewEnded, 92, bind(u32At(8), &R::userId),
                      bind(u32At(12), &R::roomId), bind(u32At(57), &R::owner),
                      bind(strAt(61, 30), &R::ownerName));
  }
};

}  // namespace proto
