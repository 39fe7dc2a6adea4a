#pragma once
// Handlers of a room's own endpoint for being in the room: join, keep-alive, leave and
// keeping the room as a favourite.
// Chat, microphones, gifts and administration come as handler files of their own beside
// this one (see docs/server.md). One handler per command, taking its decoded record.

#include "proto/room_entry_records.h"
#include "proto/room_session_records.h"
#include "server/chat/chat_bans.h"
#include "server/server_context.h"

namespace server {

// Results of keeping a room as favourite (19020).
inline constexpr std::int32_t kCollectDone = 0;
inline constexpr std::int32_t kCollectRefused = 1;  // guests keep no favourites

class RoomHandlers {
 public:
  // `bans` are the room chat's: a ban outlives leaving, and the record shows it on return.
  RoomHandlers(ServerContext& ctx, const ChatBans& bans) : ctx_(ctx), bans_(bans) {}

  void onRoomJoin(const proto::RoomJoin& m, const Request& req);
  void onRoomKeepAlive(const proto::RoomKeepAlive& m, const Request& req);
  void onRoomLeave(const proto::RoomLeave& m, const Request& req);
  void onRoomCollect(const proto::RoomCollect& m, const Request& req);

 private:
  // Puts out the member's earlier presence: its endpoint is told it joined elsewhere and
  // the others see it leave before the new one enters.
  void putOutEarlierPresence(const RoomMember& earlier, const proto::RoomJoin& m,
                             const Request& req);
  // The members `to` may hold the records of (himself among them), in chunks.
  void sendUserList(const RoomMembers& members, const RoomMember& to, std::uint32_t roomId,
                    const Request& req);

  ServerContext& ctx_;
  const ChatBans& bans_;
};

}  // namespace server
