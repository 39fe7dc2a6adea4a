/*
 * Runs a member's stay on the room endpoint: join turns a pending entry into a RoomMember,
 * keep-alive refreshes it, leave removes it, and collect is dropped. Keep-alive and leave act only
 * when checkedMember accepts the sender, so join must come first. ctx_.sessions holds the state
 * they all share.
 */
#include "server/room_handlers.h"

#include "base/ole_date.h"

namespace server {

void RoomHandlers::onRoomJoin(const proto::RoomJoin& m, const Request& req) {
  Sessions& sessions = ctx_.sessions;
  // The pending entry, found by session value, leads to the hall session; any mismatch below only
  // counts a badSession drop and sends no reply.
  const PendingEntry* entry = sessions.pending(m.sessionValue);
  const HallSession* session = entry ? sessions.find(entry->sessionKey) : nullptr;
  // The room's own endpoint has its own port; the address must be the hall session's.
  if (!entry || !session || entry->user.userId != m.userId || entry->roomId != m.roomId ||
      entry->roomPort != req.in.localPort || session->ip != req.in.ip) {
    ++ctx_.drops.badSession;
    return;
  }
  // A repeat join skips the room-full check and the entered notice.
  bool again = sessions.isMember(m.roomId, m.userId);
  if (!again) {
    // Entries handed out while the room filled up: the room's maximum still holds.
    auto room = ctx_.store.room(static_cast<std::int32_t>(m.roomId));
    // A maxUsers of 0 or below sets no cap; with maxUsers 50 and 50 members listed, a newcomer is
    // refused.
    if (room && room->info.maxUsers > 0 &&
        sessions.memberCount(m.roomId) >= static_cast<std::size_t>(room->info.maxUsers)) {
      ++ctx_.drops.overCap;
      sessions.takePending(m.sessionValue);
      ctx_.log.info("join refused (room full) room=" + std::to_string(m.roomId) + " " +
                    who(static_cast<std::int32_t>(m.userId), req.in.ip, req.in.port));
      return;
    }
  }
  // No null check here: the same session value found its entry at the top of this call.
  PendingEntry taken = *sessions.takePending(m.sessionValue);
  RoomMember member{taken.sessionKey, m.sessionValue, req.in.ip, req.in.port, req.in.localPort,
                    req.now, taken.user};
  member.joinedAt = req.now;
  RoomMembers& members = sessions.members(m.roomId);
  // Assigning by user id replaces a repeat joiner's record, so he is listed once.
  members[m.userId] = member;

  req.reply(proto::build(
      proto::RoomJoinAck{m.userId, m.roomId, req.in.ip, req.in.port, {}}));
  proto::RoomUserList list{m.roomId, base::oleNowLocal(), {}};
  for (const auto& [userId, other] : members) {
    list.users.push_back(other.user);
    // The list includes the joiner and goes out in chunks: if kUserListChunk were 2, five members
    // would give replies of 2, 2 and 1 users.
    if (list.users.size() == proto::kUserListChunk) {
      req.reply(proto::build(list));
      list.users.clear();
    }
  }
  if (!list.users.empty()) req.reply(proto::build(list));
  req.reply(proto::build(proto::RoomMediaServers{m.roomId, ctx_.config.mediaServers}));
  if (!again) {
    auto notice = proto::build(proto::RoomUserEntered{m.roomId, member.user});
    for (const auto& [userId, other] : members) {
      if (userId != m.userId) sendTo(req.out, Peer{other.localPort, other.ip, other.port}, notice);
    }
  }
  ctx_.log.info("enter room=" + std::to_string(m.roomId) + " " +
                who(static_cast<std::int32_t>(m.userId), req.in.ip, req.in.port));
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
  // A leave from a sender that checkedMember rejects is ignored without a reply.
  if (!ctx_.sessions.checkedMember(p, req.in)) return;
  ctx_.sessions.removeMember(p.roomId, p.userId, "leave", req.out);
}

void RoomHandlers::onRoomCollect(const proto::RoomCollect&, const Request& req) {
  unhandled_.drop(proto::cmdRoomCollect, req);
}

}  // namespace server
