#pragma once
// The server's storage: one SQLite file holding accounts, rooms, room managers, black
// lists, the rights templates of levels and room roles, and the web-game reports. The
// schema is created on first open and carries a version. Every statement binds its values;
// no text from outside is ever spliced into SQL.

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "proto/room_types.h"
#include "server/hall/password_hash.h"
#include "proto/room_id.h"

struct sqlite3;

namespace server {

inline constexpr int kSchemaVersion = 4;
inline constexpr std::int32_t kFirstUserId = 10001;
// Guests get room ids in a range of their own, above every account id: an account id
// never reaches kFirstGuestRoomId, and guest numbers wrap below kLastGuestRoomId.
inline constexpr std::uint32_t kFirstGuestRoomId = 900000001;
inline constexpr std::uint32_t kLastGuestRoomId = 999999999;

// A statement that failed. `code` is SQLite's primary result code.
class StoreError : public std::runtime_error {
 public:
  StoreError(int code, const std::string& what) : std::runtime_error(what), code_(code) {}
  int code() const { return code_; }
  bool diskFull() const;

 private:
  int code_;
};

// Failures a test can make the next statements return, as if SQLite had.
enum class StoreFault { None = 0, Busy, DiskFull, IoError };

struct Profile {
  std::int16_t headPicture = 0;
  std::int16_t sex = 0;
  std::int16_t age = 0;
  std::string country, province, phone, mobile, email, qq, note;
};

struct Account {
  std::int32_t id = 0;
  std::string nick;
  std::uint8_t level = 15;  // 15 registered user; 1..4 special levels
  std::int16_t memberType = 0;
  std::int32_t coins = 0;
  std::int32_t points = 0;
  std::uint8_t isHide = 0;
  std::int32_t maxRooms = 3;
  Profile profile;
  PasswordHash password;
};

struct Room {
  proto::RoomInfo info;  // the room record; the server address fields are filled on entry
  bool allowGuests = true;
  bool closed = false;
};

// What a level or a room role looks like in the user list and what it may do.
struct RoleTemplate {
  proto::Rights rights;
  std::string name;
  std::string picture;
  std::uint32_t color = 0;
  std::int16_t sortKey = 0;
};

// A black-listed address range of a room; addresses in host byte order, as the room's
// administrators send and see them.
// A game result the hall received (8020), as stored.
struct WebGameReport {
  std::int64_t id = 0;
  std::int32_t userId = 0;
  std::string nick;
  std::string game;
  std::int32_t value1 = 0;
  std::int32_t value2 = 0;
  std::string reportedAt;  // UTC, "YYYY-MM-DD HH:MM:SS"
};

struct BlackIPRange {
  std::uint32_t entryId = 0;
  std::uint32_t first = 0;
  std::uint32_t last = 0;
  bool operator==(const BlackIPRange&) const = default;
};

enum class TemplateKind { Level, Role, Castle };

// The gift kinds the server acts on; the others are ordinary gifts.
inline constexpr std::uint8_t kGiftSiteWide = 1;   // shakes every room: news everywhere
inline constexpr std::uint8_t kGiftCastle = 2;     // never anonymous
inline constexpr std::uint8_t kGiftLucky = 3;      // the sender may win a multiple back
inline constexpr std::uint8_t kGiftFireworksManagers = 4;
inline constexpr std::uint8_t kGiftFireworksUsers = 5;

// A gift as the server sells it: the price the sender pays for one, its kind, and for a
// lucky gift the highest multiple of the price it may win back.
struct GiftItem {
  std::int32_t giftId = 0;
  std::int32_t price = 0;
  std::uint8_t kind = 0;
  std::int32_t maxMultiple = 0;
  bool operator==(const GiftItem&) const = default;
};

struct SealItem {
  std::int32_t sealId = 0;
  std::int32_t price = 0;
  std::int32_t minutes = 0;  // how long it stays on the stamped user
};

// A seal on a user until `expiry` (a record date-time).
struct UserSeal {
  std::int32_t userId = 0;
  std::int32_t sealId = 0;
  std::int32_t stamper = 0;
  double expiry = 0;
  bool operator==(const UserSeal&) const = default;
};

// One gift given, as the gift log keeps it.
struct GiftLogEntry {
  std::int32_t roomId = 0;
  std::int32_t sender = 0;
  std::string senderNick;
  std::int32_t receiver = 0;  // 0: the whole room (fireworks)
  std::string receiverNick;
  std::int32_t giftId = 0;
  std::int32_t count = 0;
  std::int64_t coins = 0;  // what the sender paid
  bool anonymous = false;
  std::string words;
  double givenAt = 0;  // record date-time
  bool luxury = false;
};

// The room roles the server hands out.
inline constexpr std::uint8_t kRoleNone = 0;
inline constexpr std::uint8_t kRoleOwner = 5;
inline constexpr std::uint8_t kRoleViceOwner = 6;
inline constexpr std::uint8_t kRoleManager = 13;
inline constexpr std::uint8_t kRoleTempManager = 14;
inline constexpr std::uint8_t kLevelRegistered = 15;
inline constexpr std::uint8_t kLevelGuest = 16;
// The room type whose entry asks the room's minimum of coins ("消费房间").
inline constexpr std::int16_t kRoomTypePaying = 3;

class Store {
 public:
  // Opens or creates the database file (":memory:" for a private one). Throws
  // std::runtime_error when the file cannot be opened or has a newer schema.
  explicit Store(const std::string& path);
  ~Store();
  Store(const Store&) = delete;
  Store& operator=(const Store&) = delete;

