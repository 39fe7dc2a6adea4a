/*
 * Charges each request against keyed buckets, one set per kind of request and key. Each check
 * takes a token from the address bucket and, for the kinds that also carry a user id, from that
 * id's bucket. It answers whether every bucket it touched allowed the request. prune walks all
 * eight sets.
 */
#include "server/rate_limits.h"

namespace server {

namespace {

// Widening through uint32 keeps a negative id's 32 bits, so -1 becomes 4294967295 rather than a
// sign-extended value, and distinct ids stay distinct keys.
std::uint64_t userKey(std::int32_t userId) { return static_cast<std::uint32_t>(userId); }

}  // namespace

// Each set takes its own per-kind limit from the config, and all of them share the same bucketKeys
// setting.
RateLimits::RateLimits(const ServerLimits& l)
    : loginByAddress_(l.loginPerAddress, l.bucketKeys),
      loginByUser_(l.loginPerUser, l.bucketKeys),
      registerByAddress_(l.registerPerAddress, l.bucketKeys),
      guestByAddress_(l.guestPerAddress, l.bucketKeys),
      roomPasswordByAddress_(l.roomPasswordPerAddress, l.bucketKeys),
      roomPasswordByUser_(l.roomPasswordPerUser, l.bucketKeys),
      webGameByAddress_(l.webGamePerAddress, l.bucketKeys),
      webGameByUser_(l.webGamePerUser, l.bucketKeys) {}

bool RateLimits::login(std::uint32_t ip, std::int32_t userId, base::TickMs now) {
  return loginByAddress_.take(ip, now) && loginByUser_.take(userKey(userId), now);
}

bool RateLimits::registration(std::uint32_t ip, base::TickMs now) {
  return registerByAddress_.take(ip, now);
}

bool RateLimits::guestLogin(std::uint32_t ip, base::TickMs now) {
  return guestByAddress_.take(ip, now);
}

bool RateLimits::roomPassword(std::uint32_t ip, std::int32_t userId, base::TickMs now) {
  return roomPasswordByAddress_.take(ip, now) && roomPasswordByUser_.take(userKey(userId), now);
}

bool RateLimits::webGame(std::uint32_t ip, std::int32_t userId, base::TickMs now) {
  return webGameByAddress_.take(ip, now) && webGameByUser_.take(userKey(userId), now);
}

void RateLimits::prune(base::TickMs now) {
  for (KeyedBuckets* b : {&loginByAddress_, &loginByUser_, &registerByAddress_, &guestByAddress_,
                          &roomPasswordByAddress_, &roomPasswordByUser_, &webGameByAddress_,
                          &webGameByUser_}) {
    b->prune(now);
  }
}

}  // namespace server
