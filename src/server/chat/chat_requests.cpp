#include "server/chat/chat_requests.h"

#include <string>

#include "base/ole_date.h"
#include "base/text.h"
#include "proto/room_admin_records.h"
#include "server/hall/password_hash.h"
#include "server/room/room_broadcast.h"
#include "server/admin/room_rights.h"

namespace server {

namespace {

// 1..6 from the server's own random source, without the bias of a plain remainder.
std::int32_t drawDie() {
  constexpr std::uint32_t kLimit = 0xffffffffu - 0xffffffffu % 6;
  for (;;) {
    const std::uint32_t value = random32();
    if (value < kLimit) return static_cast<std::int32_t>(value % 6) + 1;
  }
}

proto::RoomPrefix prefixOf(const proto::RoomHeader& h) {
  return proto::RoomPrefix{h.userId, h.roomId, h.sessionValue, 0, 0};
}

}  // namespace

std::int32_t RoomChatHandlers::refusal(const RoomMember& sender, std::uint32_t roomId, bool whisper,
                                       const Request& req) {
  const proto::RoomUser& u = sender.user;
  if (bans_.banned(roomId, u.userId, req.now)) return kRefusedBanned;
  const auto room = ctx_.store.room(static_cast<std::int32_t>(roomId));
  if (!room) return kRefusedPublicChat;
  const auto bits = static_cast<std::uint32_t>(room->info.chatBits);
  // Registered users without a role and guests need the room's permission bits: bit 0 and
  // 1 for registered users' public and private lines, 2 and 3 for guests'.
  const bool registered = u.level == kLevelRegistered && u.roomRole == kRoleNone;
  const bool guest = u.level == kLevelGuest;
  if (registered || guest) {
    const std::uint32_t bit = (guest ? 2 : 0) + (whisper ? 1 : 0);
    if (!base::bitIsSet(bits, bit)) return whisper ? kRefusedPrivateChat : kRefusedPublicChat;
  }
  if (isPlainUser(u) &&
      !pace_.chatAllowed(sender.sessionValue, sender.joinedAt, room->info.chatIntervalSeconds, req.now)) {
    return kRefusedInterval;
  }
  if (!pace_.lineAllowed(sender.sessionValue, req.now)) return kRefusedInterval;
  return 0;
}

void RoomChatHandlers::onRoomSendChat(const proto::RoomSendChat& m, const Request& req) {
  const proto::RoomPrefix& p = m.prefix;
  RoomMember* sender = ctx_.sessions.checkedMember(p, req.in);
  if (!sender) return;
  RoomMembers& members = ctx_.sessions.members(p.roomId);
  // "悄悄" with nobody chosen is an ordinary public line, as the client sends it.
  const bool whisper = m.whisper && m.addressee != 0;
  if (m.addressee != 0 && (m.addressee == p.userId || !members.contains(m.addressee))) {
    // The client checks its addressee before sending; this one is gone or is the sender.
    if (ctx_.log.enabled(LogLevel::Debug)) {
      ctx_.log.debug("chat dropped: addressee " + std::to_string(m.addressee) + " not in room=" +
                     std::to_string(p.roomId) + " " + who(static_cast<std::int32_t>(p.userId), req.in.ip, req.in.port));
    }
    return;
  }
  if (std::int32_t reason = refusal(*sender, p.roomId, whisper, req)) {
    req.reply(proto::build(proto::RoomChatRefused{p.userId, p.roomId, reason}));
    return;
  }
  const std::string text = cutToChatLimit(m.text);
  // A size no font dialog offers is brought into its range, not passed on as sent.
  const std::int32_t fontSize = proto::clampChatFontSize(m.fontSize);
  if (whisper) {
    toMember(members, m.addressee,
             proto::build(proto::RoomWhisper{p.userId, p.roomId, m.addressee, p.userId, m.time, true,
                                             m.autoReply, 0, m.fontName, fontSize, m.fontColor,
                                             m.fontStyle, text}),
             req.out);
    return;
  }
  toRoom(members,
         proto::build(proto::RoomChat{p.userId, p.roomId, m.addressee, m.time, false, m.autoReply, 0,
                                      m.fontName, fontSize, m.fontColor, m.fontStyle, text}),
         req.out, p.userId);
}

void RoomChatHandlers::onRoomSendFunWord(const proto::RoomSendFunWord& m, const Request& req) {
  const proto::RoomPrefix& p = m.prefix;
  RoomMember* sender = ctx_.sessions.checkedMember(p, req.in);
  if (!sender) return;
  RoomMembers& members = ctx_.sessions.members(p.roomId);
  auto answer = [&](std::int32_t result) {
    req.reply(proto::build(proto::RoomSendFunWordAck{p.userId, p.roomId, m.addressee, result}));
  };
  if (m.addressee == p.userId) return answer(kFunWordToSelf);
  if (!members.contains(m.addressee)) return answer(kFunWordAddresseeGone);
  // The same rules as a chat line: a banned or paced sender sends no words either.
  if (m.wordIndex < kFirstWordNumber || m.wordIndex > kLastWordNumber ||
      bans_.banned(p.roomId, p.userId, req.now) || !pace_.funWordAllowed(sender->sessionValue, req.now)) {
    if (ctx_.log.enabled(LogLevel::Debug)) {
      ctx_.log.debug("fun word " + std::to_string(m.wordIndex) + " dropped " +
                     who(static_cast<std::int32_t>(p.userId), req.in.ip, req.in.port));
    }
    return;
  }
  answer(kFunWordSent);
  // The sender shows his words when they come back, like everybody else.
  toRoom(members,
         proto::build(proto::RoomFunWord{p.userId, p.roomId, m.addressee,
                                         static_cast<std::int32_t>(m.wordIndex), base::oleNowLocal()}),
         req.out);
}

void RoomChatHandlers::onRoomThrowDice(const proto::RoomThrowDice& m, const Request& req) {
  const proto::RoomPrefix p = prefixOf(m.header);
  RoomMember* thrower = ctx_.sessions.checkedMember(p, req.in);
  if (!thrower) return;
  // Registered users and guests without a role may not throw; the client says so itself.
  if (isPlainUser(thrower->user) || !pace_.diceAllowed(thrower->sessionValue, req.now)) {
    if (ctx_.log.enabled(LogLevel::Debug)) {
      ctx_.log.debug("dice dropped " + who(static_cast<std::int32_t>(p.userId), req.in.ip, req.in.port));
    }
    return;
  }
  toRoom(ctx_.sessions.members(p.roomId),
         proto::build(proto::RoomDice{p.userId, p.roomId, drawDie(), drawDie()}), req.out);
}

void RoomChatHandlers::tick(base::TickMs now, Out& out) {
  for (auto [roomId, userId] : bans_.expire(now)) {
    if (!ctx_.sessions.isMember(roomId, userId)) continue;
    RoomMembers& members = ctx_.sessions.members(roomId);
    members.at(userId).user.chatBanned = false;
    toRoom(members, proto::build(proto::RoomChatBanned{0, roomId, true, 0, userId}), out);
  }
  pace_.prune(now);
}

}  // namespace server
