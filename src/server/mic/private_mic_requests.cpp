// Watching private mics on the room server: who may watch which kind (anyone, friends, after
// the owner's yes, after paying), the tickets that let a viewer play a private stream through
// the media gate, stopping and forbidding, friends kept in the store, and recording requests
// relayed only with the recorded user's own answer.

#include "proto/commands.h"
#include "server/room/room_broadcast.h"
#include "server/mic/mic_requests.h"
#include "server/admin/room_rights.h"

namespace server {

namespace {

proto::RoomPrefix prefixOf(const proto::RoomHeader& h) { return {h.userId, h.roomId, h.sessionValue, 0, 0}; }

}  // namespace

RoomMember* RoomMicHandlers::memberOf(std::uint32_t roomId, std::uint32_t userId) {
  RoomMembers* members = membersOf(roomId);
  if (!members) return nullptr;
  auto it = members->find(userId);
  return it == members->end() ? nullptr : &it->second;
}

RoomMember* RoomMicHandlers::checkedByAddress(std::uint32_t userId, std::uint32_t roomId, const Request& req) {
  const RoomMember* known = memberOf(roomId, userId);
  return ctx_.sessions.checkedMember({userId, roomId, known ? known->sessionValue : 0, 0, 0}, req.in);
}

void RoomMicHandlers::letWatch(std::uint32_t roomId, std::uint32_t owner, std::uint32_t viewer, Out& out) {
  RoomMembers* members = membersOf(roomId);
  const PrivateMic* mic = ctx_.mics.privateMic(roomId, owner);
  if (!members || !mic) return;
  const RoomMember* watcher = memberOf(roomId, viewer);
  if (!watcher) return;
  const std::uint8_t kind = mic->kind;
  // The ticket plays from the address the viewer talks to the room from, and from no other.
  const auto stream = ctx_.mics.admit(roomId, owner, viewer, watcher->ip);
  if (!stream) return;
  toMember(*members, viewer, proto::build(proto::RoomConnectMicGranted{viewer, roomId, owner, kind, *stream}), out);
  toMember(*members, owner, proto::build(proto::RoomConnectMic{{owner, roomId, 0, 0, 0}, viewer, false}), out);
}

void RoomMicHandlers::refuseWatch(std::uint32_t roomId, std::uint32_t owner, std::uint32_t viewer,
                                  std::int32_t result, const Request& req) {
  req.reply(proto::build(proto::RoomConnectMicFailed{viewer, roomId, owner, result}));
}

void RoomMicHandlers::onRoomConnectMic(const proto::RoomConnectMic& m, const Request& req) {
  const proto::RoomPrefix& p = m.prefix;
  RoomMember* asker = ctx_.sessions.checkedMember(p, req.in);
  if (!asker || m.user == p.userId) return;
  PrivateMic* mic = ctx_.mics.privateMic(p.roomId, m.user);
  if (!mic || !memberOf(p.roomId, m.user)) return refuseWatch(p.roomId, m.user, p.userId, kWatchOwnerGone, req);
  if (!memberRights(ctx_.store, ctx_.config, asker->user).watchPrivateMic) {
    return refuseWatch(p.roomId, m.user, p.userId, kWatchRefused, req);
  }
  // Asking again once let in hands out the same ticket: nothing is asked or paid twice.
  if (mic->viewers.contains(p.userId)) return letWatch(p.roomId, m.user, p.userId, req.out);
  switch (mic->kind) {
    case kMicPrivateFriends:
      if (!ctx_.store.areFriends(static_cast<std::int32_t>(m.user), static_cast<std::int32_t>(p.userId))) {
        return refuseWatch(p.roomId, m.user, p.userId, kWatchNotFriend, req);
      }
      return letWatch(p.roomId, m.user, p.userId, req.out);
    case kMicPrivateConfirm: {
      // Registered users and guests without a room role are never put to the owner.
      if (isPlainUser(asker->user)) {
        return refuseWatch(p.roomId, m.user, p.userId, kWatchRefused, req);
      }
      if (mic->asking.size() >= MicBoard::kMaxWaiting) return refuseWatch(p.roomId, m.user, p.userId, kWatchRefused, req);
      mic->asking.insert(p.userId);
      if (RoomMembers* members = membersOf(p.roomId)) {
        toMember(*members, m.user,
                 proto::build(proto::RoomConnectMic{{m.user, p.roomId, 0, 0, 0}, p.userId, true}), req.out);
      }
      return;
    }
    case kMicPrivatePaid:
      // The price comes from the owner's mic, never from the asker.
      req.reply(proto::build(proto::RoomPaidMicOffer{p.userId, p.roomId, m.user,
                                                     static_cast<std::int32_t>(mic->giftId),
                                                     static_cast<std::int32_t>(mic->giftCount)}));
      return;
    default:
      return letWatch(p.roomId, m.user, p.userId, req.out);
  }
}

void RoomMicHandlers::onRoomConnectMicAnswer(const proto::RoomConnectMicAnswer& m, const Request& req) {
  const proto::RoomPrefix p = prefixOf(m.header);
  if (!ctx_.sessions.checkedMember(p, req.in)) return;
  PrivateMic* mic = ctx_.mics.privateMic(p.roomId, p.userId);
  // Only a question the owner was asked is answered; a late answer for a mic he left, or
  // for an asker who left, changes nothing.
  if (!mic || mic->kind != kMicPrivateConfirm || mic->asking.erase(m.user) == 0) return;
  RoomMembers* members = membersOf(p.roomId);
  if (!members || !members->contains(m.user)) return;
  toMember(*members, m.user, proto::build(proto::RoomConnectMicAnswer{{m.user, p.roomId, 0}, p.userId, m.granted}),
           req.out);
  if (m.granted) letWatch(p.roomId, p.userId, m.user, req.out);
}

void RoomMicHandlers::onRoomStopWatch(const proto::RoomStopWatch& m, const Request& req) {
  const proto::RoomPrefix p = prefixOf(m.header);
  if (!ctx_.sessions.checkedMember(p, req.in)) return;
  if (!ctx_.mics.dismiss(p.roomId, m.user, p.userId)) return;
  if (RoomMembers* members = membersOf(p.roomId)) {
    toMember(*members, m.user, proto::build(proto::RoomStopWatch{{m.user, p.roomId, 0}, p.userId}), req.out);
  }
}

void RoomMicHandlers::onRoomForbidWatch(const proto::RoomForbidWatch& m, const Request& req) {
  const proto::RoomPrefix p = prefixOf(m.header);
  if (!ctx_.sessions.checkedMember(p, req.in)) return;
  const RoomMember* viewer = memberOf(p.roomId, m.user);
  const std::string name = viewer ? viewer->user.nick : std::string();
  if (!ctx_.mics.privateMic(p.roomId, p.userId)) {
    return req.reply(proto::build(proto::RoomForbidWatchAck{p.userId, p.roomId, kForbidRefused, m.user, name}));
  }
  const bool watched = ctx_.mics.dismiss(p.roomId, p.userId, m.user);
  req.reply(proto::build(proto::RoomForbidWatchAck{p.userId, p.roomId, kForbidDone, m.user, name}));
  if (watched && viewer) {
    toMember(*membersOf(p.roomId), m.user, proto::build(proto::RoomForbidWatch{{m.user, p.roomId, 0}, p.userId}),
             req.out);
  }
}

void RoomMicHandlers::sendPaidAck(std::uint32_t roomId, std::uint32_t viewer, std::uint8_t result,
                                  const Request& req) {
  const auto account = ctx_.store.account(static_cast<std::int32_t>(viewer));
  req.reply(proto::build(proto::RoomBuyPaidMicAck{viewer, roomId, account ? account->coins : 0, result}));
}

void RoomMicHandlers::onRoomBuyPaidMic(const proto::RoomBuyPaidMic& m, const Request& req) {
  const proto::RoomPrefix p = prefixOf(m.header);
  if (!ctx_.sessions.checkedMember(p, req.in) || m.owner == p.userId) return;
  const PrivateMic* mic = ctx_.mics.privateMic(p.roomId, m.owner);
  if (!mic || mic->kind != kMicPrivatePaid || !memberOf(p.roomId, m.owner)) {
    return sendPaidAck(p.roomId, p.userId, kPaidMicGone, req);
  }
  // Paid once, watched for as long as the mic is held: a repeated purchase costs nothing.
  if (mic->viewers.contains(p.userId)) {
    sendPaidAck(p.roomId, p.userId, kPaidDone, req);
    return letWatch(p.roomId, m.owner, p.userId, req.out);
  }
  // The viewer pays what he was offered and agreed to, never more: an owner who re-opened
  // at another price since the offer has a different mic now, and the purchase fails as
  // for a mic that is gone. Asking again brings the new offer.
  if (static_cast<std::uint32_t>(m.giftId) != mic->giftId || static_cast<std::uint32_t>(m.giftCount) != mic->giftCount) {
    ctx_.log.info("paid mic refused (terms changed) room=" + std::to_string(p.roomId) + " viewer=" +
                  std::to_string(p.userId) + " owner=" + std::to_string(m.owner));
    return sendPaidAck(p.roomId, p.userId, kPaidMicGone, req);
  }
  const auto price = ctx_.store.giftPrice(static_cast<std::int32_t>(mic->giftId));
  if (!price) return sendPaidAck(p.roomId, p.userId, kPaidMicGone, req);
  const std::int64_t coins = static_cast<std::int64_t>(*price) * mic->giftCount;
  if (!ctx_.store.pay(static_cast<std::int32_t>(p.userId), static_cast<std::int32_t>(m.owner), coins)) {
    return sendPaidAck(p.roomId, p.userId, kPaidCoinsShort, req);
  }
  ctx_.log.info("paid mic room=" + std::to_string(p.roomId) + " viewer=" + std::to_string(p.userId) +
                " owner=" + std::to_string(m.owner) + " coins=" + std::to_string(coins));
  sendPaidAck(p.roomId, p.userId, kPaidDone, req);
  letWatch(p.roomId, m.owner, p.userId, req.out);
}

void RoomMicHandlers::onRoomFriendRequest(const proto::RoomFriendRequest& m, const Request& req) {
  const proto::RoomPrefix& p = m.prefix;
  if (!ctx_.sessions.checkedMember(p, req.in) || m.user == p.userId || m.user == 0) return;
  auto fail = [&](std::int32_t result) {
    req.reply(proto::build(proto::RoomFriendFailed{p.userId, p.roomId, m.user, result}));
  };
  if (!memberOf(p.roomId, m.user)) return fail(kFriendAskedGone);
  if (ctx_.store.areFriends(static_cast<std::int32_t>(p.userId), static_cast<std::int32_t>(m.user))) {
    return fail(kFriendAlready);
  }
  if (!ctx_.mics.remember(&RoomMics::friendAsks, p.roomId, p.userId, m.user)) return;
  toMember(*membersOf(p.roomId), m.user, proto::build(proto::RoomFriendRequest{{m.user, p.roomId, 0, 0, 0}, p.userId, true}),
           req.out);
}

void RoomMicHandlers::onRoomFriendAnswer(const proto::RoomFriendAnswer& m, const Request& req) {
  const proto::RoomPrefix p = prefixOf(m.header);
  if (!ctx_.sessions.checkedMember(p, req.in)) return;
  // Only the user who was asked answers, and only once: nobody makes himself a friend.
  if (!ctx_.mics.settle(&RoomMics::friendAsks, p.roomId, m.user, p.userId)) return;
  if (m.accepted) ctx_.store.addFriends(static_cast<std::int32_t>(m.user), static_cast<std::int32_t>(p.userId));
  if (RoomMembers* members = membersOf(p.roomId)) {
    toMember(*members, m.user, proto::build(proto::RoomFriendResult{m.user, p.roomId, m.accepted, p.userId}), req.out);
  }
}

void RoomMicHandlers::onRoomRemoveFriend(const proto::RoomRemoveFriend& m, const Request& req) {
  const proto::RoomPrefix& p = m.prefix;
  if (!ctx_.sessions.checkedMember(p, req.in)) return;
  if (!ctx_.store.removeFriends(static_cast<std::int32_t>(p.userId), static_cast<std::int32_t>(m.user))) return;
  // Whatever the friendship let either watch of the other ends with it.
  ctx_.mics.dismiss(p.roomId, p.userId, m.user);
  ctx_.mics.dismiss(p.roomId, m.user, p.userId);
  RoomMembers* members = membersOf(p.roomId);
  if (!members) return;
  for (std::uint32_t to : {p.userId, m.user}) {
    toMember(*members, to, proto::build(proto::RoomFriendRemoved{to, p.roomId, p.userId, m.user}), req.out);
  }
}

void RoomMicHandlers::onRoomRecordRequest(const proto::RoomRecordRequest& m, const Request& req) {
  const proto::RoomPrefix& p = m.prefix;
  if (!ctx_.sessions.checkedMember(p, req.in) || m.user == p.userId || !memberOf(p.roomId, m.user)) return;
  if (!ctx_.mics.remember(&RoomMics::recordAsks, p.roomId, p.userId, m.user)) return;
  toMember(*membersOf(p.roomId), m.user, proto::build(proto::RoomRecordRequest{{m.user, p.roomId, 0, 0, 0}, p.userId}),
           req.out);
}

void RoomMicHandlers::onRoomRecordAnswer(const proto::RoomRecordAnswer& m, const Request& req) {
  if (!checkedByAddress(m.userId, m.roomId, req)) return;
  // The consent relayed is the recorded user's own answer to a request that was made.
  if (!ctx_.mics.settle(&RoomMics::recordAsks, m.roomId, m.user, m.userId)) return;
  if (RoomMembers* members = membersOf(m.roomId)) {
    toMember(*members, m.user,
             proto::build(proto::RoomRecordAnswer{m.user, m.roomId, ctx_.mics.kindOf(m.roomId, m.userId), m.userId,
                                                  m.allowed}),
             req.out);
  }
}

}  // namespace server
