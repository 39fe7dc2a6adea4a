#pragma once
// Handlers of a room's microphone requests, the queue, holding and timing the microphone, paid and
// private microphones, watching, friends, recordings and mic streams.
// Each handler takes its decoded record; until its body is written it drops the request
// as not handled.

#include "proto/room_mic_records.h"
#include "proto/room_session_records.h"
#include "server/mic/mic_board.h"
#include "server/server_context.h"
#include "server/unhandled_commands.h"

namespace server {

// 40102 results.
inline constexpr std::int32_t kMicDone = 0;
inline constexpr std::int32_t kMicSameKind = -1;
inline constexpr std::int32_t kMicNotAllowed = -2;
inline constexpr std::int32_t kMicFailed = 11;
inline constexpr std::int32_t kMicQueuedInstead = 12;

// 20090 results (the asker's client names 1 and 2; 3 it leaves unsaid).
inline constexpr std::int32_t kWatchOwnerGone = 1;
inline constexpr std::int32_t kWatchNotFriend = 2;
inline constexpr std::int32_t kWatchRefused = 3;
// 20103 results.
inline constexpr std::int32_t kFriendAskedGone = 1;
inline constexpr std::int32_t kFriendAlready = 2;
// 21106 results.
inline constexpr std::uint8_t kPaidDone = 0;
inline constexpr std::uint8_t kPaidMicGone = 1;
inline constexpr std::uint8_t kPaidCoinsShort = 19;
// 21100 results.
inline constexpr std::int32_t kForbidDone = 0;
inline constexpr std::int32_t kForbidRefused = 1;
// 8032 results for the operator who takes a user off his private mic (2, not online, and 3,
// not a private mic, never arise: an absent user or another mic gets the hold answer).
inline constexpr std::int32_t kDropDone = 0;
inline constexpr std::int32_t kDropOutranked = 4;
// A paid mic's price is at most this many gifts.
inline constexpr std::uint32_t kMaxPaidGifts = 9999;

class RoomMicHandlers {
 public:
  // Registers itself for members' departures with the session table: whatever a member held
  // is released when he leaves, however he leaves.
  explicit RoomMicHandlers(ServerContext& ctx);

  void onRoomGetMicStream(const proto::RoomGetMicStream& m, const Request& req);
  void onRoomMicRequest(const proto::RoomMicRequest& m, const Request& req);
  void onRoomHoldMic(const proto::RoomHoldMic& m, const Request& req);
  void onRoomAddMicTime(const proto::RoomAddMicTime& m, const Request& req);
  void onRoomMoveQueue(const proto::RoomMoveQueue& m, const Request& req);
  void onRoomBuyPaidMic(const proto::RoomBuyPaidMic& m, const Request& req);
  void onRoomRemoveFriend(const proto::RoomRemoveFriend& m, const Request& req);
  void onRoomConnectMic(const proto::RoomConnectMic& m, const Request& req);
  void onRoomConnectMicAnswer(const proto::RoomConnectMicAnswer& m, const Request& req);
  void onRoomStopWatch(const proto::RoomStopWatch& m, const Request& req);
  void onRoomForbidWatch(const proto::RoomForbidWatch& m, const Request& req);
  void onRoomFriendRequest(const proto::RoomFriendRequest& m, const Request& req);
  void onRoomFriendAnswer(const proto::RoomFriendAnswer& m, const Request& req);
  void onRoomRecordRequest(const proto::RoomRecordRequest& m, const Request& req);
  void onRoomRecordAnswer(const proto::RoomRecordAnswer& m, const Request& req);

  // Public mics whose free time ran out are taken back; the queue moves up.
  void tick(base::TickMs now, Out& out);

 private:
  // Gives `userId` a mic of `kind` (or the queue) and tells him and the room; the operator is
  // who asked (the user himself, or a manager putting him on).
  void grant(std::uint32_t roomId, std::uint32_t userId, std::uint8_t kind, std::uint32_t operatorId,
             std::uint32_t giftId, std::uint32_t giftCount, base::TickMs now, Out& out);
  // Takes back what the user holds; tells him (when still in the room) and the others, and
  // moves the queue up when a public mic freed.
  void takeBack(std::uint32_t roomId, std::uint32_t userId, std::uint32_t operatorId,
                base::TickMs now, Out& out);
  // Takes `userId` off his private mic for an operator with the hold right: 8032 to the room, or
  // to the operator alone when the user stands level with him or above.
  void dropPrivate(std::uint32_t roomId, std::uint32_t operatorId, std::uint32_t userId, bool allowed,
                   const Request& req);
  void departed(std::uint32_t roomId, std::uint32_t userId, base::TickMs now, Out& out);
  void promoteQueue(std::uint32_t roomId, base::TickMs now, Out& out);
  // 8101 to every member but the user, and his record as newcomers will list it.
  void tellChange(std::uint32_t roomId, std::uint32_t userId, std::uint8_t kind,
                  std::uint8_t index, std::uint32_t micTimeMs, const std::string& stream, Out& out);
  void sendQueue(std::uint32_t roomId, Out& out);
  // Hands the viewer a ticket for the owner's private mic and tells both (20097 to the viewer,
  // 20091 without a question to the owner, whose list of viewers grows).
  void letWatch(std::uint32_t roomId, std::uint32_t owner, std::uint32_t viewer, Out& out);
  void refuseWatch(std::uint32_t roomId, std::uint32_t owner, std::uint32_t viewer, std::int32_t result,
                   const Request& req);
  // The member of the room, or null.
  RoomMember* memberOf(std::uint32_t roomId, std::uint32_t userId);
  // A member checked by his address alone, for the records that carry no session value.
  RoomMember* checkedByAddress(std::uint32_t userId, std::uint32_t roomId, const Request& req);
  // 21106 with the viewer's balance as the store has it now.
  void sendPaidAck(std::uint32_t roomId, std::uint32_t viewer, std::uint8_t result, const Request& req);
  std::size_t publicCount(std::uint32_t roomId) const;
  // The public mics the room's settings keep open: bit i for public mic i.
  std::uint32_t openMics(std::uint32_t roomId) const;
  std::uint32_t freeMicTimeMs(std::uint32_t roomId) const;
  RoomMembers* membersOf(std::uint32_t roomId);

  ServerContext& ctx_;
  UnhandledCommands unhandled_;
};

}  // namespace server
