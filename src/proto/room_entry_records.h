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
namespace room_prefix_layout {
inline constexpr std::size_t kSize = 26;
inline constexpr Field kUserId = u32At(8);
inline constexpr Field kRoomId = u32At(12);
inline constexpr Field kSessionValue = u32At(16);
inline constexpr Field kReportedIP = u32At(20);
inline constexpr Field kReportedPort = u16At(24);
}  // namespace room_prefix_layout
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
    namespace L = room_prefix_layout;
    using R = RoomPrefix;
    return block<R>(L::kSize, bind(L::kUserId, &R::userId), bind(L::kRoomId, &R::roomId),
                    bind(L::kSessionValue, &R::sessionValue),
                    bind(L::kReportedIP, &R::reportedIP), bind(L::kReportedPort, &R::reportedPort));
  }
};
// Where a message carries the whole prefix.
inline constexpr Field kRoomPrefixAt = bytesAt(0, room_prefix_layout::kSize);

// The first three prefix fields alone, for the messages that put other fields at +20.
namespace room_header_layout {
inline constexpr std::size_t kSize = 20;
}  // namespace room_header_layout
struct RoomHeader {
  std::uint32_t userId = 0;
  std::uint32_t roomId = 0;
  std::uint32_t sessionValue = 0;
  bool operator==(const RoomHeader&) const = default;

  static constexpr auto wire() {
    namespace P = room_prefix_layout;
    using R = RoomHeader;
    return block<R>(room_header_layout::kSize, bind(P::kUserId, &R::userId),
                    bind(P::kRoomId, &R::roomId), bind(P::kSessionValue, &R::sessionValue));
  }
};
// Where a message carries the header.
inline constexpr Field kRoomHeaderAt = bytesAt(0, room_header_layout::kSize);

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
namespace room_join_layout {
inline constexpr std::size_t kSize = 43;
inline constexpr Field kClientId = u32At(26);
inline constexpr Field kAdapter = strAt(30, 12);
}  // namespace room_join_layout
struct RoomJoin {
  std::uint32_t userId = 0;
  std::uint32_t roomId = 0;
  std::uint32_t sessionValue = 0;
  std::int32_t clientId = 0;
  std::string adapter;  // 12 upper-case hex digits
  bool operator==(const RoomJoin&) const = default;

  static constexpr auto wire() {
    namespace L = room_join_layout;
    namespace P = room_prefix_layout;
    using R = RoomJoin;
    return message<R>(cmdRoomJoin, L::kSize, bind(P::kUserId, &R::userId),
                      bind(P::kRoomId, &R::roomId), bind(P::kSessionValue, &R::sessionValue),
                      bind(L::kClientId, &R::clientId), bind(L::kAdapter, &R::adapter));
  }
};

// 10021 cmdRoomKeepAlive (32 bytes) and 20015 cmdRoomLeave (26 bytes): the prefix only.
inline constexpr std::size_t kRoomKeepAliveSize = 32;
inline constexpr std::size_t kRoomLeaveSize = 26;
using RoomKeepAlive = RoomPrefixOnly<cmdRoomKeepAlive, kRoomKeepAliveSize>;
using RoomLeave = RoomPrefixOnly<cmdRoomLeave, kRoomLeaveSize>;

// 10022 cmdRoomKeepAliveAck, 32 bytes.
namespace room_keep_alive_ack_layout {
inline constexpr std::size_t kSize = 32;
inline constexpr Field kUserId = u32At(8);
inline constexpr Field kRoomId = u32At(12);
inline constexpr Field kReportedIP = u32At(20);
inline constexpr Field kReportedPort = u16At(24);
}  // namespace room_keep_alive_ack_layout
struct RoomKeepAliveAck {
  std::uint32_t userId = 0;
  std::uint32_t roomId = 0;
  std::uint32_t reportedIP = 0;  // the client's address as the server sees it
  std::uint16_t reportedPort = 0;
  bool operator==(const RoomKeepAliveAck&) const = default;

  static constexpr auto wire() {
    namespace L = room_keep_alive_ack_layout;
    using R = RoomKeepAliveAck;
    return message<R>(cmdRoomKeepAliveAck, L::kSize, bind(L::kUserId, &R::userId),
                      bind(L::kRoomId, &R::roomId), bind(L::kReportedIP, &R::reportedIP),
                      bind(L::kReportedPort, &R::reportedPort));
  }
};

