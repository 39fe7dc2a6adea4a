/*
 * Keeps the server's persistent state in one SQLite connection and turns each request into one
 * bound statement. The constructor opens the file, sets the journal and busy time-out, then brings
 * the schema to kSchemaVersion inside one write transaction before any other method runs. Methods
 * that read map result columns by position onto the header's structs, narrowing SQLite's 64-bit
 * integers to each field's width. Updates and deletes report success through sqlite3_changes,
 * which counts the rows changed by the connection's latest statement. Steps that must succeed or
 * fail together, such as picking an account id and inserting it, or a payment's debit and credit,
 * run inside transaction(). An atomic fault counter lets tests make steps report SQLite errors.
 */
#include "server/store.h"

#include <sqlite3.h>

#include "server/store_statement.h"

#include <stdexcept>
#include <vector>

namespace server {

namespace {

// The whole script runs on every open. IF NOT EXISTS and INSERT OR IGNORE make a second run change
// nothing. The CHECK on house.id and the seeding insert keep one house row, which starts at 0
// coins.
const char* const kSchema = R"sql(
CREATE TABLE IF NOT EXISTS meta(key TEXT PRIMARY KEY, value TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS accounts(
  id INTEGER PRIMARY KEY, nick TEXT NOT NULL, level INTEGER NOT NULL,
  member_type INTEGER NOT NULL, coins INTEGER NOT NULL, points INTEGER NOT NULL,
  is_hide INTEGER NOT NULL, max_rooms INTEGER NOT NULL,
  head_picture INTEGER NOT NULL, sex INTEGER NOT NULL, age INTEGER NOT NULL,
  country TEXT NOT NULL, province TEXT NOT NULL, phone TEXT NOT NULL, mobile TEXT NOT NULL,
  email TEXT NOT NULL, qq TEXT NOT NULL, note TEXT NOT NULL,
  pw_salt BLOB NOT NULL, pw_hash BLOB NOT NULL, pw_iterations INTEGER NOT NULL,
  created_at TEXT NOT NULL DEFAULT CURRENT_TIMESTAMP);
CREATE TABLE IF NOT EXISTS rooms(
  id INTEGER PRIMARY KEY, name TEXT NOT NULL, room_type INTEGER NOT NULL,
  owner_id INTEGER NOT NULL, vice_owner1 INTEGER NOT NULL, vice_owner2 INTEGER NOT NULL,
  vice_owner3 INTEGER NOT NULL, password TEXT NOT NULL, line INTEGER NOT NULL,
  description TEXT NOT NULL, welcome TEXT NOT NULL, welcome2 TEXT NOT NULL,
  public_mics INTEGER NOT NULL, max_users INTEGER NOT NULL, min_coins INTEGER NOT NULL,
  gift_show_interval_ms INTEGER NOT NULL, gifts_per_show INTEGER NOT NULL,
  chat_bits INTEGER NOT NULL, mic_bits INTEGER NOT NULL, free_mic_minutes INTEGER NOT NULL,
  ban_minutes INTEGER NOT NULL,
  ad_name1 TEXT NOT NULL, ad_name2 TEXT NOT NULL, ad_name3 TEXT NOT NULL, ad_name4 TEXT NOT NULL,
  ad_link1 TEXT NOT NULL, ad_link2 TEXT NOT NULL, ad_link3 TEXT NOT NULL, ad_link4 TEXT NOT NULL,
  chat_interval_seconds INTEGER NOT NULL, honoured_guest_private_mic INTEGER NOT NULL,
  welcome_style TEXT NOT NULL, gift_opens_private_mic INTEGER NOT NULL,
  allow_guests INTEGER NOT NULL, closed INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS room_roles(
  room_id INTEGER NOT NULL, user_id INTEGER NOT NULL, role INTEGER NOT NULL,
  PRIMARY KEY(room_id, user_id));
CREATE TABLE IF NOT EXISTS black_users(
  room_id INTEGER NOT NULL, user_id INTEGER NOT NULL, PRIMARY KEY(room_id, user_id));
CREATE TABLE IF NOT EXISTS black_ips(
  id INTEGER PRIMARY KEY, room_id INTEGER NOT NULL, first_ip INTEGER NOT NULL,
  last_ip INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS rights_templates(
  kind INTEGER NOT NULL, key INTEGER NOT NULL, rights BLOB NOT NULL, name TEXT NOT NULL,
  picture TEXT NOT NULL, color INTEGER NOT NULL, sort_key INTEGER NOT NULL,
  PRIMARY KEY(kind, key));
CREATE TABLE IF NOT EXISTS favourite_rooms(
  user_id INTEGER NOT NULL, room_id INTEGER NOT NULL, PRIMARY KEY(user_id, room_id));
CREATE INDEX IF NOT EXISTS black_ips_of_room ON black_ips(room_id);
CREATE TABLE IF NOT EXISTS web_game_reports(
  id INTEGER PRIMARY KEY, user_id INTEGER NOT NULL, nick TEXT NOT NULL, game TEXT NOT NULL,
  value1 INTEGER NOT NULL, value2 INTEGER NOT NULL,
  reported_at TEXT NOT NULL DEFAULT CURRENT_TIMESTAMP);
CREATE TABLE IF NOT EXISTS friends(
  low_id INTEGER NOT NULL, high_id INTEGER NOT NULL, PRIMARY KEY(low_id, high_id));
CREATE TABLE IF NOT EXISTS gift_prices(gift_id INTEGER PRIMARY KEY, price INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS seal_prices(
  seal_id INTEGER PRIMARY KEY, price INTEGER NOT NULL, minutes INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS seals(
  user_id INTEGER PRIMARY KEY, seal_id INTEGER NOT NULL, stamper INTEGER NOT NULL,
  expiry REAL NOT NULL);
CREATE TABLE IF NOT EXISTS house(id INTEGER PRIMARY KEY CHECK(id = 1), coins INTEGER NOT NULL);
INSERT OR IGNORE INTO house(id, coins) VALUES(1, 0);
CREATE TABLE IF NOT EXISTS gift_log(
  id INTEGER PRIMARY KEY, room_id INTEGER NOT NULL, sender INTEGER NOT NULL,
  sender_nick TEXT NOT NULL, receiver INTEGER NOT NULL, receiver_nick TEXT NOT NULL,
  gift_id INTEGER NOT NULL, count INTEGER NOT NULL, coins INTEGER NOT NULL,
  anonymous INTEGER NOT NULL, words TEXT NOT NULL, given_at REAL NOT NULL,
  luxury INTEGER NOT NULL);
CREATE INDEX IF NOT EXISTS gift_log_luxury ON gift_log(room_id, luxury, id);
CREATE INDEX IF NOT EXISTS gift_log_sender ON gift_log(sender, id);
CREATE INDEX IF NOT EXISTS gift_log_receiver ON gift_log(receiver, id);
)sql";

// This runs only for files below version 4. ADD COLUMN fails when the column already exists, so
// running it twice on the same file throws. Rows that are already there get kind 0 and
// max_multiple 0 from the defaults.
const char* const kGiftKindColumns = R"sql(
ALTER TABLE gift_prices ADD COLUMN kind INTEGER NOT NULL DEFAULT 0;
ALTER TABLE gift_prices ADD COLUMN max_multiple INTEGER NOT NULL DEFAULT 0;
)sql";

}  // namespace

// code_ holds a primary result code, because exec masks extended codes with 0xff before it throws.
bool StoreError::diskFull() const { return code_ == SQLITE_FULL; }

// The count is zeroed before the fault changes, so a concurrent taker cannot draw the new count
// while the old fault is still set. Storing the count last arms the new fault.
void Store::injectFaults(StoreFault fault, int count) {
  faultsLeft_.store(0);
  fault_.store(fault);
  faultsLeft_.store(count);
}

// On failure, compare_exchange_weak reloads `left`, so the loop ends once a decrement succeeds or
// the count has reached zero. With a count of 2, the first two calls return the fault's code and
// the third returns 0.
int Store::takeInjectedFault() {
  int left = faultsLeft_.load();
  while (left > 0 && !faultsLeft_.compare_exchange_weak(left, left - 1)) {
  }
  // `left` is the value before our decrement. Zero or less means no injected failure remains for
  // this step.
  if (left <= 0) return 0;
  switch (fault_.load()) {
    case StoreFault::Busy: return SQLITE_BUSY;
    case StoreFault::DiskFull: return SQLITE_FULL;
    case StoreFault::IoError: return SQLITE_IOERR;
    case StoreFault::None: return 0;
  }
  // This is reached only for a StoreFault value outside the four enumerators.
  return 0;
}

// The constructor takes `path` as given. ":memory:" gives a database private to this connection.
Store::Store(const std::string& path) {
  // SQLite can hand back a handle even when the open fails, so the error text is read from it and
  // then the handle is closed.
  if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                      nullptr) != SQLITE_OK) {
    // A null handle means SQLite could not allocate one, so there is no message to read.
    std::string why = db_ ? sqlite3_errmsg(db_) : "out of memory";
    sqlite3_close(db_);
    throw std::runtime_error("cannot open database " + path + ": " + why);
  }
  // A statement that meets another connection's lock waits up to kBusyTimeoutMs before it fails
  // with SQLITE_BUSY.
  sqlite3_busy_timeout(db_, kBusyTimeoutMs);
  try {
    // A write-ahead log: each commit is one append and one sync instead of a rollback
    // journal's several, and readers never wait for the writer. Commits stay as durable as
    // before (synchronous stays FULL).
    exec("PRAGMA journal_mode=WAL");
    // FULL makes each WAL commit sync before it returns.
    exec("PRAGMA synchronous=FULL");
    createSchema();
  } catch (...) {
    // A throwing constructor never reaches the destructor, so the handle must be closed here
    // before the exception goes on.
    sqlite3_close(db_);
    throw;
  }
}

// Statement objects are locals of each method, so none of them outlive the handle closed here.
Store::~Store() { sqlite3_close(db_); }

// sqlite3_exec runs each statement in the text in order and stops at the first error. That lets
// exec run the multi-statement schema scripts.
void Store::exec(const char* sql) {
  char* error = nullptr;
  if (sqlite3_exec(db_, sql, nullptr, nullptr, &error) != SQLITE_OK) {
    // SQLite allocates the message, and it must be released with sqlite3_free before throwing.
    std::string why = error ? error : "unknown";
    sqlite3_free(error);
    // The & 0xff reduces an extended code such as a specific I/O error to its primary code, for
    // example SQLITE_IOERR.
    throw StoreError(sqlite3_errcode(db_) & 0xff, "SQL error: " + why);
  }
}

void Store::createSchema() {
  exec("PRAGMA foreign_keys = ON");
  int version = 0;
  // Takes the write lock first: a transaction that reads the version and only then writes
  // fails at once with "database is locked" when another connection opens the file at the
  // same moment, where waiting on the busy time-out would have done.
  exec("BEGIN IMMEDIATE");
  try {
    // schemaVersion reads from meta, so meta must exist first. A fresh file would otherwise fail
    // with "no such table" instead of reporting version 0.
    Statement insert(*this, "CREATE TABLE IF NOT EXISTS meta(key TEXT PRIMARY KEY, value TEXT NOT NULL)");
    insert.run();
    // A fresh file has no schema_version row, so this gives 0.
    version = schemaVersion();
    // An equal version reruns the script harmlessly. Only a newer file skips the writes. Example:
    // a version-3 file creates the version-4 tables, gets the two gift columns and is stamped 4. A
    // version-5 file commits unchanged and is refused below.
    if (version <= kSchemaVersion) {
      // Every table is created when missing: a fresh file and an older schema both end up
      // with the tables of this version. Version 2 added favourite_rooms and the black-IP
      // index, version 3 friends and gift_prices, version 4 the seals, the house's
      // coins and the gift log.
      exec(kSchema);
      // Version 4 gave the gift table the kind and lucky multiple the server draws by.
      if (version < 4) exec(kGiftKindColumns);
      // OR REPLACE overwrites the single schema_version row instead of failing on the key.
      Statement set(*this, "INSERT OR REPLACE INTO meta(key, value) VALUES('schema_version', ?)");
      // The version is stored as text, matching meta's TEXT column. schemaVersion parses it back
      // with stoi.
      set.bind(std::to_string(kSchemaVersion)).run();
    }
    exec("COMMIT");
  } catch (...) {
    // This undoes any tables or columns created so far, so a failed upgrade leaves the file as it
    // was.
    exec("ROLLBACK");
    throw;
  }
  // The check comes after COMMIT, so the write lock is released before the constructor's catch
  // closes the connection.
  if (version > kSchemaVersion) {
    throw std::runtime_error("the database has schema version " + std::to_string(version) +
                             ", newer than this server's " + std::to_string(kSchemaVersion));
  }
}

// The function returns 0 when the row is missing. std::stoi throws when the stored value does not
// start with a number.
int Store::schemaVersion() {
  Statement s(*this, "SELECT value FROM meta WHERE key = 'schema_version'");
  return s.step() ? std::stoi(s.text(0)) : 0;
}

// The function returns nullopt when no row has the id. Otherwise the columns are read by their
// position in the SELECT list, so that list and the indices below must change together.
std::optional<Account> Store::account(std::int32_t id) {
  Statement s(*this,
              "SELECT id, nick, level, member_type, coins, points, is_hide, max_rooms, "
              "head_picture, sex, age, country, province, phone, mobile, email, qq, note, "
              "pw_salt, pw_hash, pw_iterations FROM accounts WHERE id = ?");
  s.bind(id);
  if (!s.step()) return std::nullopt;
  Account a;
  a.id = static_cast<std::int32_t>(s.integer(0));
  a.nick = s.text(1);
  // The value is narrowed to the field's width. A stored 15 stays 15, but values beyond 255 would
  // wrap.
  a.level = static_cast<std::uint8_t>(s.integer(2));
  a.memberType = static_cast<std::int16_t>(s.integer(3));
  a.coins = static_cast<std::int32_t>(s.integer(4));
  a.points = static_cast<std::int32_t>(s.integer(5));
  a.isHide = static_cast<std::uint8_t>(s.integer(6));
  a.maxRooms = static_cast<std::int32_t>(s.integer(7));
  a.profile.headPicture = static_cast<std::int16_t>(s.integer(8));
  a.profile.sex = static_cast<std::int16_t>(s.integer(9));
  a.profile.age = static_cast<std::int16_t>(s.integer(10));
  a.profile.country = s.text(11);
  a.profile.province = s.text(12);
  a.profile.phone = s.text(13);
  a.profile.mobile = s.text(14);
  a.profile.email = s.text(15);
  a.profile.qq = s.text(16);
  a.profile.note = s.text(17);
  // Salt and hash are read as blobs, the same way setPassword and addAccount bind them.
  a.password.salt = s.blob(18);
  a.password.hash = s.blob(19);
  a.password.iterations = static_cast<int>(s.integer(20));
  return a;
}

// The id lookup and the insert share one transaction, so they commit together. Returning early
// from the body still releases the savepoint normally, with nothing written.
std::int32_t Store::addAccount(const Account& a) {
  std::int32_t id = a.id;
  bool added = false;
  transaction([&] {
    if (id == 0) {
      // The next id follows the highest one in use but is never below kFirstUserId. With MAX(id)
      // at 10005 the new id is 10006. With only ids under 10000 it is 10001.
      Statement next(*this, "SELECT MAX(id) FROM accounts");
      next.step();
      id = static_cast<std::int32_t>(
          std::max<std::int64_t>(kFirstUserId, next.integer(0) + 1));
    }
    // Negative ids and ids in the guests' range (900000001 and above) are refused. `added` stays
    // false, so the caller gets 0.
    if (id <= 0 || static_cast<std::uint32_t>(id) >= kFirstGuestRoomId) return;
    Statement s(*this,
                "INSERT INTO accounts(id, nick, level, member_type, coins, points, is_hide, "
                "max_rooms, head_picture, sex, age, country, province, phone, mobile, email, "
                "qq, note, pw_salt, pw_hash, pw_iterations) "
                "VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
    // The bind order must follow the 21 columns named above, one value for each placeholder.
    s.bind(id).bind(a.nick).bind(a.level).bind(a.memberType).bind(a.coins).bind(a.points);
    s.bind(a.isHide).bind(a.maxRooms).bind(a.profile.headPicture).bind(a.profile.sex);
    s.bind(a.profile.age).bind(a.profile.country).bind(a.profile.province);
    s.bind(a.profile.phone).bind(a.profile.mobile).bind(a.profile.email).bind(a.profile.qq);
    s.bind(a.profile.note).bindBlob(a.password.salt).bindBlob(a.password.hash);
    s.bind(a.password.iterations);
    // Only a true result from run makes the function return the id. Otherwise it returns 0.
    added = s.run();
  });
  return added ? id : 0;
}

// Both balances are overwritten, not adjusted. The function returns false when no account has the
// id.
bool Store::setBalance(std::int32_t id, std::int32_t coins, std::int32_t points) {
  Statement s(*this, "UPDATE accounts SET coins = ?, points = ? WHERE id = ?");
  s.bind(coins).bind(points).bind(id).run();
  // sqlite3_changes counts the rows of the UPDATE just run: 1 for the account, 0 when the id is
  // unknown.
  return sqlite3_changes(db_) == 1;
}

// Salt, hash and iteration count change in one statement, so the stored triple always matches.
bool Store::setPassword(std::int32_t id, const PasswordHash& password) {
  Statement s(*this, "UPDATE accounts SET pw_salt = ?, pw_hash = ?, pw_iterations = ? WHERE id = ?");
  s.bindBlob(password.salt).bindBlob(password.hash).bind(password.iterations).bind(id).run();
  return sqlite3_changes(db_) == 1;
}

bool Store::setNick(std::int32_t id, const std::string& nick) {
  Statement s(*this, "UPDATE accounts SET nick = ? WHERE id = ?");
  s.bind(nick).bind(id).run();
  return sqlite3_changes(db_) == 1;
}

// INSERT OR REPLACE writes the whole row, so every field of the room is stored, whether or not it
// changed.
void Store::putRoom(const Room& room) {
  const proto::RoomInfo& r = room.info;
  Statement s(*this,
              "INSERT OR REPLACE INTO rooms(id, name, room_type, owner_id, vice_owner1, "
              "vice_owner2, vice_owner3, password, line, description, welcome, welcome2, "
              "public_mics, max_users, min_coins, gift_show_interval_ms, gifts_per_show, "
              "chat_bits, mic_bits, free_mic_minutes, ban_minutes, ad_name1, ad_name2, "
              "ad_name3, ad_name4, ad_link1, ad_link2, ad_link3, ad_link4, "
              "chat_interval_seconds, honoured_guest_private_mic, welcome_style, "
              "gift_opens_private_mic, allow_guests, closed) VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?,"
              "?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
  // The values are bound in column order, 35 in all. Each loop binds one value per element, so
  // viceOwners must hold three and adNames and adLinks four each. Otherwise the later values land
  // in the wrong columns.
  s.bind(r.roomId).bind(r.name).bind(r.roomType).bind(r.ownerId);
  for (auto vice : r.viceOwners) s.bind(vice);
  s.bind(r.password).bind(r.line).bind(r.description).bind(r.welcome).bind(r.welcome2);
  s.bind(r.publicMics).bind(r.maxUsers).bind(r.minCoins).bind(r.giftShowIntervalMs);
  s.bind(r.giftsPerShow).bind(r.chatBits).bind(r.micBits).bind(r.freeMicMinutes);
  s.bind(r.banMinutes);
  for (const auto& name : r.adNames) s.bind(name);
  for (const auto& link : r.adLinks) s.bind(link);
  s.bind(r.chatIntervalSeconds).bind(r.honouredGuestPrivateMic).bind(r.welcomeStyle);
  s.bind(r.giftOpensPrivateMic).bind(room.allowGuests).bind(room.closed);
  s.run();
}

// The function returns nullopt for an unknown id. The cursor `c` advances with each read, so the
// reads below must follow the SELECT list exactly.
std::optional<Room> Store::room(std::int32_t id) {
  Statement s(*this,
              "SELECT id, name, room_type, owner_id, vice_owner1, vice_owner2, vice_owner3, "
              "password, line, description, welcome, welcome2, public_mics, max_users, "
              "min_coins, gift_show_interval_ms, gifts_per_show, chat_bits, mic_bits, "
              "free_mic_minutes, ban_minutes, ad_name1, ad_name2, ad_name3, ad_name4, "
              "ad_link1, ad_link2, ad_link3, ad_link4, chat_interval_seconds, "
              "honoured_guest_private_mic, welcome_style, gift_opens_private_mic, "
              "allow_guests, closed FROM rooms WHERE id = ?");
  s.bind(id);
  if (!s.step()) return std::nullopt;
  Room room;
  proto::RoomInfo& r = room.info;
  int c = 0;
  // Both helpers read the column at `c` and then step past it. This lets the three-element and
  // four-element loops stay in step with the column list.
  auto i32 = [&] { return static_cast<std::int32_t>(s.integer(c++)); };
  auto i16 = [&] { return static_cast<std::int16_t>(s.integer(c++)); };
  r.roomId = static_cast<std::uint32_t>(i32());
  r.name = s.text(c++);
  r.roomType = i16();
  r.ownerId = static_cast<std::uint32_t>(i32());
  for (auto& vice : r.viceOwners) vice = static_cast<std::uint32_t>(i32());
  r.password = s.text(c++);
  // line is read as a 32-bit value and then narrowed to 16 bits.
  r.line = static_cast<std::uint16_t>(i32());
  r.description = s.text(c++);
  r.welcome = s.text(c++);
  r.welcome2 = s.text(c++);
  r.publicMics = i16();
  r.maxUsers = i16();
  r.minCoins = i32();
  r.giftShowIntervalMs = i32();
  r.giftsPerShow = i32();
  r.chatBits = i32();
  r.micBits = i32();
  r.freeMicMinutes = i32();
  r.banMinutes = i16();
  for (auto& name : r.adNames) name = s.text(c++);
  for (auto& link : r.adLinks) link = s.text(c++);
  r.chatIntervalSeconds = i32();
  // Flags are stored as integers and read back as true for any nonzero value.
  r.honouredGuestPrivateMic = i32() != 0;
  r.welcomeStyle = s.text(c++);
  r.giftOpensPrivateMic = i32() != 0;
  room.allowGuests = i32() != 0;
  room.closed = i32() != 0;
  return room;
}

// kRoleNone is stored by deleting the row. An absent row then means no role, and roomRoles never
// lists kRoleNone.
void Store::setRoomRole(proto::RoomId roomId, std::int32_t userId, std::uint8_t role) {
  if (role == kRoleNone) {
    Statement s(*this, "DELETE FROM room_roles WHERE room_id = ? AND user_id = ?");
    s.bind(roomId).bind(userId).run();
    return;
  }
  // The primary key (room_id, user_id) keeps one role per user and room. A new role replaces the
  // old one.
  Statement s(*this, "INSERT OR REPLACE INTO room_roles(room_id, user_id, role) VALUES(?,?,?)");
  s.bind(roomId).bind(userId).bind(role).run();
}

std::uint8_t Store::roomRole(proto::RoomId roomId, std::int32_t userId) {
  Statement s(*this, "SELECT role FROM room_roles WHERE room_id = ? AND user_id = ?");
  s.bind(roomId).bind(userId);
  // A user with no row gets kRoleNone.
  return s.step() ? static_cast<std::uint8_t>(s.integer(0)) : kRoleNone;
}

void Store::addBlackUser(proto::RoomId roomId, std::int32_t userId) {
  // OR IGNORE makes a second ban of the same user in the same room a no-op.
  Statement s(*this, "INSERT OR IGNORE INTO black_users(room_id, user_id) VALUES(?,?)");
  s.bind(roomId).bind(userId).run();
}

bool Store::removeBlackUser(proto::RoomId roomId, std::int32_t userId) {
  Statement s(*this, "DELETE FROM black_users WHERE room_id = ? AND user_id = ?");
  s.bind(roomId).bind(userId).run();
  // This returns true only when a ban existed and was removed.
  return sqlite3_changes(db_) == 1;
}

// The ids come back sorted by user id.
std::vector<std::int32_t> Store::blackUsers(proto::RoomId roomId) {
  Statement s(*this, "SELECT user_id FROM black_users WHERE room_id = ? ORDER BY user_id");
  s.bind(roomId);
  std::vector<std::int32_t> users;
  while (s.step()) users.push_back(static_cast<std::int32_t>(s.integer(0)));
  return users;
}

// The range is stored as given. The returned id is the new row's rowid, narrowed to 32 bits, and
// is what removeBlackIP expects.
std::uint32_t Store::addBlackIP(proto::RoomId roomId, std::uint32_t first, std::uint32_t last) {
  Statement s(*this, "INSERT INTO black_ips(room_id, first_ip, last_ip) VALUES(?,?,?)");
  s.bind(roomId).bind(first).bind(last).run();
  return static_cast<std::uint32_t>(sqlite3_last_insert_rowid(db_));
}

// Matching room_id as well means an entry id taken from another room's list deletes nothing and
// returns false.
bool Store::removeBlackIP(proto::RoomId roomId, std::uint32_t entryId) {
  Statement s(*this, "DELETE FROM black_ips WHERE room_id = ? AND id = ?");
  s.bind(roomId).bind(entryId).run();
  return sqlite3_changes(db_) == 1;
}

// Entries come back in entry-id order, each with its id so it can be removed later.
std::vector<BlackIPRange> Store::blackIPs(proto::RoomId roomId) {
  Statement s(*this,
              "SELECT id, first_ip, last_ip FROM black_ips WHERE room_id = ? ORDER BY id");
  s.bind(roomId);
  std::vector<BlackIPRange> ranges;
  while (s.step()) {
    ranges.push_back(BlackIPRange{static_cast<std::uint32_t>(s.integer(0)),
                                  static_cast<std::uint32_t>(s.integer(1)),
                                  static_cast<std::uint32_t>(s.integer(2))});
  }
  return ranges;
}

// Pairs of (user id, role) come back sorted by user id. Absent users have no entry.
std::vector<std::pair<std::int32_t, std::uint8_t>> Store::roomRoles(proto::RoomId roomId) {
  Statement s(*this, "SELECT user_id, role FROM room_roles WHERE room_id = ? ORDER BY user_id");
  s.bind(roomId);
  std::vector<std::pair<std::int32_t, std::uint8_t>> roles;
  while (s.step()) {
    roles.emplace_back(static_cast<std::int32_t>(s.integer(0)),
                       static_cast<std::uint8_t>(s.integer(1)));
  }
  return roles;
}

// The function returns false when the room was already a favourite, because OR IGNORE then changes
// no row.
bool Store::addFavouriteRoom(std::int32_t userId, proto::RoomId roomId) {
  Statement s(*this, "INSERT OR IGNORE INTO favourite_rooms(user_id, room_id) VALUES(?,?)");
  s.bind(userId).bind(roomId).run();
  return sqlite3_changes(db_) == 1;
}

// Room ids come back sorted.
std::vector<std::int32_t> Store::favouriteRooms(std::int32_t userId) {
  Statement s(*this, "SELECT room_id FROM favourite_rooms WHERE user_id = ? ORDER BY room_id");
  s.bind(userId);
  std::vector<std::int32_t> rooms;
  while (s.step()) rooms.push_back(static_cast<std::int32_t>(s.integer(0)));
  return rooms;
}

namespace {

// A pair is kept once, the lower id first, whichever of the two asked.
std::pair<std::int32_t, std::int32_t> ordered(std::int32_t a, std::int32_t b) {
  // Example: ordered(12, 7) gives (7, 12), the same as ordered(7, 12), so both orders reach the
  // same friends row.
  return a < b ? std::make_pair(a, b) : std::make_pair(b, a);
}

}  // namespace

// The function returns false when the pair already exists.
bool Store::addFriends(std::int32_t a, std::int32_t b) {
  const auto [low, high] = ordered(a, b);
  Statement s(*this, "INSERT OR IGNORE INTO friends(low_id, high_id) VALUES(?,?)");
  s.bind(low).bind(high).run();
  return sqlite3_changes(db_) == 1;
}

// Either order of the two ids removes the same row. It returns false when the pair did not exist.
bool Store::removeFriends(std::int32_t a, std::int32_t b) {
  const auto [low, high] = ordered(a, b);
  Statement s(*this, "DELETE FROM friends WHERE low_id = ? AND high_id = ?");
  s.bind(low).bind(high).run();
  return sqlite3_changes(db_) == 1;
}

// Stepping once is enough: the key allows at most one matching row.
bool Store::areFriends(std::int32_t a, std::int32_t b) {
  const auto [low, high] = ordered(a, b);
  Statement s(*this, "SELECT 1 FROM friends WHERE low_id = ? AND high_id = ?");
  s.bind(low).bind(high);
  return s.step();
}

void Store::setGiftPrice(std::int32_t giftId, std::int32_t price) {
  // Only the price: the gift's kind stays what it was.
  Statement s(*this,
              "INSERT INTO gift_prices(gift_id, price) VALUES(?,?) "
              "ON CONFLICT(gift_id) DO UPDATE SET price = excluded.price");
  // A new gift row gets kind 0 and max_multiple 0 from the column defaults.
  s.bind(giftId).bind(price).run();
}

// The function returns nullopt for a gift that has no row.
std::optional<std::int32_t> Store::giftPrice(std::int32_t giftId) {
  Statement s(*this, "SELECT price FROM gift_prices WHERE gift_id = ?");
  s.bind(giftId);
  if (!s.step()) return std::nullopt;
  return static_cast<std::int32_t>(s.integer(0));
}

// Negative amounts are refused, because subtracting them would add coins to the payer. An amount
// of 0 succeeds for any existing payer.
bool Store::pay(std::int32_t payer, std::int32_t payee, std::int64_t coins) {
  if (coins < 0) return false;
  bool paid = false;
  transaction([&] {
    // The balance is checked by the same statement that lowers it, so two payments can
    // never both see the coins that only one of them may spend.
    Statement take(*this, "UPDATE accounts SET coins = coins - ? WHERE id = ? AND coins >= ?");
    // Example: a payer with 100 coins pays 30 and keeps 70, and the payee gains 30 points. An
    // attempt to pay 150 matches no row.
    take.bind(coins).bind(payer).bind(coins).run();
    // Returning from the body commits an empty savepoint, so a refused payment changes nothing.
    if (sqlite3_changes(db_) != 1) return;
    Statement give(*this, "UPDATE accounts SET points = points + ? WHERE id = ?");
    give.bind(coins).bind(payee).run();
    paid = true;
  });
  return paid;
}

// The function returns true when the user is banned from this room.
bool Store::isBlackUser(proto::RoomId roomId, std::int32_t userId) {
  Statement s(*this, "SELECT 1 FROM black_users WHERE room_id = ? AND user_id = ?");
  s.bind(roomId).bind(userId);
  return s.step();
}

// The key is (kind, key), so putting a template again replaces it. The rights are stored as
// proto::encode's blob, and roleTemplate decodes it.
void Store::putTemplate(TemplateKind kind, std::int32_t key, const RoleTemplate& t) {
  Statement s(*this,
              "INSERT OR REPLACE INTO rights_templates(kind, key, rights, name, picture, color, "
              "sort_key) VALUES(?,?,?,?,?,?,?)");
  auto rights = proto::encode(t.rights);
  s.bind(static_cast<int>(kind)).bind(key).bindBlob(rights).bind(t.name).bind(t.picture);
  s.bind(t.color).bind(t.sortKey).run();
}

// The function returns nullopt when no template has this kind and key. Otherwise the rights are
// decoded from the blob putTemplate wrote.
std::optional<RoleTemplate> Store::roleTemplate(TemplateKind kind, std::int32_t key) {
  Statement s(*this,
              "SELECT rights, name, picture, color, sort_key FROM rights_templates "
              "WHERE kind = ? AND key = ?");
  s.bind(static_cast<int>(kind)).bind(key);
  if (!s.step()) return std::nullopt;
  RoleTemplate t;
  t.rights = proto::decode<proto::Rights>(s.blob(0));
  t.name = s.text(1);
  t.picture = s.text(2);
  t.color = static_cast<std::uint32_t>(s.integer(3));
  t.sortKey = static_cast<std::int16_t>(s.integer(4));
  return t;
}

// reported_at is not bound and takes its value from the column's default.
void Store::addWebGameReport(std::int32_t userId, std::string_view nick, std::string_view game,
                             std::int32_t value1, std::int32_t value2) {
  Statement s(*this,
              "INSERT INTO web_game_reports(user_id, nick, game, value1, value2) "
              "VALUES(?,?,?,?,?)");
  s.bind(userId).bind(nick).bind(game).bind(value1).bind(value2).run();
}

// The count is widened to 64 bits for binding. A count of 0 gives an empty vector.
std::vector<WebGameReport> Store::webGameReports(std::uint32_t count) {
  Statement s(*this,
              "SELECT id, user_id, nick, game, value1, value2, reported_at FROM web_game_reports "
              "ORDER BY id DESC LIMIT ?");
  s.bind(static_cast<std::int64_t>(count));
  std::vector<WebGameReport> reports;
  while (s.step()) {
    WebGameReport r;
    r.id = s.integer(0);
    r.userId = static_cast<std::int32_t>(s.integer(1));
    r.nick = s.text(2);
    r.game = s.text(3);
    r.value1 = static_cast<std::int32_t>(s.integer(4));
    r.value2 = static_cast<std::int32_t>(s.integer(5));
    r.reportedAt = s.text(6);
    reports.push_back(std::move(r));
  }
  return reports;
}

std::int64_t Store::webGameReportCount() {
  Statement s(*this, "SELECT COUNT(*) FROM web_game_reports");
  // COUNT(*) always yields exactly one row, so the step result needs no check.
  s.step();
  return s.integer(0);
}

}  // namespace server