  int schemaVersion();

  std::optional<Account> account(std::int32_t id);
  // Adds an account; id 0 takes the next id in order (kFirstUserId for the first one).
  // Returns the id, or 0 when the id is taken or would reach the guests' range.
  std::int32_t addAccount(const Account& account);
  bool setBalance(std::int32_t id, std::int32_t coins, std::int32_t points);
  bool setPassword(std::int32_t id, const PasswordHash& password);
  bool setNick(std::int32_t id, const std::string& nick);

  void putRoom(const Room& room);
  std::optional<Room> room(std::int32_t id);

  // The room role of a user named as manager or vice owner (kRoleNone when none).
  void setRoomRole(proto::RoomId roomId, std::int32_t userId, std::uint8_t role);
  std::uint8_t roomRole(proto::RoomId roomId, std::int32_t userId);

  // Managers and the other named roles of a room, by user id.
  std::vector<std::pair<std::int32_t, std::uint8_t>> roomRoles(proto::RoomId roomId);

  void addBlackUser(proto::RoomId roomId, std::int32_t userId);
  bool isBlackUser(proto::RoomId roomId, std::int32_t userId);
  bool removeBlackUser(proto::RoomId roomId, std::int32_t userId);
  std::vector<std::int32_t> blackUsers(proto::RoomId roomId);
  // Returns the new entry's id.
  std::uint32_t addBlackIP(proto::RoomId roomId, std::uint32_t first, std::uint32_t last);
  bool removeBlackIP(proto::RoomId roomId, std::uint32_t entryId);
  std::vector<BlackIPRange> blackIPs(proto::RoomId roomId);

  // Rooms a user keeps as favourites; adding one twice changes nothing (false).
  bool addFavouriteRoom(std::int32_t userId, proto::RoomId roomId);
  std::vector<std::int32_t> favouriteRooms(std::int32_t userId);

