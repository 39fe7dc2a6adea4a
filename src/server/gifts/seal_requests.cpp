// Seals: stamping a user (20018), clearing a seal (20218) and seals running out.

#include "server/gifts/gift_requests.h"

#include <string>

namespace server {

namespace {

bool isGuestId(std::uint32_t userId) { return userId >= kFirstGuestRoomId; }

// Seal lengths are in minutes, while record date-times count days, so minutes / 1440 is a fraction
// of a day: a 60-minute seal adds about 0.0417.
constexpr double kMinutesPerDay = 24.0 * 60.0;

}  // namespace

// Each answer carries the stamper's balance as read after the outcome. A seal that is still
// running makes the request kSealTaken; one that has run out is replaced inside the same
// transaction that charges for the new one. Only after success is the member's copy updated and
// the room told.
void RoomGiftHandlers::onRoomAddSeal(const proto::RoomAddSeal& m, const Request& req) {
  const proto::RoomPrefix& p = m.prefix;
  RoomMember* stamper = ctx_.sessions.checkedMember(p, req.in);
  if (!stamper) return;
  auto answer = [&](std::int32_t result) {
    const Balances b = balancesOf(p.userId);
    req.reply(proto::build(proto::RoomAddSealAck{p.userId, p.roomId, result, b.coins, b.points}));
  };
  if (m.user == p.userId) return answer(kSealToSelf);
  RoomMembers& members = ctx_.sessions.members(p.roomId);
  auto target = members.find(m.user);
  // The target must be a member of the stamper's own room.
  if (target == members.end()) return answer(kSealNoUser);
  if (isGuestId(m.user)) return answer(kSealOnGuest);
  const auto seal = ctx_.store.seal(static_cast<std::int32_t>(m.sealId));
  // A negative price or a length of zero or less is answered as an unknown seal.
  if (!seal || seal->price < 0 || seal->minutes <= 0) return answer(kSealUnknown);
  // A guest stamper has no coins to pay with, so he is answered as having too few coins.
  if (isGuestId(p.userId)) return answer(kSealNoCoins);
  const double now = dateAt(req.now);
  const auto existing = ctx_.store.userSeal(static_cast<std::int32_t>(m.user));
  // Expiry and now are both record date-times in days, so a seal ending exactly now counts as run
  // out.
  if (existing && existing->expiry > now) return answer(kSealTaken);
  const UserSeal stamped{static_cast<std::int32_t>(m.user), seal->sealId, static_cast<std::int32_t>(p.userId),
                         now + seal->minutes / kMinutesPerDay};
  std::int32_t result = kSealFailed;
  ctx_.store.transaction([&] {
    // A failed spend leaves kSealNoCoins as the result and nothing changed.
    if (!ctx_.store.spend(static_cast<std::int32_t>(p.userId), seal->price)) {
      result = kSealNoCoins;
      return;
    }
    // One that ran out and was not yet taken off makes room for the new one.
    if (existing) ctx_.store.removeUserSeal(existing->userId, existing->sealId);
    if (!ctx_.store.putUserSeal(stamped)) throw StoreError(0, "the seal could not be put on");
    ctx_.store.creditHouse(seal->price);
    result = 0;
  });
  answer(result);
  if (result != 0) return;
  // The member's copy in memory changes only after the store has the seal, so the room's view
  // follows the store.
  target->second.user.sealId = stamped.sealId;
  target->second.user.sealExpiry = stamped.expiry;
  toRoom(members,
         proto::build(proto::RoomSealAdded{p.userId, p.roomId, p.userId, stamper->user.nick, m.user,
                                           target->second.user.nick, stamped.sealId, stamped.expiry, now}),
         req.out);
  ctx_.log.info("seal " + std::to_string(stamped.sealId) + " on " + std::to_string(m.user) + " " +
                who(static_cast<std::int32_t>(p.userId), req.in.ip, req.in.port));
}

// m.clearer set to 0 selects the free path, on which a client reports that its own seal has run
// out; any other value is a paid clear, and the requester must name himself as the clearer. Both
// paths share one transaction: spend the price (0 on the free path), remove the seal, credit the
// house.
void RoomGiftHandlers::onRoomClearSeal(const proto::RoomClearSeal& m, const Request& req) {
  const proto::RoomPrefix& p = m.prefix;
  RoomMember* clearer = ctx_.sessions.checkedMember(p, req.in);
  if (!clearer) return;
  auto answer = [&](std::int32_t result) {
    const Balances b = balancesOf(p.userId);
    req.reply(proto::build(proto::RoomClearSealAck{p.userId, p.roomId, result, p.userId, b.coins, b.points}));
  };
  RoomMembers& members = ctx_.sessions.members(p.roomId);
  auto target = members.find(m.user);
  const double now = dateAt(req.now);
  // Guests never have a stored seal. On the free path this is answered as done; on the paid path
  // it is answered kClearNoSeal.
  const auto seal = isGuestId(m.user) ? std::nullopt : ctx_.store.userSeal(static_cast<std::int32_t>(m.user));
  const bool ownRunOut = m.clearer == 0;
  if (ownRunOut) {
    // A client tells its own seal ran out: free, but only for its own seal and only once it
    // has; one the server took off already is answered as done.
    if (m.user != p.userId) return answer(kClearFailed);
    if (!seal || seal->sealId != static_cast<std::int32_t>(m.sealId)) return answer(0);
    if (seal->expiry > now) return answer(kClearFailed);
  } else {
    if (m.clearer != p.userId) return answer(kClearFailed);
    if (target == members.end()) return answer(kClearNoUser);
    if (!seal || seal->sealId != static_cast<std::int32_t>(m.sealId)) return answer(kClearNoSeal);
    // A guest clearer cannot pay, so he is refused before the transaction.
    if (isGuestId(p.userId)) return answer(kClearNoCoins);
  }
  const std::int64_t price = ownRunOut ? 0 : ctx_.config.gifts.clearSealPrice;
  std::int32_t result = kClearFailed;
  ctx_.store.transaction([&] {
    if (!ctx_.store.spend(static_cast<std::int32_t>(p.userId), price)) {
      result = kClearNoCoins;
      return;
    }
    // seal is present here: both paths have already answered when it was missing.
    if (!ctx_.store.removeUserSeal(seal->userId, seal->sealId)) throw StoreError(0, "the seal was gone");
    ctx_.store.creditHouse(price);
    result = 0;
  });
  answer(result);
  if (result != 0) return;
  // When the target is not in this room, the nick goes out empty and no member copy is changed.
  // Only sealId is reset; sealExpiry keeps its old value.
  const std::string targetNick = target != members.end() ? target->second.user.nick : "";
  if (target != members.end()) target->second.user.sealId = 0;
  // Only the requester's room is told, unlike expireSeals, which tells every room the user is in.
  toRoom(members,
         proto::build(proto::RoomSealRemoved{p.userId, p.roomId, m.clearer, ownRunOut ? "" : clearer->user.nick,
                                             m.user, targetNick, seal->sealId}),
         req.out);
}

void RoomGiftHandlers::expireSeals(base::TickMs now, Out& out) {
  // A seal whose removal fails is skipped, so no notice goes out for it.
  for (const UserSeal& seal : ctx_.store.sealsRunOut(dateAt(now))) {
    if (!ctx_.store.removeUserSeal(seal.userId, seal.sealId)) continue;
    // Every room he is in sees it go: run out, taken off by nobody (0).
    for (const auto& [roomId, members] : ctx_.sessions.rooms()) {
      auto it = ctx_.sessions.members(roomId).find(static_cast<std::uint32_t>(seal.userId));
      if (it == ctx_.sessions.members(roomId).end()) continue;
      it->second.user.sealId = 0;
      toRoom(members, proto::build(proto::RoomSealRemoved{0, roomId, 0, "", it->first, it->second.user.nick, seal.sealId}),
             out);
    }
  }
}

}  // namespace server
