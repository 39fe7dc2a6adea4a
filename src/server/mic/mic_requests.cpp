#include "server/mic/mic_requests.h"

#include <algorithm>

#include "proto/commands.h"
#include "server/room/room_broadcast.h"
#include "server/admin/room_rights.h"

namespace server {

namespace {

// Mic kinds above this are never granted; bit 7 of a kind byte is not part of the kind.
constexpr std::uint8_t kHighestKind = kMicQueue;

bool isPrivateKind(std::uint8_t kind) { return kind >= kMicPrivateFirst && kind <= kMicPrivatePaid; }

// What one "add mic time" gives: five minutes.
constexpr std::uint32_t kAddedMicTimeMs = 5 * 60000;
// The most time a free mic is given. Clients take a mic time from here up for a mic without
// a free-mic limit and offer no more; far below where the 32-bit count of milliseconds
// would wrap round to a short time.
constexpr std::uint32_t kMaxMicTimeMs = 60000000;

}  // namespace

RoomMicHandlers::RoomMicHandlers(ServerContext& ctx) : ctx_(ctx), unhandled_(ctx) {
  ctx_.sessions.onDeparture([this](std::uint32_t roomId, std::uint32_t userId, Out& out) {
    departed(roomId, userId, ctx_.now, out);
  });
}

RoomMembers* RoomMicHandlers::membersOf(std::uint32_t roomId) {
  // members() would open an empty room; look the room up instead.
  auto& rooms = ctx_.sessions.rooms();
  auto it = rooms.find(roomId);
  return it == rooms.end() ? nullptr : &ctx_.sessions.members(roomId);
}

std::size_t RoomMicHandlers::publicCount(std::uint32_t roomId) const {
  const RoomState* room = ctx_.rooms.find(roomId);
  if (!room || room->room.info.publicMics <= 0) return 0;
  return static_cast<std::size_t>(room->room.info.publicMics);
}

std::uint32_t RoomMicHandlers::openMics(std::uint32_t roomId) const {
  const RoomState* room = ctx_.rooms.find(roomId);
  if (!room) return 0;
  // Bit 2i of the room's mic bits opens public mic i, as the settings dialog saves them and
  // the clients' panels read them; a mic past the room's count is never open.
  const auto bits = static_cast<std::uint32_t>(room->room.info.micBits);
  std::uint32_t open = 0;
  for (std::size_t i = 0; i < publicCount(roomId) && 2 * i < 32; ++i) {
    if ((bits >> (2 * i)) & 1u) open |= 1u << i;
  }
  return open;
}

std::uint32_t RoomMicHandlers::freeMicTimeMs(std::uint32_t roomId) const {
  const RoomState* room = ctx_.rooms.find(roomId);
  if (!room || room->room.info.freeMicMinutes <= 0) return 0;
  return static_cast<std::uint32_t>(room->room.info.freeMicMinutes) * 60000u;
}

void RoomMicHandlers::onRoomGetMicStream(const proto::RoomGetMicStream& m, const Request& req) {
  const proto::RoomPrefix p{m.header.userId, m.header.roomId, m.header.sessionValue, 0, 0};
  if (!ctx_.sessions.checkedMember(p, req.in)) return;
  const RoomMics* mics = ctx_.mics.find(p.roomId);
  auto index = ctx_.mics.publicIndexOf(p.roomId, m.user);
  // Only public mics' streams are everybody's; a private one is told to allowed viewers.
  if (!mics || !index) return;
  const PublicMic& mic = mics->publicMics[*index];
  proto::MicEntry entry{static_cast<std::int8_t>(*index), mic.userId, kMicPublic, mic.micTimeMs,
                        mic.stream};
  req.reply(proto::build(proto::RoomPublicMicStream{p.userId, p.roomId, entry}));
}

void RoomMicHandlers::onRoomMicRequest(const proto::RoomMicRequest& m, const Request& req) {
  const proto::RoomPrefix p{m.header.userId, m.header.roomId, m.header.sessionValue, 0, 0};
  RoomMember* member = ctx_.sessions.checkedMember(p, req.in);
  if (!member) return;
  const std::uint8_t kind = m.micKind & 0x7F;
  const std::uint8_t current = ctx_.mics.kindOf(p.roomId, p.userId);
  ctx_.log.info("mic request room=" + std::to_string(p.roomId) + " user=" +
                std::to_string(p.userId) + " kind=" + std::to_string(kind) + " holding=" +
                std::to_string(current));
  auto refuse = [&](std::int32_t result) {
    req.reply(proto::build(proto::RoomMicAck{p.userId, p.roomId, p.userId, result, current, 0, 0, {}}));
  };
  if (kind == current) return refuse(kMicSameKind);
  if (kind == kMicNone) return takeBack(p.roomId, p.userId, p.userId, req.now, req.out);
  if (kind > kHighestKind) return refuse(kMicNotAllowed);
  const proto::Rights rights = memberRights(ctx_.store, ctx_.config, member->user);
  if (((rights.micKinds >> kind) & 1u) == 0) return refuse(kMicNotAllowed);
  // Waiting in the queue is for those not on a mic; a paid mic needs its price.
  if (kind == kMicQueue && current != kMicNone) return refuse(kMicFailed);
  // The room's settings close public mics; with none open there is none to take or wait for.
  if (kind == kMicPublic && openMics(p.roomId) == 0) return refuse(kMicFailed);
  // A paid mic's price is a gift the site sells, a sane number of times.
  if (kind == kMicPrivatePaid &&
      (m.giftCount == 0 || m.giftCount > kMaxPaidGifts || m.giftId > 0x7FFFFFFF ||
       !ctx_.store.giftPrice(static_cast<std::int32_t>(m.giftId)))) {
    return refuse(kMicFailed);
  }
  grant(p.roomId, p.userId, kind, p.userId, m.giftId, m.giftCount, req.now, req.out);
}

void RoomMicHandlers::grant(std::uint32_t roomId, std::uint32_t userId, std::uint8_t kind,
                            std::uint32_t operatorId, std::uint32_t giftId, std::uint32_t giftCount,
                            base::TickMs now, Out& out) {
  RoomMembers* members = membersOf(roomId);
  if (!members || !members->contains(userId)) return;
  ctx_.mics.room(roomId, publicCount(roomId));
  // Moving from one mic to another gives the first up quietly: the change the room hears
  // is the new one.
  const Released was = ctx_.mics.release(roomId, userId);
  auto ack = [&](std::int32_t result, std::uint8_t newKind, std::uint8_t index, std::uint32_t time,
                 const std::string& stream) {
    toMember(*members, userId,
             proto::build(proto::RoomMicAck{userId, roomId, operatorId, result, newKind, index, time, stream}),
             out);
  };
  if (kind == kMicPublic) {
    const std::uint32_t time = freeMicTimeMs(roomId);
    if (auto index = ctx_.mics.takePublic(roomId, userId, time, now, openMics(roomId))) {
      const PublicMic& mic = ctx_.mics.find(roomId)->publicMics[*index];
      const auto i = static_cast<std::uint8_t>(*index);
      // The holder alone learns the key that publishes the name; the room hears the name.
      ack(kMicDone, kMicPublic, i, time, mic.publishPath);
      tellChange(roomId, userId, kMicPublic, i, time, mic.stream, out);
    } else if (ctx_.mics.enqueue(roomId, userId)) {
      ack(kMicQueuedInstead, kMicQueue, 0, 0, {});
      tellChange(roomId, userId, kMicQueue, 0, 0, {}, out);
      sendQueue(roomId, out);
    } else {
      ack(kMicFailed, kMicNone, 0, 0, {});
      if (was.kind != kMicNone) tellChange(roomId, userId, kMicNone, 0, 0, {}, out);
    }
  } else if (kind == kMicQueue) {
    if (ctx_.mics.enqueue(roomId, userId)) {
      ack(kMicDone, kMicQueue, 0, 0, {});
      tellChange(roomId, userId, kMicQueue, 0, 0, {}, out);
      sendQueue(roomId, out);
    } else {
      ack(kMicFailed, kMicNone, 0, 0, {});
    }
  } else if (isPrivateKind(kind)) {
    const PrivateMic& mic = ctx_.mics.takePrivate(roomId, userId, kind, giftId, giftCount);
    ack(kMicDone, kind, 0, 0, mic.publishPath);
    // The others hear of the private mic, never its stream: watching goes through its owner.
    tellChange(roomId, userId, kind, 0, 0, {}, out);
  }
  if (was.kind == kMicQueue && kind != kMicQueue) sendQueue(roomId, out);
  if (was.publicIndex) promoteQueue(roomId, now, out);
}

void RoomMicHandlers::takeBack(std::uint32_t roomId, std::uint32_t userId, std::uint32_t operatorId,
                               base::TickMs now, Out& out) {
  const Released was = ctx_.mics.release(roomId, userId);
  if (RoomMembers* members = membersOf(roomId)) {
    toMember(*members, userId,
             proto::build(proto::RoomMicAck{userId, roomId, operatorId, kMicDone, kMicNone, 0, 0, {}}), out);
  }
  if (was.kind == kMicNone) return;
  tellChange(roomId, userId, kMicNone, 0, 0, {}, out);
  if (was.kind == kMicQueue) sendQueue(roomId, out);
  if (was.publicIndex) promoteQueue(roomId, now, out);
}

void RoomMicHandlers::departed(std::uint32_t roomId, std::uint32_t userId, base::TickMs now, Out& out) {
  const Released was = ctx_.mics.release(roomId, userId);
  // What he watched and what he asked for goes with him; the owners' clients drop him from
  // their lists on his leaving notice.
  ctx_.mics.forgetViewer(roomId, userId);
  if (!membersOf(roomId)) {
    ctx_.mics.forget(roomId);
    return;
  }
  // His leaving notice already closes his panels; the queue and a freed mic still move.
  if (was.kind == kMicQueue) sendQueue(roomId, out);
  if (was.publicIndex) promoteQueue(roomId, now, out);
}

void RoomMicHandlers::promoteQueue(std::uint32_t roomId, base::TickMs now, Out& out) {
  RoomMembers* members = membersOf(roomId);
  // A freed mic the settings closed takes nobody: the queue waits for an open one.
  if (!members || !ctx_.mics.anyPublicFree(roomId, openMics(roomId))) return;
  // The first who waits and is still here takes the freed mic.
  while (auto next = ctx_.mics.popQueue(roomId)) {
    if (!members->contains(*next)) continue;
    grant(roomId, *next, kMicPublic, *next, 0, 0, now, out);
    sendQueue(roomId, out);
    return;
  }
}

void RoomMicHandlers::tellChange(std::uint32_t roomId, std::uint32_t userId, std::uint8_t kind,
                                 std::uint8_t index, std::uint32_t micTimeMs, const std::string& stream,
                                 Out& out) {
  RoomMembers* members = membersOf(roomId);
  if (!members) return;
  if (auto it = members->find(userId); it != members->end()) {
    it->second.user.micKind = kind;
    it->second.user.micTimeMs = micTimeMs;
    it->second.user.micElapsedMs = 0;
  }
  toRoom(*members,
         proto::build(proto::RoomMicChanged{0, roomId, userId, kind, index, micTimeMs, stream}), out,
         userId);
}

void RoomMicHandlers::sendQueue(std::uint32_t roomId, Out& out) {
  RoomMembers* members = membersOf(roomId);
  const RoomMics* mics = ctx_.mics.find(roomId);
  if (!members || !mics) return;
  proto::RoomMicQueue queue{0, roomId, {mics->queue.begin(), mics->queue.end()}};
  toRoom(*members, proto::build(queue), out);
}

void RoomMicHandlers::tick(base::TickMs now, Out& out) {
  std::vector<std::pair<std::uint32_t, std::uint32_t>> due;  // room, holder
  for (const auto& [roomId, mics] : ctx_.mics.rooms()) {
    for (const auto& [index, holder] : ctx_.mics.expired(roomId, now)) due.emplace_back(roomId, holder);
  }
  // A free mic's time ran out: it goes back as if its holder had left it himself.
  for (const auto& [roomId, holder] : due) takeBack(roomId, holder, holder, now, out);
  // A mic the settings opened while users waited takes the first of them.
  std::vector<std::uint32_t> opened;
  for (const auto& [roomId, mics] : ctx_.mics.rooms()) opened.push_back(roomId);
  std::erase_if(opened, [&](std::uint32_t roomId) { return !ctx_.mics.micsOpened(roomId, openMics(roomId)); });
  for (std::uint32_t roomId : opened) promoteQueue(roomId, now, out);
}

void RoomMicHandlers::onRoomHoldMic(const proto::RoomHoldMic& m, const Request& req) {
  const proto::RoomPrefix& p = m.prefix;
  RoomMember* op = ctx_.sessions.checkedMember(p, req.in);
  if (!op || m.user == p.userId) return;
  RoomMembers* members = membersOf(p.roomId);
  auto target = members ? members->find(m.user) : RoomMembers::iterator{};
  const bool present = members && target != members->end();
  auto answer = [&](std::int32_t result) {
    req.reply(proto::build(proto::RoomHoldMicAck{p.userId, p.roomId, result, m.user,
                                                 present ? target->second.user.nick : std::string(), m.takeOff}));
  };
  // 30032 results: 0 done, 1 no right, 2 not in the room, 3 public mics full, 4 failed.
  if (!present) return answer(m.takeOff ? 1 : 2);
  const proto::RightSet& right = memberRights(ctx_.store, ctx_.config, op->user).holdMic;
  const std::uint8_t current = ctx_.mics.kindOf(p.roomId, m.user);
  // A private mic taken away is its own message, which every client words for itself.
  if (m.takeOff && isPrivateKind(current) && proto::grants(right)) {
    return dropPrivate(p.roomId, p.userId, m.user, mayActOn(right, target->second.user), req);
  }
  if (!mayActOn(right, target->second.user)) return answer(1);
  if (m.takeOff) {
    if (current == kMicNone) return answer(1);
    answer(0);
    return takeBack(p.roomId, m.user, p.userId, req.now, req.out);
  }
  if (current != kMicNone) return answer(4);
  // Only onto a mic the room's settings keep open.
  ctx_.mics.room(p.roomId, publicCount(p.roomId));
  if (!ctx_.mics.anyPublicFree(p.roomId, openMics(p.roomId))) return answer(3);
  answer(0);
  grant(p.roomId, m.user, kMicPublic, p.userId, 0, 0, req.now, req.out);
}

void RoomMicHandlers::dropPrivate(std::uint32_t roomId, std::uint32_t operatorId, std::uint32_t userId,
                                  bool allowed, const Request& req) {
  if (!allowed) {
    return req.reply(proto::build(proto::RoomPrivateMicDropped{operatorId, roomId, userId, kDropOutranked}));
  }
  ctx_.mics.release(roomId, userId);
  RoomMembers* members = membersOf(roomId);
  if (!members) return;
  if (auto it = members->find(userId); it != members->end()) {
    it->second.user.micKind = kMicNone;
    it->second.user.micTimeMs = 0;
    it->second.user.micElapsedMs = 0;
  }
  ctx_.log.info("private mic dropped room=" + std::to_string(roomId) + " user=" + std::to_string(userId) +
                " by=" + std::to_string(operatorId));
  // The user, the operator and the others each read their own line from the one message; its
  // panel closes everywhere, so no mic change or hold answer is sent besides.
  toRoom(*members, proto::build(proto::RoomPrivateMicDropped{operatorId, roomId, userId, kDropDone}), req.out);
}

void RoomMicHandlers::onRoomAddMicTime(const proto::RoomAddMicTime& m, const Request& req) {
  const proto::RoomPrefix& p = m.prefix;
  RoomMember* op = ctx_.sessions.checkedMember(p, req.in);
  if (!op) return;
  // 30034 results: 1 no such user, 2 no right, 3 not on a public mic.
  auto refuse = [&](std::uint8_t result) { req.reply(proto::build(proto::RoomAddMicTimeAck{p.userId, p.roomId, result})); };
  if (!memberRights(ctx_.store, ctx_.config, op->user).addMicTime) return refuse(2);
  RoomMember* target = nullptr;
  if (RoomMembers* members = membersOf(p.roomId)) {
    if (auto it = members->find(m.user); it != members->end()) target = &it->second;
  }
  if (!target) return refuse(1);
  const auto index = ctx_.mics.publicIndexOf(p.roomId, m.user);
  if (!index) return refuse(3);
  PublicMic& mic = ctx_.mics.room(p.roomId, publicCount(p.roomId)).publicMics[*index];
  // A mic without a limit has nothing to add to; a free mic gets five minutes more.
  if (mic.micTimeMs != 0 && mic.micTimeMs < kMaxMicTimeMs) {
    mic.micTimeMs = std::min(kMaxMicTimeMs, mic.micTimeMs + kAddedMicTimeMs);
  }
  target->user.micTimeMs = mic.micTimeMs;
  toRoom(*membersOf(p.roomId),
         proto::build(proto::RoomMicTimeAdded{m.user, p.roomId, target->user.nick, p.userId, op->user.nick}), req.out);
}

void RoomMicHandlers::onRoomMoveQueue(const proto::RoomMoveQueue& m, const Request& req) {
  const proto::RoomPrefix& p = m.prefix;
  RoomMember* op = ctx_.sessions.checkedMember(p, req.in);
  if (!op) return;
  if (!memberRights(ctx_.store, ctx_.config, op->user).moveQueue) {
    return req.reply(proto::build(proto::RoomMoveQueueAck{p.userId, p.roomId, 1}));
  }
  auto& queue = ctx_.mics.room(p.roomId, publicCount(p.roomId)).queue;
  const auto at = std::find(queue.begin(), queue.end(), m.user);
  if (at == queue.end()) return;
  // Never past either end; a move that changes nothing is not announced.
  const auto row = static_cast<std::size_t>(at - queue.begin());
  std::size_t to = row;
  switch (m.direction) {
    case proto::MoveDirection::FirstUp: to = 0; break;
    case proto::MoveDirection::MoveUp: to = row == 0 ? 0 : row - 1; break;
    case proto::MoveDirection::MoveDown: to = std::min(row + 1, queue.size() - 1); break;
    case proto::MoveDirection::LastDown: to = queue.size() - 1; break;
    default: return;
  }
  if (to == row) return;
  queue.erase(at);
  queue.insert(queue.begin() + static_cast<std::ptrdiff_t>(to), m.user);
  toRoom(*membersOf(p.roomId), proto::build(proto::RoomQueueMoved{p.userId, p.roomId, m.user, m.direction}), req.out);
}


}  // namespace server
