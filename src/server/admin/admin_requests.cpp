#include "server/admin/admin_requests.h"

#include <arpa/inet.h>

#include <algorithm>
#include <string>

#include "proto/commands.h"
#include "proto/room_session_records.h"
#include "server/room/room_broadcast.h"
#include "server/admin/room_rights.h"
#include "server/room/room_user_record.h"

namespace server {

proto::Rights RoomAdminHandlers::rightsOf(const RoomMember& member) {
  return memberRights(ctx_.store, ctx_.config, member.user);
}

std::optional<proto::RoomUser> RoomAdminHandlers::standingOf(std::uint32_t roomId, std::uint32_t userId) {
  RoomMembers& members = ctx_.sessions.members(roomId);
  if (auto it = members.find(userId); it != members.end()) return it->second.user;
  if (userId == 0 || userId >= kFirstGuestRoomId) return std::nullopt;
  const auto accountId = static_cast<std::int32_t>(userId);
  auto account = ctx_.store.account(accountId);
  if (!account) return std::nullopt;
  return roomUserRecord(ctx_.store, ctx_.rooms, roomId, accountId, userId, account->nick);
}

void RoomAdminHandlers::refused(const char* what, const proto::RoomPrefix& p, std::uint32_t target,
                                const Request& req) {
  ctx_.log.info(std::string(what) + " refused room=" + std::to_string(p.roomId) +
                " target=" + std::to_string(target) + " " +
                who(static_cast<std::int32_t>(p.userId), req.in.ip, req.in.port));
}

void RoomAdminHandlers::done(const char* what, const proto::RoomPrefix& p, std::uint32_t target,
                             const Request& req) {
  ctx_.log.info(std::string(what) + " room=" + std::to_string(p.roomId) + " target=" +
                std::to_string(target) + " " +
                who(static_cast<std::int32_t>(p.userId), req.in.ip, req.in.port));
}

void RoomAdminHandlers::onRoomGetUserInfo(const proto::RoomGetUserInfo& m, const Request& req) {
  const proto::RoomPrefix& p = m.prefix;
  if (!ctx_.sessions.checkedMember(p, req.in)) return;
  // Only the profile of someone in the same room, and never the account's balances or
  // password. Phone, mobile, e-mail and QQ reach only their owner: anyone may enter a room,
  // and a stranger's contact details are not the room's to hand out. An unknown user or a
  // guest gets an empty profile under his id, so the dialog opens and the time-out clears.
  proto::RoomUserInfo info{p.userId, p.roomId, {}};
  info.profile.userId = m.user;
  RoomMembers& members = ctx_.sessions.members(p.roomId);
  auto target = members.find(m.user);
  if (target != members.end()) {
    info.profile.nick = target->second.user.nick;
    if (m.user < kFirstGuestRoomId) {
      if (auto account = ctx_.store.account(static_cast<std::int32_t>(m.user))) {
        const Profile& profile = account->profile;
        info.profile.sex = static_cast<std::uint8_t>(profile.sex != 0);
        info.profile.age = profile.age;
        info.profile.country = profile.country;
        info.profile.province = profile.province;
        info.profile.note = profile.note;
        if (m.user == p.userId) {
          info.profile.phone = profile.phone;
          info.profile.mobile = profile.mobile;
          info.profile.email = profile.email;
          info.profile.qq = profile.qq;
        }
      }
    }
  }
  req.reply(proto::build(info));
}

void RoomAdminHandlers::onRoomGetUserIP(const proto::RoomGetUserIP& m, const Request& req) {
  const proto::RoomPrefix p{m.header.userId, m.header.roomId, m.header.sessionValue, 0, 0};
  RoomMember* asker = ctx_.sessions.checkedMember(p, req.in);
  if (!asker) return;
  proto::RoomUserIP answer{p.userId, p.roomId, m.user, 0, kUserIPGone};
  RoomMembers& members = ctx_.sessions.members(p.roomId);
  auto target = members.find(m.user);
  if (target != members.end()) {
    // The address is told only to a member whose rights name the target's role or level.
    const proto::Rights rights = memberRights(ctx_.store, ctx_.config, asker->user);
    if (mayActOn(rights.seeIP, target->second.user)) {
      answer.result = kUserIPDone;
      answer.address = target->second.ip;
    } else {
      answer.result = kUserIPNotAllowed;
    }
  }
  req.reply(proto::build(answer));
  if (answer.result == kUserIPDone) {
    ctx_.log.info("address told room=" + std::to_string(p.roomId) + " target=" + std::to_string(m.user) +
                  " " + who(static_cast<std::int32_t>(p.userId), req.in.ip, req.in.port));
  }
}

void RoomAdminHandlers::onRoomKick(const proto::RoomKick& m, const Request& req) {
  const proto::RoomPrefix& p = m.prefix;
  RoomMember* actor = ctx_.sessions.checkedMember(p, req.in);
  if (!actor) return;
  auto answer = [&](std::int32_t result) {
    req.reply(proto::build(proto::RoomKickAck{p.userId, p.roomId, result, 0, m.user}));
  };
  RoomMembers& members = ctx_.sessions.members(p.roomId);
  auto target = members.find(m.user);
  if (target == members.end() || m.user == p.userId || m.kind < 1 || m.kind > 3) {
    refused("put out (no such target)", p, m.user, req);
    return answer(kKickRefused);
  }
  const proto::RoomUser& victim = target->second.user;
  const proto::Rights rights = rightsOf(*actor);
  bool allowed = mayActOn(rights.kick, victim) && !shieldedFrom(victim, actor->user);
  // Barring the id needs the black-list right and an account to bar; blocking the address
  // needs the address right, and the address must hold nobody the actor may not bar.
  const std::uint32_t hostOrder = ntohl(target->second.ip);
  if (m.kind == 2) allowed = allowed && mayActOn(rights.blackUsers, victim) && victim.level != kLevelGuest;
  if (m.kind == 3) {
    allowed = allowed && mayActOn(rights.blackIPs, victim) &&
              rangeSparesTheUnbarrable(p.roomId, *actor, rights, hostOrder, hostOrder);
  }
  if (!allowed) {
    refused("put out (no right)", p, m.user, req);
    return answer(kKickRefused);
  }
  // A bar the room has no room left for is refused as a whole, as the black list's own
  // request is: the put-out never claims a bar it did not make.
  const RoomState* room = ctx_.rooms.find(p.roomId);
  const bool listFull =
      !room || (m.kind == 2 && room->blackUsers.size() >= kMaxBlackUsers &&
                !room->blackUsers.contains(static_cast<std::int32_t>(m.user))) ||
      (m.kind == 3 && room->blackIPs.size() >= kMaxBlackIPRanges);
  if (listFull) {
    refused("put out (black list full)", p, m.user, req);
    return answer(kKickRefused);
  }
  if (m.kind == 2) {
    ctx_.rooms.addBlackUser(p.roomId, static_cast<std::int32_t>(m.user));
  } else if (m.kind == 3) {
    ctx_.rooms.addBlackIP(p.roomId, hostOrder, hostOrder);
  }
  answer(0);
  // Everybody who holds his record, the put-out user too, hears it before he is gone: his
  // client ends the room.
  toHoldersOf(members, target->second,
              proto::build(proto::RoomKicked{static_cast<std::int32_t>(p.userId), p.roomId, m.kind, m.user}),
              req.out);
  done("put out", p, m.user, req);
  ctx_.sessions.removeMember(p.roomId, m.user, "put out", req.out);
}

void RoomAdminHandlers::onRoomBanChat(const proto::RoomBanChat& m, const Request& req) {
  const proto::RoomPrefix& p = m.prefix;
  RoomMember* actor = ctx_.sessions.checkedMember(p, req.in);
  if (!actor) return;
  // The client sends the user's flag as it knows it: set, it asks to lift the ban.
  const bool lift = m.bannedNow;
  auto answer = [&](std::int32_t result) {
    req.reply(proto::build(proto::RoomBanChatAck{p.userId, p.roomId, result, lift, m.user}));
  };
  RoomMembers& members = ctx_.sessions.members(p.roomId);
  auto target = members.find(m.user);
  if (target == members.end()) return answer(kBanTargetGone);
  const proto::Rights rights = memberRights(ctx_.store, ctx_.config, actor->user);
  if (m.user == p.userId || !mayActOn(rights.banChat, target->second.user) ||
      shieldedFrom(target->second.user, actor->user)) {
    refused("chat ban", p, m.user, req);
    return answer(kBanNotAllowed);
  }
  std::int16_t minutes = 0;
  if (lift) {
    bans_.lift(p.roomId, m.user);
  } else {
    // The room record says after how many minutes (1 … 60) a ban ends by itself.
    const auto room = ctx_.store.room(static_cast<std::int32_t>(p.roomId));
    minutes = std::clamp<std::int16_t>(room ? room->info.banMinutes : kBanMaxMinutes, 1, kBanMaxMinutes);
    if (!bans_.ban(p.roomId, m.user, minutes, req.now)) {
      ++ctx_.drops.overCap;
      return answer(kBanNotAllowed);
    }
  }
  target->second.user.chatBanned = !lift;
  answer(kBanDone);
  toHoldersOf(members, target->second, proto::build(proto::RoomChatBanned{p.userId, p.roomId, lift, minutes, m.user}),
              req.out);
  ctx_.log.info(std::string(lift ? "chat ban lifted" : "chat ban") + " room=" + std::to_string(p.roomId) +
                " target=" + std::to_string(m.user) + " " +
                who(static_cast<std::int32_t>(p.userId), req.in.ip, req.in.port));
}

void RoomAdminHandlers::onRoomPostNotice(const proto::RoomPostNotice& m, const Request& req) {
  const proto::RoomPrefix& p = m.prefix;
  RoomMember* poster = ctx_.sessions.checkedMember(p, req.in);
  if (!poster) return;
  // Nothing answers a refused notice: the client has refused it already, with its own text.
  if (!memberRights(ctx_.store, ctx_.config, poster->user).postNotice) {
    ctx_.log.info("notice refused (no right) room=" + std::to_string(p.roomId) + " " +
                  who(static_cast<std::int32_t>(p.userId), req.in.ip, req.in.port));
    return;
  }
  toRoom(ctx_.sessions.members(p.roomId),
         proto::build(proto::RoomNotice{p.userId, p.roomId, poster->user.nick, cutToChatLimit(m.text)}),
         req.out);
}

void RoomAdminHandlers::onRoomForceClear(const proto::RoomForceClear& m, const Request& req) {
  RoomMember* actor =
      ctx_.sessions.checkedMember(proto::RoomPrefix{m.userId, m.roomId, m.sessionValue, 0, 0}, req.in);
  if (!actor) return;
  if (!m.confirmed || !memberRights(ctx_.store, ctx_.config, actor->user).roomSettings) {
    ctx_.log.info("force clear refused room=" + std::to_string(m.roomId) + " " +
                  who(static_cast<std::int32_t>(m.userId), req.in.ip, req.in.port));
    return;
  }
  RoomMembers& members = ctx_.sessions.members(m.roomId);
  if (m.user == 0) {
    toRoom(members, proto::build(proto::RoomClearScreen{m.roomId}), req.out);
    return;
  }
  // Only the cleared user's client acts on it; nobody else needs to hear of it.
  toMember(members, m.user, proto::build(proto::RoomForceClearDone{m.user, m.roomId}), req.out);
}

}  // namespace server