  // Friends come in pairs: either may watch the other's friends-only private mic. Adding a
  // pair twice or removing one that is not there changes nothing (false).
  bool addFriends(std::int32_t a, std::int32_t b);
  bool removeFriends(std::int32_t a, std::int32_t b);
  bool areFriends(std::int32_t a, std::int32_t b);
  // The price of one gift in coins; none for a gift the site does not sell.
  void setGiftPrice(std::int32_t giftId, std::int32_t price);
  std::optional<std::int32_t> giftPrice(std::int32_t giftId);
  // Takes `coins` from the payer and adds them to the payee's points, both or neither.
  // Refused (false) when the payer has fewer coins: a balance never goes below zero, however
  // many payments race for the same coins.
  bool pay(std::int32_t payer, std::int32_t payee, std::int64_t coins);

  // --- gifts, seals and the money they move (store_gifts.cpp). Every movement of coins
  // happens inside a transaction of the caller: `spend` lowers a balance only when it holds
  // enough, in the same statement, so nothing drives a balance below zero; what one side
  // loses the other side or the house gains, so the sum of every account's coins and
  // points and the house's coins (`moneyTotal`) never changes but by the administrator.
  void putGift(const GiftItem& gift);
  std::optional<GiftItem> gift(std::int32_t giftId);
  void putSeal(const SealItem& seal);
  std::optional<SealItem> seal(std::int32_t sealId);
  // False (nothing changed) when the user has fewer than `coins`.
  bool spend(std::int32_t userId, std::int64_t coins);
  // Adds to a user's balances; false when there is no such account.
  bool credit(std::int32_t userId, std::int64_t coins, std::int64_t points);
  // Takes `points` for `coins`: false (nothing changed) when he has fewer points.
  bool spendPoints(std::int32_t userId, std::int64_t points);
  // The site's own coins: what it earns on seals, horns and exchanges and the pool lucky
  // prizes are paid from.
  std::int64_t houseCoins();
  void creditHouse(std::int64_t coins);
  bool spendHouse(std::int64_t coins);
  std::int64_t moneyTotal();
  // The seal on a user, whether or not it has run out; none when he carries none.
  std::optional<UserSeal> userSeal(std::int32_t userId);
  // False when he carries one already.
  bool putUserSeal(const UserSeal& seal);
  // False when he carries no seal of that id.
  bool removeUserSeal(std::int32_t userId, std::int32_t sealId);
  // Seals run out by `now` (record date-time), earliest first.
  std::vector<UserSeal> sealsRunOut(double now);
  void logGift(const GiftLogEntry& entry);
  // The room's latest luxury gifts, oldest first.
  std::vector<GiftLogEntry> luxuryGifts(std::int32_t roomId, std::size_t limit);
  // The latest gifts a user sent or received, newest first.
  std::vector<GiftLogEntry> giftHistory(std::int32_t userId, std::size_t limit);

  void putTemplate(TemplateKind kind, std::int32_t key, const RoleTemplate& role);
  std::optional<RoleTemplate> roleTemplate(TemplateKind kind, std::int32_t key);

  void addWebGameReport(std::int32_t userId, std::string_view nick, std::string_view game,
                        std::int32_t value1, std::int32_t value2);
  std::int64_t webGameReportCount();
  // The last `count` reports, newest first.
  std::vector<WebGameReport> webGameReports(std::uint32_t count);

  // The next `count` statement steps fail with `fault` (tests only; any thread).
  void injectFaults(StoreFault fault, int count);

  // Runs `body` inside one transaction (committed unless it throws). Transactions nest:
  // an inner one is a savepoint of the outer.
  template <typename Body>
  void transaction(Body body) {
    exec("SAVEPOINT work");
    try {
      body();
    } catch (...) {
      exec("ROLLBACK TO work");
      exec("RELEASE work");
      throw;
    }
    exec("RELEASE work");
  }

 private:
  class Statement;
  void exec(const char* sql);
  void createSchema();
  // The injected fault's SQLite code for one step, or 0.
  int takeInjectedFault();

  sqlite3* db_ = nullptr;
  std::atomic<StoreFault> fault_{StoreFault::None};
  std::atomic<int> faultsLeft_{0};
};

}  // namespace server
