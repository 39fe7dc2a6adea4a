#pragma once
// Handlers of a room's public and private chat, fun words and dice, and the room's chat
// bans and pacing that the administration handlers share.
//
// Routing of a chat line: a line to everybody or to one user goes, as 9013, to every member
// but its sender (his client shows his own line before sending); each client picks its
// screen. A whisper goes, as 19014, to its addressee alone: a whisper's text never reaches
// the machine of anybody else, whatever that machine would choose to show.

#include <cstdint>

#include "proto/room_chat_records.h"
#include "server/chat/chat_bans.h"
#include "server/chat/chat_pace.h"
#include "server/server_context.h"

namespace server {

// 19015 reasons. 1..3 are the client's own texts; the interval has none, because a client
// keeps the interval itself and only one that skips its check meets this refusal.
inline constexpr std::int32_t kRefusedPublicChat = 1;
inline constexpr std::int32_t kRefusedPrivateChat = 2;
inline constexpr std::int32_t kRefusedBanned = 3;
inline constexpr std::int32_t kRefusedInterval = 4;

// 20023 results.
inline constexpr std::int32_t kFunWordSent = 0;
inline constexpr std::int32_t kFunWordToSelf = 1;
inline constexpr std::int32_t kFunWordAddresseeGone = 2;

// Word numbers on the wire: flower words from 100, fun words from 200.
inline constexpr std::uint32_t kFirstWordNumber = 100;
inline constexpr std::uint32_t kLastWordNumber = 999;

class RoomChatHandlers {
 public:
  explicit RoomChatHandlers(ServerContext& ctx) : ctx_(ctx) {}

  void onRoomSendChat(const proto::RoomSendChat& m, const Request& req);
  void onRoomSendFunWord(const proto::RoomSendFunWord& m, const Request& req);
  void onRoomThrowDice(const proto::RoomThrowDice& m, const Request& req);

  // Bans whose time is up are lifted in the name of the system; old pacing is forgotten.
  void tick(base::TickMs now, Out& out);

  ChatBans& bans() { return bans_; }

 private:
  // The 19015 reason for this line, or 0 when it may go.
  std::int32_t refusal(const RoomMember& sender, std::uint32_t roomId, bool whisper, const Request& req);

  ServerContext& ctx_;
  ChatBans bans_;
  ChatPace pace_;
};

}  // namespace server
