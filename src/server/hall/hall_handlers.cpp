/*
 * Answers hall requests: keep-alives, logout, finding a room, entering one, and web game reports.
 * Most requests are first matched to a live session by key, user id and address, and they are
 * ignored silently when none matches. Entering a room runs entryRefusal's checks in a fixed order,
 * then builds the user's own record and room record from the store, and registers a pending entry
 * whose session value goes back in the ack. The two failure answers reply when a request cannot be
 * served, taking the room id from the raw data when it parses and using 0 otherwise.
 */
#include "server/hall/hall_handlers.h"

#include <arpa/inet.h>

#include <algorithm>

#include "server/hall/password_hash.h"
#include "server/server_texts.h"

namespace server {

void HallHandlers::answerFindRoomFailure(const Request& req) {
  // When the data cannot be read, the answer names room 0.
  auto m = proto::read<proto::HallFindRoom>(req.in.data);
  req.reply(proto::build(
      proto::HallFindRoomAck{m ? m->roomId : 0, proto::kFindRoomServerClosed, 0}));
}

void HallHandlers::answerEnterRoomFailure(const Request& req) {
  proto::HallEnterRoomAck ack;
  if (auto m = proto::read<proto::HallEnterRoom>(req.in.data)) ack.roomId = m->roomId;
  ack.errorText = std::string(kTextServerBusy);
  req.reply(proto::build(ack));
}

void HallHandlers::onHallKeepAlive(const proto::HallKeepAlive& m, const Request& req) {
  HallSession* session = ctx_.sessions.checked(m.sessionKey, m.userId, req.in);
  if (!session) return;
  session->lastHeard = req.now;
  // Two of the ack's fields are filled from random32, cut to 32 and 16 bits.
  proto::HallKeepAliveAck ack{m.userId, 0, static_cast<std::int32_t>(random32()),
                           static_cast<std::int16_t>(random32())};
  req.reply(proto::build(ack));
}

void HallHandlers::onHallLogout(const proto::HallLogout& m, const Request& req) {
  if (!ctx_.sessions.checked(m.sessionKey, m.userId, req.in)) return;
  ctx_.sessions.end(m.sessionKey, "logout", req.now, req.out);
}

void HallHandlers::onHallFindRoom(const proto::HallFindRoom& m, const Request& req) {
  proto::HallFindRoomAck ack{m.roomId, proto::kFindRoomOk, 0};
  // This runs before the session check, so a client whose session has just ended is told it is not
  // logged in rather than getting no reply.
  if (ctx_.sessions.endedLately(m.sessionKey, m.userId, req.in)) {
    // The same client after its session ended (logged out, kicked, timed out).
    ack.result = proto::kFindRoomNotLoggedIn;
    req.reply(proto::build(ack));
    return;
  }
  HallSession* session = ctx_.sessions.checked(m.sessionKey, m.userId, req.in);
  if (!session) return;
  session->lastHeard = req.now;
  auto room = ctx_.store.room(m.roomId);
  if (!room) {
    ack.result = proto::kFindRoomMissing;
  } else if (room->closed || proto::roomPortForLine(room->info.line) == 0) {
    ack.result = proto::kFindRoomServerClosed;
  } else if (session->userId == 0 && !room->allowGuests) {
    ack.result = proto::kFindRoomPopularOnly;
  } else {
    // The selector is set only on success and stays 0 on every refusal.
    ack.selector = room->info.line;
  }
  req.reply(proto::build(ack));
}

proto::RoomInfo HallHandlers::roomRecordFor(const Room& room) const {
  return clientRoomRecord(room, ctx_.publicIP, ctx_.config.roomPorts);
}

proto::SelfInfo HallHandlers::selfInfoFor(const HallSession& session, const Room& room,
                                          std::uint32_t sessionValue) {
  Store& store = ctx_.store;
  proto::SelfInfo self;
  // The room record carries the session's room user id, not the account id.
  self.userId = session.roomUserId;
  self.sessionValue = sessionValue;
  self.nick = session.nick;
  self.level = kLevelGuest;
  // Guests keep kLevelGuest and no room role. For members the role is chosen in order: owner, then
  // the room's vice owner list, then the role the store holds for this room.
  if (session.userId != 0) {
    if (auto account = store.account(session.userId)) {
      self.level = account->level;
      self.memberType = account->memberType;
    }
    const auto userId = static_cast<std::uint32_t>(session.userId);
    const auto& vice = room.info.viceOwners;
    if (room.info.ownerId == userId) {
      self.roomRole = kRoleOwner;
    } else if (std::find(vice.begin(), vice.end(), userId) != vice.end()) {
      self.roomRole = kRoleViceOwner;
    } else {
      self.roomRole = store.roomRole(static_cast<std::int32_t>(room.info.roomId), session.userId);
    }
  }
  // A level or role with no template leaves the rights and role block at their defaults.
  if (auto level = store.roleTemplate(TemplateKind::Level, self.level)) {
    self.levelRights = level->rights;
  }
  if (self.roomRole != kRoleNone) {
    if (auto role = store.roleTemplate(TemplateKind::Role, self.roomRole)) {
      self.roleRights = role->rights;
      self.role = proto::RoleBlock{self.roomRole, role->picture, role->name, role->color,
                                   role->sortKey};
    }
  }
  return self;
}

proto::RoomUser HallHandlers::roomUserFor(const HallSession& session, const proto::SelfInfo& self) {
  proto::RoomUser user;
  user.userId = self.userId;
  user.nick = self.nick;
  user.level = self.level;
  user.memberType = self.memberType;
  user.roomRole = self.roomRole;
  user.role = self.role;
  if (auto level = ctx_.store.roleTemplate(TemplateKind::Level, self.level)) {
    user.levelName = level->name;
    user.levelPicture = level->picture;
    user.levelColor = level->color;
    user.levelSortKey = level->sortKey;
  }
  if (session.userId != 0) {
    if (auto account = ctx_.store.account(session.userId)) {
      user.headPicture = account->profile.headPicture;
      user.stealth = account->isHide != 0;
    }
  }
  return user;
}

std::optional<std::string_view> HallHandlers::barredFromRoom(const HallSession& session, const Room& room,
                                                             const Request& req) {
  const std::uint32_t roomId = room.info.roomId;
  // ntohl turns the address from network to host byte order before the entry rules compare it.
  switch (ctx_.rooms.entryBar(roomId, session.userId, ntohl(req.in.ip))) {
    case EntryBar::Address:
      ctx_.log.info("entry refused (address blocked) room=" + std::to_string(roomId) + " " +
                    who(session.userId, req.in.ip, req.in.port));
      return kTextAddressBlocked;
    case EntryBar::BlackList:
      ctx_.log.info("entry refused (black list) room=" + std::to_string(roomId) + " " +
                    who(session.userId, req.in.ip, req.in.port));
      return kTextBlackListed;
    case EntryBar::None:
      break;
  }
  // Guests skip the paying-room check, which needs an account.
  if (session.userId == 0) return std::nullopt;
  // A paying room asks its minimum of coins from everybody but those who run it.
  if (room.info.roomType == kRoomTypePaying && room.info.minCoins > 0 &&
      ctx_.rooms.roleOf(roomId, session.userId) == kRoleNone) {
    auto account = ctx_.store.account(session.userId);
    // A missing account counts as too few coins.
    if (!account || account->coins < room.info.minCoins) return kTextTooFewCoins;
  }
  return std::nullopt;
}

// An empty result lets the user in. The order matters: closed and popular-only come first, then
// the address and black-list bars and the paying minimum, and only then the owner's exemption.
// That exemption skips the capacity and password checks that follow.
std::string_view HallHandlers::entryRefusal(const HallSession& session, const Room& room,
                                            const proto::HallEnterRoom& m, const Request& req) {
  if (room.closed || proto::roomPortForLine(room.info.line) == 0) return kTextRoomClosed;
  if (session.userId == 0 && !room.allowGuests) return kTextPopularOnly;
  if (auto barred = barredFromRoom(session, room, req)) return *barred;
  // Nothing his vice owners can set (a password, the black lists) nor a room filled with
  // strangers keeps the owner out of his own room.
  if (session.userId > 0 && room.info.ownerId == static_cast<std::uint32_t>(session.userId)) return {};
  // Only newcomers are counted against the cap: a user who is already a member of the room is not
  // refused as full. A maxUsers of 0 or less means no cap.
  if (room.info.maxUsers > 0 && !ctx_.sessions.isMember(room.info.roomId, session.roomUserId) &&
      ctx_.sessions.memberCount(room.info.roomId) >= static_cast<std::size_t>(room.info.maxUsers)) {
    ++ctx_.drops.overCap;
    return kTextRoomFull;
  }
  if (room.info.password.empty()) return {};
  // Every attempt at a room's password costs, right or wrong: guessing is slow.
  if (!ctx_.limits.roomPassword(req.in.ip, m.userId, req.now)) {
    ++ctx_.drops.rateLimited;
    ctx_.log.info("room password refused (too often) room=" + std::to_string(m.roomId) + " " +
                  who(m.userId, req.in.ip, req.in.port));
    return kTextRoomPasswordTooOften;
  }
  // A plain string comparison, made only after the attempt has been counted against the rate
  // limit.
  if (m.roomPassword != room.info.password) {
    ctx_.log.info("room password refused room=" + std::to_string(m.roomId) + " " +
                  who(m.userId, req.in.ip, req.in.port));
    return proto::kRoomPasswordWrongText;
  }
  return {};
}

void HallHandlers::onHallEnterRoom(const proto::HallEnterRoom& m, const Request& req) {
  HallSession* session = ctx_.sessions.checked(m.sessionKey, m.userId, req.in);
  if (!session) return;
  proto::HallEnterRoomAck ack;
  ack.roomId = m.roomId;
  auto room = ctx_.store.room(m.roomId);
  if (!room) {
    ack.errorText = std::string(kTextRoomMissing);
    req.reply(proto::build(ack));
    return;
  }
  std::string_view refusal = entryRefusal(*session, *room, m, req);
  // A refusal other than closed or popular-only still carries the room record and its server
  // address.
  if (refusal != kTextRoomClosed && refusal != kTextPopularOnly) {
    ack.room = roomRecordFor(*room);
    ack.serverIP = ack.room.serverIP;
    ack.serverPort = ack.room.serverPort;
  }
  ack.errorText = std::string(refusal);
  if (refusal.empty()) {
    // Read everything first: a store failure leaves no entry behind.
    ack.self = selfInfoFor(*session, *room, 0);
    proto::RoomUser user = roomUserFor(*session, ack.self);
    // The session value returned by addPending replaces the 0 that selfInfoFor was given.
    ack.self.sessionValue = ctx_.sessions.addPending(
        PendingEntry{m.sessionKey, room->info.roomId, ack.room.serverPort, req.now, user});
  }
  req.reply(proto::build(ack));
}

void HallHandlers::onHallWebGame(const proto::HallWebGame& m, const Request& req) {
  // The report carries no session key: it must come from a session's own address.
  if (!ctx_.sessions.atAddress(m.userId, req.in)) return;
  if (!ctx_.limits.webGame(req.in.ip, m.userId, req.now)) {
    ++ctx_.drops.rateLimited;
    return;
  }
  // Reports are stored as sent, once the address and the rate limit have let them through.
  ctx_.store.addWebGameReport(m.userId, m.nick, m.gameName, m.value1, m.value2);
  ctx_.log.debug("web game \"" + m.gameName + "\" " + who(m.userId, req.in.ip, req.in.port));
}

}  // namespace server
