// Paid horns (81018) to every room of the server, and exchanging gift value for coins
// (20030), whose password is checked by the password workers.

#include <algorithm>
#include <cctype>
#include <string>

#include "server/admin/room_rights.h"
#include "server/gifts/gift_requests.h"

namespace server {

namespace {

bool isGuestId(std::uint32_t userId) { return userId >= kFirstGuestRoomId; }

// Exchange jobs are numbered apart from the logins' and registrations' jobs.
constexpr std::uint64_t kExchangeJobBase = std::uint64_t{1} << 62;

std::string lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

}  // namespace

// The charge is one store transaction: spend lowers the sender's coins only if they cover the
// price, and when it fails the lambda returns before the house is credited, so paid stays false.
// Guests skip the store and are always answered kHornNoCoins. Only a paid horn is broadcast.
void RoomGiftHandlers::onRoomSendHorn(const proto::RoomSendHorn& m, const Request& req) {
  const proto::RoomPrefix& p = m.prefix;
  RoomMember* sender = ctx_.sessions.checkedMember(p, req.in);
  if (!sender) return;
  const bool big = m.params.hornType == 1;
  const std::int64_t price = big ? ctx_.config.gifts.bigHornPrice : ctx_.config.gifts.hornPrice;
  bool paid = false;
  if (!isGuestId(p.userId)) {
    ctx_.store.transaction([&] {
      if (!ctx_.store.spend(static_cast<std::int32_t>(p.userId), price)) return;
      ctx_.store.creditHouse(price);
      paid = true;
    });
  }
  // Read after the transaction, so the ack shows the coins left after paying, or the unchanged
  // balance when nothing was paid.
  const Balances b = balancesOf(p.userId);
  req.reply(proto::build(proto::RoomSendHornAck{p.userId, p.roomId, paid ? kHornSent : kHornNoCoins, b.coins}));
  if (!paid) return;
  // The sender, his room and the link lengths are the server's to say, not the client's.
  proto::RoomHorn horn;
  horn.sender = p.userId;
  horn.senderNick = sender->user.nick;
  horn.params = m.params;
  horn.params.senderId = p.userId;
  horn.params.roomNumber = p.roomId;
  horn.params.hornType = big ? 1 : 0;
  horn.params.linkTextLength = 0;
  horn.params.linkValueLength = 0;
  horn.text = cutToChatLimit(m.text);
  // No room is excepted here, so the sender's own room gets the horn too, each room's copy
  // carrying that room's id.
  toEveryRoom(horn, req.out);
  ctx_.log.info(std::string(big ? "big horn" : "horn") + " " + who(static_cast<std::int32_t>(p.userId), req.in.ip, req.in.port));
}

void RoomGiftHandlers::exchangeAnswer(const Peer& to, std::uint32_t userId, std::uint32_t roomId, std::int32_t result,
                                      std::int32_t coins, std::int32_t points, Out& out) {
  sendTo(out, to, proto::build(proto::RoomExchangeAck{userId, roomId, result, coins, points}));
}

// The refusals run in order (no right or guest, not positive, below the minimum, no account, above
// the points), each answered with zero coins and points. Passing them charges nothing yet: it only
// queues a password check, and the answer comes later through finishPasswordJob.
void RoomGiftHandlers::onRoomExchange(const proto::RoomExchange& m, const Request& req) {
  const proto::RoomPrefix& p = m.prefix;
  RoomMember* member = ctx_.sessions.checkedMember(p, req.in);
  if (!member) return;
  auto refuse = [&](std::int32_t result) { exchangeAnswer(req.from(), p.userId, p.roomId, result, 0, 0, req.out); };
  if (isGuestId(p.userId) || !memberRights(ctx_.store, ctx_.config, member->user).exchange) {
    return refuse(kExchangeNoRight);
  }
  const auto amount = static_cast<std::int32_t>(m.amount);
  if (amount <= 0) return refuse(kExchangeNotPositive);
  if (amount < ctx_.config.gifts.exchangeMinimum) return refuse(kExchangeBelowMinimum);
  const auto account = ctx_.store.account(static_cast<std::int32_t>(p.userId));
  if (!account) return refuse(kExchangeNoRight);
  // This is only an early refusal; finishExchange checks the points again inside its transaction.
  if (amount > account->points) return refuse(kExchangeAboveBalance);
  // The exchange password is the account's own: its digest is checked like a login's, off
  // the loop's thread.
  const std::uint64_t job = kExchangeJobBase + nextJob_++;
  exchanges_[job] = PendingExchange{req.from(), p.userId, p.roomId, amount};
  // When the workers refuse the job, its pending entry is removed and the client gets no answer;
  // the drop is counted as shed.
  if (!ctx_.work.submit(HashJob{job, HashJob::Kind::Verify, lower(m.password), account->password})) {
    exchanges_.erase(job);
    ++ctx_.drops.shed;
    ctx_.log.info("exchange shed: the password workers are busy " + who(static_cast<std::int32_t>(p.userId), req.in.ip, req.in.port));
  }
}

bool RoomGiftHandlers::finishPasswordJob(const HashOutcome& outcome, Out& out) {
  // extract takes the entry out, so each job is finished at most once; an id not found belongs to
  // another kind of job and false is returned. A failed hash is treated as a wrong password.
  auto pending = exchanges_.extract(outcome.id);
  if (!pending) return false;
  finishExchange(pending.mapped(), outcome.matched && !outcome.failed, out);
  return true;
}

void RoomGiftHandlers::finishExchange(const PendingExchange& ex, bool matched, Out& out) {
  if (!matched) {
    ctx_.log.info("exchange refused: wrong password " + who(static_cast<std::int32_t>(ex.userId), ex.from.ip, ex.from.port));
    return exchangeAnswer(ex.from, ex.userId, ex.roomId, kExchangeBadPassword, 0, 0, out);
  }
  // Truncating 64-bit arithmetic: 250 points at 80 coins per hundred give 20000 / 100 = 200 coins;
  // 10 points at 33 per hundred give 330 / 100 = 3.
  const std::int64_t coins = static_cast<std::int64_t>(ex.amount) * ctx_.config.gifts.exchangeCoinsPerHundred / 100;
  std::int32_t result = kExchangeAboveBalance;
  ctx_.store.transaction([&] {
    // The points may have gone on something else while the password was checked.
    if (!ctx_.store.spendPoints(static_cast<std::int32_t>(ex.userId), ex.amount)) return;
    if (!ctx_.store.credit(static_cast<std::int32_t>(ex.userId), coins, 0)) throw StoreError(0, "the coins would overflow");
    // The house gains what the user gave up minus what he got: 250 - 200 = 50 in the first
    // example, 10 - 3 = 7 in the second.
    ctx_.store.creditHouse(ex.amount - coins);
    result = kExchangeDone;
  });
  // Coins and points moved are reported only on success; otherwise both are zero.
  exchangeAnswer(ex.from, ex.userId, ex.roomId, result, result == kExchangeDone ? static_cast<std::int32_t>(coins) : 0,
                 result == kExchangeDone ? ex.amount : 0, out);
}

}  // namespace server
