/*
 * Stores each ban's start tick and length in a map keyed by (room, user). banned and expire judge
 * the end by time elapsed since the start, so a ban that has run out already reads as not banned
 * before expire removes it.
 */
#include "server/chat/chat_bans.h"

namespace server {

bool ChatBans::ban(std::uint32_t roomId, std::uint32_t userId, std::int16_t minutes,
                   base::TickMs now) {
  const auto key = std::make_pair(roomId, userId);
  // Renewing a ban whose key is already present is allowed even when the table is full; only new
  // keys are refused.
  if (!bans_.contains(key) && bans_.size() >= kMaxBans) return false;
  bans_[key] = Ban{now, static_cast<base::TickMs>(minutes) * 60000};
  return true;
}

void ChatBans::lift(std::uint32_t roomId, std::uint32_t userId) { bans_.erase({roomId, userId}); }

bool ChatBans::banned(std::uint32_t roomId, std::uint32_t userId, base::TickMs now) const {
  auto it = bans_.find({roomId, userId});
  return it != bans_.end() && !over(it->second, now);
}

std::vector<std::pair<std::uint32_t, std::uint32_t>> ChatBans::expire(base::TickMs now) {
  std::vector<std::pair<std::uint32_t, std::uint32_t>> ended;
  for (auto it = bans_.begin(); it != bans_.end();) {
    if (over(it->second, now)) {
      ended.push_back(it->first);
      it = bans_.erase(it);
    } else {
      ++it;
    }
  }
  return ended;
}

}  // namespace server
