#pragma once
// Room messages of joining, staying and leaving, both directions: join and its answer, the
// user list, the entering and leaving notices, the media server list, keep-alive and leave.

#include <optional>
#include <string>
#include <vector>

#include "proto/codec.h"
#include "proto/commands.h"
#include "proto/room_types.h"

namespace proto {

// The 26-byte room prefix that starts most client requests.
struct RoomPrefix {
  std::uint32_t userId = 0;
  std::uint32_t roomId = 0;
  std::uint32_t sessionValue = 0;
  std::uint32_t reportedIP = 0;  // network byte order
  std::uint16_t reportedPort = 0;
  bool operator==(const RoomPrefix&) const = default;

  // Its offsets count from the message's start: it sits at +0 of the messages that carry it,
  // and decode<RoomPrefix>(message) reads any room message's prefix (no command check).
  static constexpr auto wire() {
    using R = RoomPrefix;
    return block<R>(26, bind(u32At(8), &R::userId), bind(u32At(12), &R::roomId),
                    bind(u32At(16), &R::sessionValue),
                    bind(u32At(20), &R::reportedIP), bind(u16At(24), &R::reportedPort));
  }
};
// Where a message carries the whole prefix.
inline constexpr Field kRoomPrefixAt = bytesAt(0, recordSize<RoomPrefix>());

// The first three prefix fields alone, for the messages that put other fields at +20.
struct RoomHeader {
  std::uint32_t userId = 0;
  std::uint32_t roomId = 0;
  std::uint32_t sessionValue = 0;
  bool operator==(const RoomHeader&) const = default;

  static constexpr auto wire() {
    using R = RoomHeader;
    return block<R>(20, bind(u32At(8), &R::userId),
                    bind(u32At(12), &R::roomId), bind(u32At(16), &R::sessionValue));
  }
};
// Where a message carries the header.
inline constexpr Field kRoomHeaderAt = bytesAt(0, recordSize<RoomHeader>());

// Messages that carry the prefix and nothing else, `Size` bytes long.
template <std::uint32_t Command, std::size_t Size>
struct RoomPrefixOnly {
  RoomPrefix prefix;
  bool operator==(const RoomPrefixOnly&) const = default;

  static constexpr auto wire() {
    return message<RoomPrefixOnly>(Command, Size, bind(kRoomPrefixAt, &RoomPrefixOnly::prefix));
  }
};

// Requests that name one user after the prefix: prefix; +26 uint32 user; 30 bytes.
template <std::uint32_t Command>
struct RoomUserRequest {
  RoomPrefix prefix;
  std::uint32_t user = 0;
  bool operator==(const RoomUserRequest&) const = default;

  static constexpr auto wire() {
    using R = RoomUserRequest;
    return message<R>(Command, 30, bind(kRoomPrefixAt, &R::prefix), bind(u32At(26), &R::user));
  }
};

// 20013 cmdRoomJoin, 43 bytes; +20..+25 stay zero.
struct RoomJoin {
  std::uint32_t userId = 0;
  std::uint32_t roomId = 0;
  std::uint32_t sessionValue = 0;
  std::int32_t clientId = 0;
  std::string adapter;  // 12 upper-case hex digits
  bool operator==(const RoomJoin&) const = default;

  static constexpr auto wire() {
    using R = RoomJoin;
    return message<R>(cmdRoomJoin, 43, bind(u32At(8), &R::userId),
                      bind(u32At(12), &R::roomId), bind(u32At(16), &R::sessionValue),
                      bind(u32At(26), &R::clientId), bind(strAt(30, 12), &R::adapter));
  }
};

// 10021 cmdRoomKeepAlive (32 bytes) and 20015 cmdRoomLeave (26 bytes): the prefix only.
inline constexpr std::size_t kRoomKeepAliveSize = 32;
inline constexpr std::size_t kRoomLeaveSize = 26;
using RoomKeepAlive = RoomPrefixOnly<cmdRoomKeepAlive, kRoomKeepAliveSize>;
using RoomLeave = RoomPrefixOnly<cmdRoomLeave, kRoomLeaveSize>;

// 10022 cmdRoomKeepAliveAck, 32 bytes.
struct RoomKeepAliveAck {
  std::uint32_t userId = 0;
  std::uint32_t roomId = 0;
  std::uint32_t reportedIP = 0;  // the client's address as the server sees it
  std::uint16_t reportedPort = 0;
  bool operator==(const RoomKeepAliveAck&) const = default;

