#pragma once
// Administration of the database from the command line: the demo set-up, accounts, balances
// and rooms. Plain passwords given here are turned into the digest a client would send and
// only its salted hash is stored.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "server/store.h"

namespace server {

// The digest the client sends for a typed password: MD5 of its GBK form, lowercase hex.
std::string clientDigest(std::string_view plainPassword);

// The level and role templates of a fresh database (levels 1, 15, 16; owner, vice owner,
// manager, temporary manager; castle lord and lady).
void putDefaultTemplates(Store& store);

struct DemoCredential {
  std::int32_t userId = 0;
  std::string nick;
  std::string password;
};

struct DemoSetup {
  std::vector<DemoCredential> users;
  std::string roomPassword;  // of room 1003
};

inline constexpr std::int32_t kMaxDemoUsers = 1000;
inline constexpr std::int64_t kDemoHouseCoins = 1000000;

struct DemoOptions {
  std::int32_t users = 10;       // 10001 and on; those after the tenth are plain users
  std::int32_t coins = 100000;   // every user's starting balance
};

// Ten users 10001..10010 (or more), three rooms 1001..1003 on lines 1, 2, 3 (1003 with a room
// password, 1002 closed to guests), an owner, a vice owner and managers. Passwords not
// given are drawn at random.
DemoSetup initDemo(Store& store, int iterations, std::optional<std::string> userPassword,
                   std::optional<std::string> roomPassword, const DemoOptions& options = {});

// Adds an account (id 0 = next free id); returns the id, 0 when the id is taken.
std::int32_t addUser(Store& store, std::int32_t id, const std::string& nick, std::uint8_t level,
                     const std::string& plainPassword, int iterations);

// A room with the defaults of a plain room.
Room plainRoom(std::int32_t id, const std::string& name, std::uint16_t line, std::int32_t ownerId);

}  // namespace server
