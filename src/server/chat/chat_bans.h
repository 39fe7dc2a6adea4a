#pragma once
// Chat bans of every room, kept in memory with the time each one ends. A ban belongs to the
// room, not to the presence: leaving and entering again does not shed it. The table is
// bounded; a ban that does not fit is refused rather than growing the table without end.

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "base/clock.h"

namespace server {

class ChatBans {
 public:
  static constexpr std::size_t kMaxBans = 100000;

  // Bans (or bans again, from now) for `minutes`; false when the table is full.
  bool ban(std::uint32_t roomId, std::uint32_t userId, std::int16_t minutes, base::TickMs now);
  void lift(std::uint32_t roomId, std::uint32_t userId);
  bool banned(std::uint32_t roomId, std::uint32_t userId, base::TickMs now) const;
  // Takes out the bans whose time is up: (room id, user id) of each.
  std::vector<std::pair<std::uint32_t, std::uint32_t>> expire(base::TickMs now);
  std::size_t size() const { return bans_.size(); }

 private:
  struct Ban {
    base::TickMs since = 0;
    base::TickMs lengthMs = 0;
  };
  static bool over(const Ban& ban, base::TickMs now) {
    return base::elapsedMs(now, ban.since) >= ban.lengthMs;
  }
  std::map<std::pair<std::uint32_t, std::uint32_t>, Ban> bans_;  // by (room, user)
};

}  // namespace server