  static constexpr auto wire() {
    using R = RoomKeepAliveAck;
    return message<R>(cmdRoomKeepAliveAck, 32, bind(u32At(8), &R::userId),
                      bind(u32At(12), &R::roomId), bind(u32At(20), &R::reportedIP),
                      bind(u16At(24), &R::reportedPort));
  }
};

// 20111 cmdRoomJoinAck: 38 bytes plus n gift show records of 160 bytes.
struct RoomJoinAck {
  std::uint32_t userId = 0;
  std::uint32_t roomId = 0;
  std::uint32_t reportedIP = 0;
  std::uint16_t reportedPort = 0;
  std::vector<GiftShowRecord> giftShows;
  bool operator==(const RoomJoinAck&) const = default;

  static constexpr auto wire() {
    using R = RoomJoinAck;
    return message<R>(cmdRoomJoinAck, 38, bind(u32At(8), &R::userId),
                      bind(u32At(12), &R::roomId), bind(u32At(20), &R::reportedIP),
                      bind(u16At(24), &R::reportedPort),
                      listTail(u32At(26), gift_show_layout::kSize, &R::giftShows));
  }
};

// 20121 cmdRoomUserList: 32 bytes plus n entries of 161 bytes.
struct RoomUserList {
  std::uint32_t roomId = 0;
  double serverClock = 0;  // days since 30 December 1899
  std::vector<RoomUser> users;
  bool operator==(const RoomUserList&) const = default;

  // Entries past the received length are not read; a negative count reads none.
  static constexpr auto wire() {
    using R = RoomUserList;
    return message<R>(cmdRoomUserList, 32, bind(u32At(12), &R::roomId),
                      bind(f64At(24), &R::serverClock),
                      listTail(u32At(20), 161, &R::users));  // a room user and a spare byte
  }
};

// The largest number of user entries that fits one datagram-sized list message: the server
// splits longer lists into several messages.
inline constexpr std::size_t kUserListChunk = 64;

// 8041 cmdRoomUserEntered, 180 bytes.
struct RoomUserEntered {
  std::uint32_t roomId = 0;
  RoomUser user;  // its id is also written at +8, and read from there
  bool operator==(const RoomUserEntered&) const = default;

  static constexpr auto wire() {
    using R = RoomUserEntered;
    return message<R>(cmdRoomUserEntered, 180, bind(u32At(12), &R::roomId),
                      bind(bytesAt(20, recordSize<RoomUser>()), &R::user),
                      bind(u32At(8), &R::user, &RoomUser::userId));
  }
};

// 8016 cmdRoomUserLeft, 16 bytes.
struct RoomUserLeft {
  std::uint32_t userId = 0;
  std::uint32_t roomId = 0;
  bool operator==(const RoomUserLeft&) const = default;

  static constexpr auto wire() {
    return message<RoomUserLeft>(cmdRoomUserLeft, 16, bind(u32At(8), &RoomUserLeft::userId),
                                 bind(u32At(12), &RoomUserLeft::roomId));
  }
};

// 20201 cmdRoomMediaServers: 30 bytes plus the comma-separated list.
struct RoomMediaServers {
  std::uint32_t roomId = 0;
  std::string servers;  // "host1,host2"
  bool operator==(const RoomMediaServers&) const = default;

  static constexpr auto wire() {
    return message<RoomMediaServers>(cmdRoomMediaServers, 30,
                                     bind(u32At(12), &RoomMediaServers::roomId),
                                     textTail(u32At(26), &RoomMediaServers::servers));
  }
};

}  // namespace proto
