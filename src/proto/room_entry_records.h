#pragma once
// Room messages of joining, staying and leaving, both directions: join and its answer, the
// user list, the entering and leaving notices, the media server list, keep-alive and leave.

#include <optional>
#include <string>
#include <vector>

#include "proto/commands.h"
#include "proto/message.h"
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
inline constexpr std::array kFields{kUserId, kRoomId, kSessionValue, kReportedIP,
                                    kReportedPort};
}  // namespace room_prefix_layout
struct RoomPrefix {
  std::uint32_t userId = 0;
  std::uint32_t roomId = 0;
  std::uint32_t sessionValue = 0;
  std::uint32_t reportedIP = 0;  // network byte order
  std::uint16_t reportedPort = 0;
  bool operator==(const RoomPrefix&) const = default;
};
// Any room message's prefix fields (no command check; missing bytes read as zero).
RoomPrefix readRoomPrefix(ByteView bytes);

// 20013 cmdRoomJoin, 43 bytes; +20..+25 stay zero.
namespace room_join_layout {
inline constexpr std::size_t kSize = 43;
inline constexpr Field kClientId = u32At(26);
inline constexpr Field kAdapter = strAt(30, 12);
inline constexpr std::array kFields{room_prefix_layout::kUserId, room_prefix_layout::kRoomId,
                                    room_prefix_layout::kSessionValue, kClientId, kAdapter};
}  // namespace room_join_layout
struct RoomJoin {
  std::uint32_t userId = 0;
  std::uint32_t roomId = 0;
  std::uint32_t sessionValue = 0;
  std::int32_t clientId = 0;
  std::string adapter;  // 12 upper-case hex digits
  bool operator==(const RoomJoin&) const = default;
};
Bytes buildRoomJoin(const RoomJoin& m);
std::optional<RoomJoin> readRoomJoin(ByteView bytes);

// 10021 cmdRoomKeepAlive (32 bytes) and 20015 cmdRoomLeave (26 bytes): the prefix only.
inline constexpr std::size_t kRoomKeepAliveSize = 32;
inline constexpr std::size_t kRoomLeaveSize = 26;
Bytes buildRoomKeepAlive(const RoomPrefix& m);
std::optional<RoomPrefix> readRoomKeepAlive(ByteView bytes);
Bytes buildRoomLeave(const RoomPrefix& m);
std::optional<RoomPrefix> readRoomLeave(ByteView bytes);

// 10022 cmdRoomKeepAliveAck, 32 bytes.
namespace room_keep_alive_ack_layout {
inline constexpr std::size_t kSize = 32;
inline constexpr Field kUserId = u32At(8);
inline constexpr Field kRoomId = u32At(12);
inline constexpr Field kReportedIP = u32At(20);
inline constexpr Field kReportedPort = u16At(24);
inline constexpr std::array kFields{kUserId, kRoomId, kReportedIP, kReportedPort};
}  // namespace room_keep_alive_ack_layout
struct RoomKeepAliveAck {
  std::uint32_t userId = 0;
  std::uint32_t roomId = 0;
  std::uint32_t reportedIP = 0;  // the client's address as the server sees it
  std::uint16_t reportedPort = 0;
  bool operator==(const RoomKeepAliveAck&) const = default;
};
Bytes buildRoomKeepAliveAck(const RoomKeepAliveAck& m);
std::optional<RoomKeepAliveAck> readRoomKeepAliveAck(ByteView bytes);

