#pragma once
// The server's rate limits: per address and per user id on logins, registrations, guest
// logins, room-password attempts and web-game reports. The address is charged first, and
// the user id only for a request its address was allowed: a refused address costs the id
// nothing.

#include <cstdint>

#include "server/server_config.h"
#include "server/keyed_buckets.h"

namespace server {

class RateLimits {
 public:
  explicit RateLimits(const ServerLimits& limits);

  bool login(std::uint32_t ip, std::int32_t userId, base::TickMs now);
  bool registration(std::uint32_t ip, base::TickMs now);
  bool guestLogin(std::uint32_t ip, base::TickMs now);
  bool roomPassword(std::uint32_t ip, std::int32_t userId, base::TickMs now);
  bool webGame(std::uint32_t ip, std::int32_t userId, base::TickMs now);
  // Forgets buckets that have refilled. Call about once a second.
  void prune(base::TickMs now);

 private:
  KeyedBuckets loginByAddress_, loginByUser_, registerByAddress_, guestByAddress_;
  KeyedBuckets roomPasswordByAddress_, roomPasswordByUser_, webGameByAddress_, webGameByUser_;
};

}  // namespace server
