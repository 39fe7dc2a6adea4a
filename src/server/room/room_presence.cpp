#include "server/room/room_presence.h"

#include <arpa/inet.h>

#include "base/ole_date.h"
#include "proto/room_admin_records.h"
#include "proto/room_mic_records.h"
#include "proto/rights_rules.h"
#include "server/admin/room_rights.h"
#include "server/gifts/gift_notices.h"
#include "server/room/room_user_record.h"

namespace server {

namespace {

// 19004's reason when the same user joined the room again from another endpoint.
constexpr std::uint8_t kPutOutJoinedElsewhere = 10;
// 9005 from the system itself, and the kinds of put-out that bar an id or an address.
constexpr std::int32_t kOperatorSystem = -4;
constexpr std::uint8_t kPutOutBlackList = 2;
constexpr std::uint8_t kPutOutBlockIP = 3;

bool sameEndpoint(const RoomMember& member, const Datagram& in) {
  return member.ip == in.ip && member.port == in.port && member.localPort == in.localPort;
}

}  // namespace

void RoomHandlers::onRoomJoin(const proto::RoomJoin& m, const Request& req) {
  Sessions& sessions = ctx_.sessions;
  const PendingEntry* entry = sessions.pending(m.sessionValue);
  const HallSession* session = entry ? sessions.find(entry->sessionKey) : nullptr;
  // The room's own endpoint has its own port; the address must be the hall session's.
  if (!entry || !session || entry->user.userId != m.userId || entry->roomId != m.roomId ||
      entry->roomPort != req.in.localPort || session->ip != req.in.ip) {
    ++ctx_.drops.badSession;
    return;
  }
  const RoomState* room = ctx_.rooms.find(m.roomId);
  // An entry may have been fetched before a bar was made, and a spare one waits for a
  // while: the door is checked again now. The joiner hears he was put out by the system.
  if (const EntryBar bar = ctx_.rooms.entryBar(m.roomId, session->userId, ntohl(req.in.ip));
      room && bar != EntryBar::None) {
    sessions.takePending(m.sessionValue);
    req.reply(proto::build(proto::RoomKicked{kOperatorSystem, m.roomId,
                                             bar == EntryBar::Address ? kPutOutBlockIP : kPutOutBlackList,
                                             m.userId}));
    ctx_.log.info(std::string("join refused (") + (bar == EntryBar::Address ? "address blocked" : "black list") +
                  ") room=" + std::to_string(m.roomId) + " " +
                  who(static_cast<std::int32_t>(m.userId), req.in.ip, req.in.port));
    return;
  }
  const bool again = sessions.isMember(m.roomId, m.userId);
  const bool owner = session->userId > 0 && room &&
                     room->room.info.ownerId == static_cast<std::uint32_t>(session->userId);
  // Entries handed out while the room filled up: the room's maximum still holds, for all
  // but the owner.
  if (!room || (!again && !owner && room->room.info.maxUsers > 0 &&
                sessions.memberCount(m.roomId) >=
                    static_cast<std::size_t>(room->room.info.maxUsers))) {
    ++ctx_.drops.overCap;
    sessions.takePending(m.sessionValue);
    ctx_.log.info("join refused (room full or gone) room=" + std::to_string(m.roomId) + " " +
                  who(static_cast<std::int32_t>(m.userId), req.in.ip, req.in.port));
    return;
  }
  // Read the account before anything changes: a store failure leaves the room as it was.
  proto::RoomUser user = roomUserRecord(ctx_.store, ctx_.rooms, m.roomId, session->userId,
                                        m.userId, session->nick);
  user.chatBanned = bans_.banned(m.roomId, m.userId, req.now);
  PendingEntry taken = *sessions.takePending(m.sessionValue);
  if (again) putOutEarlierPresence(sessions.members(m.roomId).at(m.userId), m, req);
  RoomMember member{taken.sessionKey, m.sessionValue, req.in.ip, req.in.port, req.in.localPort,
                    req.now, user};
  member.joinedAt = req.now;
  RoomMembers& members = sessions.members(m.roomId);
  RoomMember& joined = members[m.userId] = member;
  // Stealth members are listed only to those allowed to see them: hiding is the server's
  // doing, not a courtesy of the other clients.
  const proto::Rights joinerSees = memberRights(ctx_.store, ctx_.config, joined.user);
  for (const auto& [userId, other] : members) {
    if (userId != m.userId && other.user.stealth && proto::visibleTo(other.user, m.userId, joinerSees)) {
      joined.stealthKnown.insert(userId);
    }
  }

  // The joiner sees the room's latest luxury gifts on its strip at once.
  proto::RoomJoinAck ack{m.userId, m.roomId, req.in.ip, req.in.port, {}};
  for (const GiftLogEntry& gift :
       ctx_.store.luxuryGifts(static_cast<std::int32_t>(m.roomId), ctx_.config.gifts.luxuryShown)) {
    ack.giftShows.push_back(giftShowOf(gift));
  }
  req.reply(proto::build(ack));
  sendUserList(members, joined, m.roomId, req);
  req.reply(proto::build(proto::RoomMediaServers{m.roomId, ctx_.config.mediaServers}));
  // The list carries everybody's mic kind; the queue's order comes on its own.
  if (const RoomMics* mics = ctx_.mics.find(m.roomId); mics && !mics->queue.empty()) {
    req.reply(proto::build(proto::RoomMicQueue{m.userId, m.roomId, {mics->queue.begin(), mics->queue.end()}}));
  }
  auto notice = proto::build(proto::RoomUserEntered{m.roomId, joined.user});
  for (auto& [userId, other] : members) {
    if (userId == m.userId) continue;
    if (joined.user.stealth) {
      if (!proto::visibleTo(joined.user, userId, memberRights(ctx_.store, ctx_.config, other.user))) continue;
      other.stealthKnown.insert(m.userId);
    }
    sendTo(req.out, Peer{other.localPort, other.ip, other.port}, notice);
  }
  ctx_.log.info("enter room=" + std::to_string(m.roomId) + " " +
                who(static_cast<std::int32_t>(m.userId), req.in.ip, req.in.port));
}

void RoomHandlers::putOutEarlierPresence(const RoomMember& earlier, const proto::RoomJoin& m,
                                         const Request& req) {
  // The same window joining again is no second place: nothing to put out there.
  if (!sameEndpoint(earlier, req.in)) {
    sendTo(req.out, Peer{earlier.localPort, earlier.ip, earlier.port},
           proto::build(proto::RoomKickAck{m.userId, m.roomId, 0, kPutOutJoinedElsewhere,
                                           m.userId}));
  }
  // The others hold the earlier record; a second entering notice for a listed id changes
  // nothing on their side, so they see the earlier presence leave first.
  ctx_.sessions.removeMember(m.roomId, m.userId, "leave (joined again)", req.out);
}

void RoomHandlers::sendUserList(const RoomMembers& members, const RoomMember& to, std::uint32_t roomId,
                                const Request& req) {
  proto::RoomUserList list{roomId, base::oleNowLocal(), {}};
  for (const auto& [userId, other] : members) {
    if (!holdsRecordOf(to, other)) continue;
    list.users.push_back(other.user);
    if (list.users.size() == proto::kUserListChunk) {
      req.reply(proto::build(list));
      list.users.clear();
    }
  }
  if (!list.users.empty()) req.reply(proto::build(list));
}

void RoomHandlers::onRoomKeepAlive(const proto::RoomKeepAlive& m, const Request& req) {
  const proto::RoomPrefix& p = m.prefix;
  RoomMember* member = ctx_.sessions.checkedMember(p, req.in);
  if (!member) return;
  member->lastHeard = req.now;
  req.reply(proto::build(
      proto::RoomKeepAliveAck{p.userId, p.roomId, req.in.ip, req.in.port}));
  ctx_.sessions.heardInRoom(member->sessionKey, req.now);
}

void RoomHandlers::onRoomLeave(const proto::RoomLeave& m, const Request& req) {
  const proto::RoomPrefix& p = m.prefix;
  if (!ctx_.sessions.checkedMember(p, req.in)) return;
  ctx_.sessions.removeMember(p.roomId, p.userId, "leave", req.out);
}

void RoomHandlers::onRoomCollect(const proto::RoomCollect& m, const Request& req) {
  const proto::RoomPrefix& p = m.prefix;
  const RoomMember* member = ctx_.sessions.checkedMember(p, req.in);
  if (!member) return;
  // Only a member collects, and only the room he is in: the room exists and the list of
  // favourites grows by at most one row per room.
  const HallSession* session = ctx_.sessions.find(member->sessionKey);
  std::int32_t result = kCollectRefused;
  if (session && session->userId != 0) {
    ctx_.store.addFavouriteRoom(session->userId, static_cast<std::int32_t>(p.roomId));
    result = kCollectDone;
  }
  req.reply(proto::build(proto::RoomCollectAck{p.userId, p.roomId, result}));
}

}  // namespace server