// 20111 cmdRoomJoinAck: 38 bytes plus n gift show records of 160 bytes.
namespace room_join_ack_layout {
inline constexpr std::size_t kSize = 38;  // without the gift show records
inline constexpr Field kUserId = u32At(8);
inline constexpr Field kRoomId = u32At(12);
inline constexpr Field kReportedIP = u32At(20);
inline constexpr Field kReportedPort = u16At(24);
inline constexpr Field kGiftShowCount = u32At(26);
inline constexpr std::size_t kGiftShows = 38;
inline constexpr std::array kFields{kUserId, kRoomId, kReportedIP, kReportedPort,
                                    kGiftShowCount};
}  // namespace room_join_ack_layout
using GiftShowRecord = std::array<std::uint8_t, gift_show_layout::kSize>;
struct RoomJoinAck {
  std::uint32_t userId = 0;
  std::uint32_t roomId = 0;
  std::uint32_t reportedIP = 0;
  std::uint16_t reportedPort = 0;
  std::vector<GiftShowRecord> giftShows;
  bool operator==(const RoomJoinAck&) const = default;
};
Bytes buildRoomJoinAck(const RoomJoinAck& m);
std::optional<RoomJoinAck> readRoomJoinAck(ByteView bytes);

// 20121 cmdRoomUserList: 32 bytes plus n entries of 161 bytes.
namespace room_user_list_layout {
inline constexpr std::size_t kSize = 32;  // without the entries
inline constexpr Field kRoomId = u32At(12);
inline constexpr Field kCount = u32At(20);
inline constexpr Field kServerClock = f64At(24);
inline constexpr std::size_t kEntries = 32;
inline constexpr std::array kFields{kRoomId, kCount, kServerClock};
}  // namespace room_user_list_layout
struct RoomUserList {
  std::uint32_t roomId = 0;
  double serverClock = 0;  // days since 30 December 1899
  std::vector<RoomUser> users;
  bool operator==(const RoomUserList&) const = default;
};
Bytes buildRoomUserList(const RoomUserList& m);
// Entries past the received length are not read; a negative count reads none.
std::optional<RoomUserList> readRoomUserList(ByteView bytes);

// The largest number of user entries that fits one datagram-sized list message: the server
// splits longer lists into several messages.
inline constexpr std::size_t kUserListChunk = 64;

// 8041 cmdRoomUserEntered, 180 bytes.
namespace room_user_entered_layout {
inline constexpr std::size_t kSize = 180;
inline constexpr Field kUserId = u32At(8);
inline constexpr Field kRoomId = u32At(12);
inline constexpr Field kUser = bytesAt(20, room_user_layout::kSize);
inline constexpr std::array kFields{kUserId, kRoomId, kUser};
}  // namespace room_user_entered_layout
struct RoomUserEntered {
  std::uint32_t roomId = 0;
  RoomUser user;  // its id is also written at +8
  bool operator==(const RoomUserEntered&) const = default;
};
Bytes buildRoomUserEntered(const RoomUserEntered& m);
std::optional<RoomUserEntered> readRoomUserEntered(ByteView bytes);

// 8016 cmdRoomUserLeft, 16 bytes.
namespace room_user_left_layout {
inline constexpr std::size_t kSize = 16;
inline constexpr Field kUserId = u32At(8);
inline constexpr Field kRoomId = u32At(12);
inline constexpr std::array kFields{kUserId, kRoomId};
}  // namespace room_user_left_layout
struct RoomUserLeft {
  std::uint32_t userId = 0;
  std::uint32_t roomId = 0;
  bool operator==(const RoomUserLeft&) const = default;
};
Bytes buildRoomUserLeft(const RoomUserLeft& m);
std::optional<RoomUserLeft> readRoomUserLeft(ByteView bytes);

// 20201 cmdRoomMediaServers: 30 bytes plus the comma-separated list.
namespace room_media_servers_layout {
inline constexpr std::size_t kSize = 30;  // without the list
inline constexpr Field kRoomId = u32At(12);
inline constexpr Field kLength = u32At(26);
inline constexpr std::size_t kText = 30;
inline constexpr std::array kFields{kRoomId, kLength};
}  // namespace room_media_servers_layout
struct RoomMediaServers {
  std::uint32_t roomId = 0;
  std::string servers;  // "host1,host2"
  bool operator==(const RoomMediaServers&) const = default;
};
Bytes buildRoomMediaServers(const RoomMediaServers& m);
std::optional<RoomMediaServers> readRoomMediaServers(ByteView bytes);

}  // namespace proto