// 20111 cmdRoomJoinAck: 38 bytes plus n gift show records of 160 bytes.
namespace room_join_ack_layout {
inline constexpr std::size_t kSize = 38;  // without the gift show records
inline constexpr Field kUserId = u32At(8);
inline constexpr Field kRoomId = u32At(12);
inline constexpr Field kReportedIP = u32At(20);
inline constexpr Field kReportedPort = u16At(24);
inline constexpr Field kGiftShowCount = u32At(26);
inline constexpr std::size_t kGiftShows = kSize;
}  // namespace room_join_ack_layout
struct RoomJoinAck {
  std::uint32_t userId = 0;
  std::uint32_t roomId = 0;
  std::uint32_t reportedIP = 0;
  std::uint16_t reportedPort = 0;
  std::vector<GiftShowRecord> giftShows;
  bool operator==(const RoomJoinAck&) const = default;

  static constexpr auto wire() {
    namespace L = room_join_ack_layout;
    using R = RoomJoinAck;
    return message<R>(cmdRoomJoinAck, L::kSize, bind(L::kUserId, &R::userId),
                      bind(L::kRoomId, &R::roomId), bind(L::kReportedIP, &R::reportedIP),
                      bind(L::kReportedPort, &R::reportedPort),
                      listTail(L::kGiftShowCount, gift_show_layout::kSize, &R::giftShows));
  }
};

// 20121 cmdRoomUserList: 32 bytes plus n entries of 161 bytes.
namespace room_user_list_layout {
inline constexpr std::size_t kSize = 32;  // without the entries
inline constexpr Field kRoomId = u32At(12);
inline constexpr Field kCount = u32At(20);
inline constexpr Field kServerClock = f64At(24);
inline constexpr std::size_t kEntries = kSize;
}  // namespace room_user_list_layout
struct RoomUserList {
  std::uint32_t roomId = 0;
  double serverClock = 0;  // days since 30 December 1899
  std::vector<RoomUser> users;
  bool operator==(const RoomUserList&) const = default;

  // Entries past the received length are not read; a negative count reads none.
  static constexpr auto wire() {
    namespace L = room_user_list_layout;
    using R = RoomUserList;
    return message<R>(cmdRoomUserList, L::kSize, bind(L::kRoomId, &R::roomId),
                      bind(L::kServerClock, &R::serverClock),
                      listTail(L::kCount, room_user_layout::kListEntrySize, &R::users));
  }
};

// The largest number of user entries that fits one datagram-sized list message: the server
// splits longer lists into several messages.
inline constexpr std::size_t kUserListChunk = 64;

// 8041 cmdRoomUserEntered, 180 bytes.
namespace room_user_entered_layout {
inline constexpr std::size_t kSize = 180;
inline constexpr Field kUserId = u32At(8);
inline constexpr Field kRoomId = u32At(12);
inline constexpr Field kUser = bytesAt(20, room_user_layout::kSize);
}  // namespace room_user_entered_layout
struct RoomUserEntered {
  std::uint32_t roomId = 0;
  RoomUser user;  // its id is also written at +8, and read from there
  bool operator==(const RoomUserEntered&) const = default;

  static constexpr auto wire() {
    namespace L = room_user_entered_layout;
    using R = RoomUserEntered;
    return message<R>(cmdRoomUserEntered, L::kSize, bind(L::kRoomId, &R::roomId),
                      bind(L::kUser, &R::user), bind(L::kUserId, &R::user, &RoomUser::userId));
  }
};

// 8016 cmdRoomUserLeft, 16 bytes.
namespace room_user_left_layout {
inline constexpr std::size_t kSize = 16;
inline constexpr Field kUserId = u32At(8);
inline constexpr Field kRoomId = u32At(12);
}  // namespace room_user_left_layout
struct RoomUserLeft {
  std::uint32_t userId = 0;
  std::uint32_t roomId = 0;
  bool operator==(const RoomUserLeft&) const = default;

  static constexpr auto wire() {
    namespace L = room_user_left_layout;
    return message<RoomUserLeft>(cmdRoomUserLeft, L::kSize, bind(L::kUserId, &RoomUserLeft::userId),
                                 bind(L::kRoomId, &RoomUserLeft::roomId));
  }
};

// 20201 cmdRoomMediaServers: 30 bytes plus the comma-separated list.
namespace room_media_servers_layout {
inline constexpr std::size_t kSize = 30;  // without the list
inline constexpr Field kRoomId = u32At(12);
inline constexpr Field kLength = u32At(26);
inline constexpr std::size_t kText = kSize;
}  // namespace room_media_servers_layout
struct RoomMediaServers {
  std::uint32_t roomId = 0;
  std::string servers;  // "host1,host2"
  bool operator==(const RoomMediaServers&) const = default;

  static constexpr auto wire() {
    namespace L = room_media_servers_layout;
    return message<RoomMediaServers>(cmdRoomMediaServers, L::kSize,
                                     bind(L::kRoomId, &RoomMediaServers::roomId),
                                     textTail(L::kLength, &RoomMediaServers::servers));
  }
};

}  // namespace proto
