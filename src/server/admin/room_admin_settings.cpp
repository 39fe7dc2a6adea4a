// The room record as its administrators edit it: asked for with the settings right, saved
// field by field (only what the settings dialog edits, each kept to its range), and the
// welcome style. Every change reaches every member as the new room record (8013).

#include <algorithm>
#include <string>

#include "proto/room_admin_records.h"
#include "proto/room_session_records.h"
#include "server/admin/admin_requests.h"
#include "server/room/room_broadcast.h"
#include "server/room/room_registry.h"
#include "server/admin/room_rights.h"

namespace server {

namespace {

constexpr std::int32_t kShowIntervalsMs[] = {200, 125, 100, 70, 50, 30};
constexpr std::int16_t kMaxRoomType = 3;
constexpr std::int32_t kChatBitsMask = 0xF;
constexpr std::int32_t kMicBitsMask = 0x3F;
constexpr std::int32_t kMaxFreeMicMinutes = 24 * 60;

// The stored record with the fields the dialog edits taken from the saved one. The room id,
// owner, vice owners, line, mic count, maximum of users, welcome style and the rest stay as
// the server has them: the dialog shows some of them read-only, and a client could send
// anything there.
proto::RoomInfo mergeSettings(const proto::RoomInfo& stored, const proto::RoomInfo& saved) {
  proto::RoomInfo r = stored;
  r.name = saved.name;
  r.password = saved.password;
  r.description = saved.description;
  r.welcome = saved.welcome;
  r.welcome2 = saved.welcome2;
  r.roomType = std::clamp<std::int16_t>(saved.roomType, 0, kMaxRoomType);
  r.minCoins = std::max(saved.minCoins, 0);
  r.giftsPerShow = std::clamp(saved.giftsPerShow, 1, 50);
  r.chatIntervalSeconds = std::clamp(saved.chatIntervalSeconds, 0, 60);
  if (std::find(std::begin(kShowIntervalsMs), std::end(kShowIntervalsMs), saved.giftShowIntervalMs) !=
      std::end(kShowIntervalsMs)) {
    r.giftShowIntervalMs = saved.giftShowIntervalMs;
  }
  r.chatBits = saved.chatBits & kChatBitsMask;
  r.micBits = saved.micBits & kMicBitsMask;
  r.freeMicMinutes = std::clamp(saved.freeMicMinutes, 0, kMaxFreeMicMinutes);
  r.banMinutes = std::clamp<std::int16_t>(saved.banMinutes, 1, 60);
  r.adNames = saved.adNames;
  r.adLinks = saved.adLinks;
  r.honouredGuestPrivateMic = saved.honouredGuestPrivateMic;
  return r;
}

}  // namespace

void RoomAdminHandlers::broadcastRoom(std::uint32_t roomId, const Request& req) {
  const RoomState* room = ctx_.rooms.find(roomId);
  if (!room) return;
  const proto::RoomInfo info = clientRoomRecord(room->room, ctx_.publicIP, ctx_.config.roomPorts);
  toRoom(ctx_.sessions.members(roomId), proto::build(proto::RoomInfoChanged{0, roomId, info}), req.out);
}

void RoomAdminHandlers::onRoomGetSettings(const proto::RoomGetSettings& m, const Request& req) {
  const proto::RoomPrefix& p = m.prefix;
  RoomMember* actor = ctx_.sessions.checkedMember(p, req.in);
  if (!actor) return;
  const RoomState* room = ctx_.rooms.find(p.roomId);
  if (!room || !rightsOf(*actor).roomSettings) return refused("get settings", p, 0, req);
  // The settings carry the password: only those who may change it see it.
  proto::RoomInfo info = clientRoomRecord(room->room, ctx_.publicIP, ctx_.config.roomPorts);
  info.password = room->room.info.password;
  req.reply(proto::build(proto::RoomSettings{p.userId, p.roomId, info}));
}

void RoomAdminHandlers::onRoomSaveSettings(const proto::RoomSaveSettings& m, const Request& req) {
  const proto::RoomPrefix& p = m.prefix;
  RoomMember* actor = ctx_.sessions.checkedMember(p, req.in);
  if (!actor) return;
  const RoomState* room = ctx_.rooms.find(p.roomId);
  if (!room || !rightsOf(*actor).roomSettings) return refused("save settings", p, 0, req);
  ctx_.rooms.saveRoom(p.roomId, mergeSettings(room->room.info, m.room));
  done("save settings", p, 0, req);
  broadcastRoom(p.roomId, req);
}

void RoomAdminHandlers::onRoomSetWelcomeStyle(const proto::RoomSetWelcomeStyle& m, const Request& req) {
  const proto::RoomPrefix& p = m.prefix;
  RoomMember* actor = ctx_.sessions.checkedMember(p, req.in);
  if (!actor) return;
  const RoomState* room = ctx_.rooms.find(p.roomId);
  if (!room || !rightsOf(*actor).roomSettings) return refused("set welcome style", p, 0, req);
  proto::RoomInfo info = room->room.info;
  info.welcomeStyle = m.style;
  ctx_.rooms.saveRoom(p.roomId, info);
  done("set welcome style", p, 0, req);
  broadcastRoom(p.roomId, req);
}

}  // namespace server
