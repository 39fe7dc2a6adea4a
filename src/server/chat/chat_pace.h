#pragma once
// When each presence in a room last chatted, sent a fun word and threw the dice, so the
// server holds senders to the same intervals their clients keep. Keyed by the presence's
// session value, which is fresh for every join. An entry older than the longest interval
// restricts nothing any more and is pruned.

#include <cstdint>
#include <map>
#include <optional>

#include "base/clock.h"
#include "base/token_bucket.h"

namespace server {

class ChatPace {
 public:
  static constexpr base::TickMs kFunWordIntervalMs = 2000;
  static constexpr base::TickMs kDiceIntervalMs = 5000;
  // The room record allows a chat interval of 0 … 60 s.
  static constexpr std::int32_t kMaxChatIntervalSeconds = 60;
  // Every line goes out to every member, so every sender is held to a floor whatever his
  // role and the room's interval (0 asks for none): a burst of lines, then one a second.
  static constexpr base::BucketRule kLineFloor{5, 1000};

  // True when `intervalSeconds` have passed since `joinedAt` and since the presence's last
  // line; a line that passes restarts the interval.
  bool chatAllowed(std::uint32_t sessionValue, base::TickMs joinedAt, std::int32_t intervalSeconds,
                   base::TickMs now);
  // The floor above, for any member's line; a line that passes takes from it.
  bool lineAllowed(std::uint32_t sessionValue, base::TickMs now);
  bool funWordAllowed(std::uint32_t sessionValue, base::TickMs now);
  bool diceAllowed(std::uint32_t sessionValue, base::TickMs now);
  void prune(base::TickMs now);
  std::size_t size() const { return last_.size(); }

 private:
  struct Last {
    std::optional<base::TickMs> chat, funWord, dice;
    std::optional<base::TokenBucket> lines;
    base::TickMs touched = 0;
  };
  static bool due(const std::optional<base::TickMs>& last, base::TickMs intervalMs, base::TickMs now) {
    return !last || base::elapsedMs(now, *last) >= intervalMs;
  }
  std::map<std::uint32_t, Last> last_;
};

}  // namespace server
