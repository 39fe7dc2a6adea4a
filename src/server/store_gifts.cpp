// The store's gifts, seals, the house's coins and the gift log.

#include <sqlite3.h>

#include "server/store.h"
#include "server/store_statement.h"

namespace server {

namespace {

// Balances travel as int32 on the wire: no credit may carry one past what a client can read.
constexpr std::int64_t kBalanceMax = 2147483647;

// A row of kLogColumns (the statement type is the store's own).
template <typename Row>
GiftLogEntry logEntryOf(Row& s) {
  GiftLogEntry e;
  // The running index c reads the columns in kLogColumns order, so adding or moving a column means
  // changing both together.
  int c = 0;
  e.roomId = static_cast<std::int32_t>(s.integer(c++));
  e.sender = static_cast<std::int32_t>(s.integer(c++));
  e.senderNick = s.text(c++);
  e.receiver = static_cast<std::int32_t>(s.integer(c++));
  e.receiverNick = s.text(c++);
  e.giftId = static_cast<std::int32_t>(s.integer(c++));
  e.count = static_cast<std::int32_t>(s.integer(c++));
  e.coins = s.integer(c++);
  e.anonymous = s.integer(c++) != 0;
  e.words = s.text(c++);
  e.givenAt = s.real(c++);
  e.luxury = s.integer(c++) != 0;
  return e;
}

// The order must match logEntryOf. Both luxuryGifts and giftHistory select exactly these columns.
constexpr const char* kLogColumns =
    "room_id, sender, sender_nick, receiver, receiver_nick, gift_id, count, coins, anonymous, "
    "words, given_at, luxury";

}  // namespace

// A second put with the same gift id replaces the row. The result of run() is ignored.
void Store::putGift(const GiftItem& gift) {
  Statement s(*this,
              "INSERT OR REPLACE INTO gift_prices(gift_id, price, kind, max_multiple) VALUES(?,?,?,?)");
  s.bind(gift.giftId).bind(gift.price).bind(gift.kind).bind(gift.maxMultiple).run();
}

std::optional<GiftItem> Store::gift(std::int32_t giftId) {
  Statement s(*this, "SELECT gift_id, price, kind, max_multiple FROM gift_prices WHERE gift_id = ?");
  s.bind(giftId);
  // No row for the id gives nullopt, not a zero-priced gift.
  if (!s.step()) return std::nullopt;
  return GiftItem{static_cast<std::int32_t>(s.integer(0)), static_cast<std::int32_t>(s.integer(1)),
                  static_cast<std::uint8_t>(s.integer(2)), static_cast<std::int32_t>(s.integer(3))};
}

void Store::putSeal(const SealItem& seal) {
  Statement s(*this, "INSERT OR REPLACE INTO seal_prices(seal_id, price, minutes) VALUES(?,?,?)");
  s.bind(seal.sealId).bind(seal.price).bind(seal.minutes).run();
}

std::optional<SealItem> Store::seal(std::int32_t sealId) {
  Statement s(*this, "SELECT seal_id, price, minutes FROM seal_prices WHERE seal_id = ?");
  s.bind(sealId);
  if (!s.step()) return std::nullopt;
  return SealItem{static_cast<std::int32_t>(s.integer(0)), static_cast<std::int32_t>(s.integer(1)),
                  static_cast<std::int32_t>(s.integer(2))};
}

bool Store::spend(std::int32_t userId, std::int64_t coins) {
  // Negative amounts are refused before the SQL runs. Without this, spending -5 would add 5 coins.
  if (coins < 0) return false;
  // The balance is checked by the statement that lowers it: two spenders can never both
  // see the coins only one of them may spend.
  Statement s(*this, "UPDATE accounts SET coins = coins - ? WHERE id = ? AND coins >= ?");
  s.bind(coins).bind(userId).bind(coins).run();
  // sqlite3_changes counts rows changed by the latest statement on db_. With a balance of 80,
  // spending 100 fails the WHERE clause, changes 0 rows and returns false. An unknown user also
  // returns false.
  return sqlite3_changes(db_) == 1;
}

bool Store::credit(std::int32_t userId, std::int64_t coins, std::int64_t points) {
  if (coins < 0 || points < 0) return false;
  Statement s(*this,
              "UPDATE accounts SET coins = coins + ?, points = points + ? "
              "WHERE id = ? AND coins + ? <= ? AND points + ? <= ?");
  s.bind(coins).bind(points).bind(userId).bind(coins).bind(kBalanceMax).bind(points).bind(kBalanceMax).run();
  return sqlite3_changes(db_) == 1;
}

bool Store::spendPoints(std::int32_t userId, std::int64_t points) {
  if (points < 0) return false;
  // Works like spend, on points: the balance check and the decrease happen in one statement.
  Statement s(*this, "UPDATE accounts SET points = points - ? WHERE id = ? AND points >= ?");
  s.bind(points).bind(userId).bind(points).run();
  return sqlite3_changes(db_) == 1;
}

std::int64_t Store::houseCoins() {
  Statement s(*this, "SELECT coins FROM house WHERE id = 1");
  // A house table with no row 1 reads as 0.
  return s.step() ? s.integer(0) : 0;
}

void Store::creditHouse(std::int64_t coins) {
  // Unlike spend and credit, a negative amount here throws instead of returning false.
  if (coins < 0) throw StoreError(SQLITE_MISUSE, "a negative credit to the house");
  Statement s(*this, "UPDATE house SET coins = coins + ? WHERE id = 1");
  s.bind(coins).run();
}

bool Store::spendHouse(std::int64_t coins) {
  if (coins < 0) return false;
  // The house can never go below zero; spending more than it holds changes nothing and returns
  // false.
  Statement s(*this, "UPDATE house SET coins = coins - ? WHERE id = 1 AND coins >= ?");
  s.bind(coins).bind(coins).run();
  return sqlite3_changes(db_) == 1;
}

std::int64_t Store::moneyTotal() {
  // Sums coins and points of all accounts plus the house coins. COALESCE makes an empty table
  // count as 0 instead of NULL.
  Statement s(*this,
              "SELECT (SELECT COALESCE(SUM(coins) + SUM(points), 0) FROM accounts) + "
              "(SELECT COALESCE(SUM(coins), 0) FROM house)");
  s.step();
  return s.integer(0);
}

std::optional<UserSeal> Store::userSeal(std::int32_t userId) {
  Statement s(*this, "SELECT user_id, seal_id, stamper, expiry FROM seals WHERE user_id = ?");
  s.bind(userId);
  if (!s.step()) return std::nullopt;
  return UserSeal{static_cast<std::int32_t>(s.integer(0)), static_cast<std::int32_t>(s.integer(1)),
                  static_cast<std::int32_t>(s.integer(2)), s.real(3)};
}

bool Store::putUserSeal(const UserSeal& seal) {
  // OR IGNORE turns a constraint conflict into no insert, which shows as false through
  // sqlite3_changes.
  Statement s(*this, "INSERT OR IGNORE INTO seals(user_id, seal_id, stamper, expiry) VALUES(?,?,?,?)");
  s.bind(seal.userId).bind(seal.sealId).bind(seal.stamper).bindReal(seal.expiry).run();
  return sqlite3_changes(db_) == 1;
}

bool Store::removeUserSeal(std::int32_t userId, std::int32_t sealId) {
  // Returns false when the user has no seal with that id.
  Statement s(*this, "DELETE FROM seals WHERE user_id = ? AND seal_id = ?");
  s.bind(userId).bind(sealId).run();
  return sqlite3_changes(db_) == 1;
}

// Seals expiring at or before now come back oldest first. Nothing is deleted here; removeUserSeal
// does that.
std::vector<UserSeal> Store::sealsRunOut(double now) {
  Statement s(*this,
              "SELECT user_id, seal_id, stamper, expiry FROM seals WHERE expiry <= ? ORDER BY expiry");
  s.bindReal(now);
  std::vector<UserSeal> seals;
  while (s.step()) {
    seals.push_back(UserSeal{static_cast<std::int32_t>(s.integer(0)), static_cast<std::int32_t>(s.integer(1)),
                             static_cast<std::int32_t>(s.integer(2)), s.real(3)});
  }
  return seals;
}

void Store::logGift(const GiftLogEntry& e) {
  Statement s(*this,
              "INSERT INTO gift_log(room_id, sender, sender_nick, receiver, receiver_nick, gift_id, "
              "count, coins, anonymous, words, given_at, luxury) VALUES(?,?,?,?,?,?,?,?,?,?,?,?)");
  // The binds follow the column list one by one, because Statement numbers its parameters in the
  // order bind is called.
  s.bind(e.roomId).bind(e.sender).bind(e.senderNick).bind(e.receiver).bind(e.receiverNick);
  s.bind(e.giftId).bind(e.count).bind(e.coins).bind(e.anonymous).bind(e.words);
  s.bindReal(e.givenAt).bind(e.luxury).run();
}

std::vector<GiftLogEntry> Store::luxuryGifts(std::int32_t roomId, std::size_t limit) {
  // The inner query takes the newest `limit` luxury rows by id, and the outer query puts them back
  // in ascending order. With ids 1 to 30 and limit 10, this returns 21 to 30, oldest first.
  const std::string sql = std::string("SELECT ") + kLogColumns +
                          " FROM (SELECT * FROM gift_log WHERE room_id = ? AND luxury = 1 "
                          "ORDER BY id DESC LIMIT ?) ORDER BY id";
  Statement s(*this, sql.c_str());
  s.bind(roomId).bind(static_cast<std::int64_t>(limit));
  std::vector<GiftLogEntry> gifts;
  while (s.step()) gifts.push_back(logEntryOf(s));
  return gifts;
}

std::vector<GiftLogEntry> Store::giftHistory(std::int32_t userId, std::size_t limit) {
  // Newest first, unlike luxuryGifts. A gift a user sent to himself matches both conditions but is
  // still one row.
  const std::string sql = std::string("SELECT ") + kLogColumns +
                          " FROM gift_log WHERE sender = ? OR receiver = ? ORDER BY id DESC LIMIT ?";
  Statement s(*this, sql.c_str());
  s.bind(userId).bind(userId).bind(static_cast<std::int64_t>(limit));
  std::vector<GiftLogEntry> gifts;
  while (s.step()) gifts.push_back(logEntryOf(s));
  return gifts;
}

}  // namespace server
