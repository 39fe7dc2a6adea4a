/*
 * Each check looks up the session's Last entry, or creates it, and stamps touched. It passes only
 * when the action's interval has elapsed and records the time only on success, so a refused
 * attempt never restarts an interval. prune drops entries untouched for longer than the longest
 * chat interval plus 5 s.
 */
#include "server/chat/chat_pace.h"

#include <algorithm>

namespace server {

bool ChatPace::chatAllowed(std::uint32_t sessionValue, base::TickMs joinedAt,
                           std::int32_t intervalSeconds, base::TickMs now) {
  // The room's value is clamped first: 90 s becomes 60000 ms, and a negative value becomes 0,
  // which lets every line through this check.
  const auto needMs =
      static_cast<base::TickMs>(std::clamp(intervalSeconds, 0, kMaxChatIntervalSeconds)) * 1000;
  Last& last = last_[sessionValue];
  last.touched = now;
  if (base::elapsedMs(now, joinedAt) < needMs || !due(last.chat, needMs, now)) return false;
  last.chat = now;
  return true;
}

bool ChatPace::lineAllowed(std::uint32_t sessionValue, base::TickMs now) {
  Last& last = last_[sessionValue];
  last.touched = now;
  if (!last.lines) last.lines.emplace(kLineFloor);
  return last.lines->take(kLineFloor, now);
}

bool ChatPace::funWordAllowed(std::uint32_t sessionValue, base::TickMs now) {
  Last& last = last_[sessionValue];
  last.touched = now;
  if (!due(last.funWord, kFunWordIntervalMs, now)) return false;
  last.funWord = now;
  return true;
}

bool ChatPace::diceAllowed(std::uint32_t sessionValue, base::TickMs now) {
  Last& last = last_[sessionValue];
  last.touched = now;
  if (!due(last.dice, kDiceIntervalMs, now)) return false;
  last.dice = now;
  return true;
}

void ChatPace::prune(base::TickMs now) {
  constexpr base::TickMs kForgetMs = (kMaxChatIntervalSeconds + 5) * 1000;
  std::erase_if(last_, [&](const auto& e) { return base::elapsedMs(now, e.second.touched) > kForgetMs; });
}

}  // namespace server
