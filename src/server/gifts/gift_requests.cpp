// Gifts: the checks and answers of 20020, the gift itself, fireworks and lucky draws.
// Seals are in seal_requests.cpp, horns and exchanges in horn_exchange_requests.cpp.

#include "server/gifts/gift_requests.h"

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "base/ole_date.h"
#include "server/mic/mic_board.h"
#include "server/room/room_broadcast.h"

namespace server {

namespace {

// The highest count a client's count box lets through.
constexpr std::int32_t kMaxGiftCount = 9999999;

// Ids at or above kFirstGuestRoomId count as guests: they cannot receive gifts, share fireworks or
// be looked up for balances.
bool isGuestId(std::uint32_t userId) { return userId >= kFirstGuestRoomId; }

// A nonzero configured seed makes every draw repeatable. Otherwise two 32-bit random_device values
// are combined into one 64-bit seed.
std::uint64_t seedOf(const GiftRules& rules) {
  if (rules.seed != 0) return rules.seed;
  std::random_device device;
  return (static_cast<std::uint64_t>(device()) << 32) ^ device();
}

std::string whoIn(const Request& req, std::uint32_t userId, std::uint32_t roomId) {
  return who(static_cast<std::int32_t>(userId), req.in.ip, req.in.port) + " room=" + std::to_string(roomId);
}

}  // namespace

// The draw generator is seeded once, here, and serves every lucky gift and fireworks of this
// handler set.
RoomGiftHandlers::RoomGiftHandlers(ServerContext& ctx) : ctx_(ctx), draws_(seedOf(ctx.config.gifts)) {}

// The wall clock is read only on the first call; later dates add the elapsed tick time in days
// (86400000 ms each) to that anchor. A call 12 hours after the anchor gives the anchor plus 0.5,
// so log dates follow the tick clock.
double RoomGiftHandlers::dateAt(base::TickMs now) {
  if (!wallAnchor_) wallAnchor_ = std::make_pair(base::oleNowLocal(), now);
  return wallAnchor_->first + static_cast<double>(base::elapsedMs(now, wallAnchor_->second)) / 86400000.0;
}

// Guests and ids with no account give zero coins and zero points.
Balances RoomGiftHandlers::balancesOf(std::uint32_t userId) {
  if (isGuestId(userId)) return {};
  const auto account = ctx_.store.account(static_cast<std::int32_t>(userId));
  return account ? Balances{account->coins, account->points} : Balances{};
}

// All three must hold: the receiver's mic is of the private-confirm kind, the gift's total reaches
// the configured coins, and the room's record lets gifts open the private mic.
bool RoomGiftHandlers::opensPrivateMic(std::uint32_t roomId, const RoomMember& receiver, std::int64_t coins) {
  if (receiver.user.micKind != kMicPrivateConfirm || coins < ctx_.config.gifts.privateMicCoins) return false;
  const RoomState* room = ctx_.rooms.find(roomId);
  return room && room->room.info.giftOpensPrivateMic;
}

// With a 2000 ms pause, an entry 2500 ms old is erased. A sender whose entry is gone may give
// again at once, which is what the pause allows anyway.
void RoomGiftHandlers::tick(base::TickMs now, Out& out) {
  // A sender's last gift matters only for his pause: forget it after that, so the table
  // holds no more than the senders of the last moments.
  const auto pause = static_cast<base::TickMs>(ctx_.config.gifts.minIntervalMs);
  std::erase_if(lastGift_, [&](const auto& entry) { return base::elapsedMs(now, entry.second) >= pause; });
  expireSeals(now, out);
}

// The checks run in this order: live session, catalogue and count, receiver, pause, coins. A
// refusal before the session check or the catalogue check gets no answer; each later refusal gets
// its own result code. The pause starts only once the coin checks pass. A count the sender cannot
// fully pay is cut: with 250 coins, price 100 and count 5, two gifts go out with kGiftFewerSent.
void RoomGiftHandlers::onRoomSendGift(const proto::RoomSendGift& m, const Request& req) {
  const proto::RoomPrefix& p = m.prefix;
  RoomMember* sender = ctx_.sessions.checkedMember(p, req.in);
  if (!sender) return;
  auto answer = [&](std::int32_t result, std::int32_t sent = 0) {
    req.reply(proto::build(proto::RoomSendGiftAck{p.userId, p.roomId, result, m.receiver, static_cast<std::int16_t>(sent)}));
  };
  const auto gift = ctx_.store.gift(static_cast<std::int32_t>(m.giftId));
  if (!gift || gift->price <= 0 || m.count < 1 || m.count > static_cast<std::uint32_t>(kMaxGiftCount)) {
    // A client sends only the gifts of its catalogue, one to 9,999,999 of them.
    ctx_.log.info("gift dropped: gift " + std::to_string(m.giftId) + " count " + std::to_string(m.count) + " " +
                  whoIn(req, p.userId, p.roomId));
    return;
  }
  const bool fireworks = gift->kind == kGiftFireworksManagers || gift->kind == kGiftFireworksUsers;
  RoomMembers& members = ctx_.sessions.members(p.roomId);
  const RoomMember* receiver = nullptr;
  if (!fireworks) {
    // Fireworks skip these checks, since they go to the room as a whole.
    if (m.receiver == p.userId) return answer(kGiftToSelf);
    if (isGuestId(m.receiver)) return answer(kGiftToGuest);
    if (auto it = members.find(m.receiver); it != members.end()) receiver = &it->second;
    // A site-wide gift may go to the room as a whole (its owner gains it) or to any account
    // by its id, present or not; every other gift to a member of this room.
    const bool siteWide = gift->kind == kGiftSiteWide;
    // A receiver outside the room is accepted only for a site-wide gift, and then only as 0 or as
    // an id the store has an account for.
    if (!receiver && !(siteWide && (m.receiver == 0 || ctx_.store.account(static_cast<std::int32_t>(m.receiver))))) {
      return answer(kGiftNoReceiver);
    }
  }
  // The pause is kept per session value, not per user id.
  auto last = lastGift_.find(sender->sessionValue);
  if (last != lastGift_.end() && base::elapsedMs(req.now, last->second) < static_cast<base::TickMs>(ctx_.config.gifts.minIntervalMs)) {
    return answer(kGiftTooFast);
  }
  const std::int64_t coins = balancesOf(p.userId).coins;
  if (coins <= 0) return answer(kGiftNoCoins);
  if (coins < gift->price) return answer(kGiftNotEvenOne);
  lastGift_[sender->sessionValue] = req.now;
  if (fireworks) return this->fireworks(*sender, *gift, m, req);
  const std::int64_t affordable = coins / gift->price;
  const auto count = static_cast<std::int32_t>(std::min<std::int64_t>(m.count, affordable));
  std::int32_t result = count < static_cast<std::int32_t>(m.count) ? kGiftFewerSent : kGiftSent;
  // The private mic opens only when the whole count asked for was sent.
  if (result == kGiftSent && receiver && opensPrivateMic(p.roomId, *receiver, static_cast<std::int64_t>(gift->price) * count)) {
    result = kGiftOpensPrivateMic;
  }
  give(*sender, receiver, *gift, count, m, result, req);
}

// Charges the sender, credits the gainer or the house, and logs the gift in one store transaction;
// then it answers the sender, tells every member of the room, and announces luxury gifts. A castle
// is never anonymous. done stays false only when spend refuses the charge.
void RoomGiftHandlers::give(RoomMember& sender, const RoomMember* receiver, const GiftItem& gift, std::int32_t count,
                            const proto::RoomSendGift& m, std::int32_t result, const Request& req) {
  const proto::RoomPrefix& p = m.prefix;
  const RoomState* room = ctx_.rooms.find(p.roomId);
  // A gift to the room as a whole is its owner's.
  std::uint32_t gainer = m.receiver;
  if (gainer == 0 && room) gainer = room->room.info.ownerId;
  std::string receiverNick;
  if (receiver) {
    receiverNick = receiver->user.nick;
  } else if (auto account = ctx_.store.account(static_cast<std::int32_t>(gainer))) {
    receiverNick = account->nick;
  }
  const std::int64_t price = static_cast<std::int64_t>(gift.price) * count;
  const bool luxury = gift.kind == kGiftSiteWide || price >= ctx_.config.gifts.luxuryCoins;
  GiftGiven given{p.roomId, p.userId, sender.user.nick, m.receiver, receiverNick, gift, count,
                  m.anonymous && gift.kind != kGiftCastle, luxury, m.words};
  bool done = false;
  ctx_.store.transaction([&] {
    if (!ctx_.store.spend(static_cast<std::int32_t>(p.userId), price)) return;
    // A credit can fail when the gainer has no account, or, as the throw below says, when his
    // points would overflow.
    const bool credited = gainer != 0 ? ctx_.store.credit(static_cast<std::int32_t>(gainer), 0, price) : false;
    // Nobody to gain it (a room without an owner's account): the house keeps it.
    if (!credited) {
      // An existing account whose credit failed stops the whole gift with a StoreError, which
      // handle catches. Only a gainer without an account leaves the coins to the house.
      if (gainer != 0 && ctx_.store.account(static_cast<std::int32_t>(gainer))) {
        throw StoreError(0, "the receiver's points would overflow");
      }
      ctx_.store.creditHouse(price);
    }
    ctx_.store.logGift(GiftLogEntry{static_cast<std::int32_t>(p.roomId), static_cast<std::int32_t>(p.userId),
                                    given.senderNick, static_cast<std::int32_t>(m.receiver), receiverNick,
                                    gift.giftId, count, price, given.anonymous, m.words, dateAt(req.now), luxury});
    done = true;
  });
  if (!done) {
    // The balance changed between the check and the charge: nothing was taken.
    req.reply(proto::build(proto::RoomSendGiftAck{p.userId, p.roomId, kGiftNotEvenOne, m.receiver, 0}));
    return;
  }
  // The sent count fits a 16-bit field: 40000 gifts show as 32767.
  req.reply(proto::build(proto::RoomSendGiftAck{p.userId, p.roomId, result, m.receiver, static_cast<std::int16_t>(std::min(count, 32767))}));
  const Balances senderNow = balancesOf(p.userId);
  const Balances receiverNow = balancesOf(m.receiver);
  RoomMembers& members = ctx_.sessions.members(p.roomId);
  for (const auto& [id, member] : members) {
    sendTo(req.out, Peer{member.localPort, member.ip, member.port},
           proto::build(giftNoticeFor(id, given, senderNow, receiverNow)));
  }
  // A receiver elsewhere hears of his new balance with the news below.
  if (!receiver && m.receiver != 0) {
    for (const auto& [roomId, others] : ctx_.sessions.rooms()) {
      if (roomId == p.roomId) continue;
      toMember(others, m.receiver, proto::build(proto::RoomPointsAdded{m.receiver, roomId, static_cast<std::int32_t>(std::min<std::int64_t>(price, 2147483647))}), req.out);
    }
  }
  if (luxury) {
    toRoom(members, proto::build(luxuryList(p.roomId, ctx_.store.luxuryGifts(static_cast<std::int32_t>(p.roomId), ctx_.config.gifts.luxuryShown))), req.out);
    toEveryRoom(giftNews(given, room ? room->room.info.name : ""), req.out, p.roomId);
  }
  ctx_.log.info("gift " + std::to_string(gift.giftId) + " x" + std::to_string(count) + " to " +
                std::to_string(m.receiver) + " " + whoIn(req, p.userId, p.roomId));
  // The lucky draw runs only after the gift is charged and announced, on the count actually sent.
  if (gift.kind == kGiftLucky) luckyDraw(sender, p.roomId, gift, count, req);
}

// Every eligible member wins a share by an independent chance. The price is split evenly and the
// rest goes to the house: price 1000 with three winners pays 333 each and 1 to the house, and with
// no winners the house takes all 1000. Fireworks always count as one gift, whatever count was
// asked, and they are news in every room whether or not they are luxury.
void RoomGiftHandlers::fireworks(RoomMember& sender, const GiftItem& gift, const proto::RoomSendGift& m,
                                 const Request& req) {
  const proto::RoomPrefix& p = m.prefix;
  RoomMembers& members = ctx_.sessions.members(p.roomId);
  // Everybody of the room with an account, or its managers, may share; never the sender.
  std::vector<std::uint32_t> winners;
  for (const auto& [id, member] : members) {
    if (id == p.userId || isGuestId(id)) continue;
    if (gift.kind == kGiftFireworksManagers && member.user.roomRole == kRoleNone) continue;
    if (draws_.chance(ctx_.config.gifts.fireworksPercent)) winners.push_back(id);
  }
  const std::int64_t price = gift.price;
  const std::int64_t share = winners.empty() ? 0 : price / static_cast<std::int64_t>(winners.size());
  const bool luxury = price >= ctx_.config.gifts.luxuryCoins;
  GiftGiven given{p.roomId, p.userId, sender.user.nick, 0, "", gift, 1, m.anonymous, luxury, ""};
  bool done = false;
  ctx_.store.transaction([&] {
    if (!ctx_.store.spend(static_cast<std::int32_t>(p.userId), price)) return;
    for (std::uint32_t winner : winners) {
      // A failed share stops the whole fireworks with a StoreError, as a gift's credit does.
      if (!ctx_.store.credit(static_cast<std::int32_t>(winner), 0, share)) {
        throw StoreError(0, "a fireworks share could not be credited");
      }
    }
    // What does not divide evenly, or finds nobody, is the house's.
    ctx_.store.creditHouse(price - share * static_cast<std::int64_t>(winners.size()));
    ctx_.store.logGift(GiftLogEntry{static_cast<std::int32_t>(p.roomId), static_cast<std::int32_t>(p.userId),
                                    sender.user.nick, 0, "", gift.giftId, 1, price, m.anonymous, "", dateAt(req.now),
                                    luxury});
    done = true;
  });
  if (!done) {
    req.reply(proto::build(proto::RoomSendGiftAck{p.userId, p.roomId, kGiftNotEvenOne, m.receiver, 0}));
    return;
  }
  req.reply(proto::build(proto::RoomSendGiftAck{p.userId, p.roomId, kGiftSent, m.receiver, 1}));
  const Balances senderNow = balancesOf(p.userId);
  for (const auto& [id, member] : members) {
    sendTo(req.out, Peer{member.localPort, member.ip, member.port}, proto::build(giftNoticeFor(id, given, senderNow, {})));
  }
  proto::RoomLuckGift dividend;
  dividend.sender = m.anonymous ? 0 : p.userId;
  dividend.roomId = p.roomId;
  dividend.senderName = m.anonymous ? kAnonymousName : sender.user.nick;
  dividend.giftId = static_cast<std::uint32_t>(gift.giftId);
  dividend.value61 = gift.kind;
  dividend.prize = static_cast<std::int32_t>(share);
  dividend.prizeInCoins = false;  // a share of a gift is gift value, like any gift received
  dividend.winners = winners;
  toRoom(members, proto::build(dividend), req.out);
  const RoomState* room = ctx_.rooms.find(p.roomId);
  toEveryRoom(giftNews(given, room ? room->room.info.name : ""), req.out, p.roomId);
  if (luxury) {
    toRoom(members, proto::build(luxuryList(p.roomId, ctx_.store.luxuryGifts(static_cast<std::int32_t>(p.roomId), ctx_.config.gifts.luxuryShown))), req.out);
  }
  ctx_.log.info("fireworks " + std::to_string(gift.giftId) + " shared by " + std::to_string(winners.size()) + " " +
                whoIn(req, p.userId, p.roomId));
}

// The draw is cut to what the house holds before anything is paid, and spendHouse checks the house
// again inside the transaction. The prize is capped so the winner's coins stay within 2147483647:
// with 2147483000 coins, a 1000 prize becomes 647.
void RoomGiftHandlers::luckyDraw(const RoomMember& sender, std::uint32_t roomId, const GiftItem& gift, std::int32_t count,
                                 const Request& req) {
  const std::uint32_t userId = sender.user.userId;
  LuckyWins wins = draws_.lucky(ctx_.config.gifts.luckyOdds, count, gift.maxMultiple);
  fitWinsToBudget(wins, gift.price, ctx_.store.houseCoins());
  std::int64_t prize = wins.multiples() * gift.price;
  if (prize <= 0) return;
  // The prize must fit a balance a client can read; what would not is not won.
  prize = std::min<std::int64_t>(prize, 2147483647 - std::max(0, balancesOf(userId).coins));
  bool paid = false;
  ctx_.store.transaction([&] {
    if (!ctx_.store.spendHouse(prize)) return;
    if (!ctx_.store.credit(static_cast<std::int32_t>(userId), prize, 0)) throw StoreError(0, "the lucky prize could not be credited");
    paid = true;
  });
  if (!paid) return;
  // Up to three tiers are reported, highest multiple first. Tiers that were not drawn stay 0.
  std::int32_t byTier[3] = {0, 0, 0};
  for (std::size_t i = 0; i < wins.wins.size() && i < 3; ++i) byTier[i] = static_cast<std::int32_t>(wins.wins[i]);
  RoomMembers& members = ctx_.sessions.members(roomId);
  {
    const std::uint32_t id = roomId;
    // The reported multiple is the paid prize divided by the price, so a capped prize rounds down:
    // 647 at price 100 reports 6.
    toRoom(members, proto::build(proto::RoomGiftValue{userId, id, static_cast<std::uint32_t>(gift.giftId), byTier[0],
                                                      byTier[1], byTier[2], static_cast<std::int32_t>(prize / gift.price)}),
           req.out);
    // The balance the prize made, to the winner.
    toMember(members, userId, proto::build(proto::RoomBalance{userId, id, balancesOf(userId).coins}), req.out);
    // The win is news in every room.
    proto::RoomHornEx news;
    news.user = userId;
    news.roomId = id;
    news.name = sender.user.nick;
    news.value57 = gift.giftId;
    news.value61 = static_cast<std::int32_t>(prize / gift.price);
    news.value76 = static_cast<std::int32_t>(prize);
    news.value80 = static_cast<std::int32_t>(id);
    news.time = dateAt(req.now);
    toEveryRoom(news, req.out);
  }
  ctx_.log.info("lucky gift " + std::to_string(gift.giftId) + " won " + std::to_string(prize) + " " +
                whoIn(req, userId, roomId));
}

}  // namespace server
