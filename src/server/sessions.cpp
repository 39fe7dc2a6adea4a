/*
 * Keeps the in-memory tables of hall sessions, lately ended sessions, pending room entries and
 * room presences, and matches each request against them by key or value plus the exact sender
 * address. A login opens a session under a random non-zero key. A room entry waits under a random
 * session value until it is taken. A presence stays in rooms_ until removeMember. Removals
 * cascade: ending a session drops its entries and presences, and each removed presence notifies
 * the room and calls the departure hook.
 */
#include "server/sessions.h"

#include <algorithm>

#include "base/net_address.h"
#include "server/hall/password_hash.h"

namespace server {

namespace {

// 600000 ms is ten minutes. During that time an ended key still matches endedLately and is never
// handed out again.
constexpr base::TickMs kEndedMemoryMs = 600000;
// Entries one session may keep waiting for their join at once.
constexpr std::size_t kPendingPerSession = 8;

}  // namespace

std::string who(std::int32_t userId, std::uint32_t ip, std::uint16_t port) {
  return "user=" + std::to_string(userId) + " from=" + base::ipToText(ip) + ":" +
         std::to_string(port);
}

Sessions::Sessions(const ServerConfig& config, ServerLog& log, DropCounters& drops,
                   std::uint32_t firstGuestNumber)
    : config_(config), log_(log), drops_(drops), nextGuestNumber_(firstGuestNumber) {}

// Key, user id, address and port must all match, so a valid key sent from another port of the same
// host is dropped and counted as badSession.
HallSession* Sessions::checked(std::int32_t sessionKey, std::int32_t userId, const Datagram& in) {
  auto it = sessions_.find(sessionKey);
  if (it == sessions_.end() || it->second.userId != userId || it->second.ip != in.ip ||
      it->second.port != in.port) {
    ++drops_.badSession;
    // The enabled check avoids building the text when Debug is off. The line carries the user and
    // address, never the key.
    if (log_.enabled(LogLevel::Debug)) log_.debug("dropped: no such session, " + who(userId, in.ip, in.port));
    return nullptr;
  }
  return &it->second;
}

// A linear scan over all sessions. When one user has several sessions at that address, the one
// with the lowest key wins, because the map is ordered by key.
HallSession* Sessions::atAddress(std::int32_t userId, const Datagram& in) {
  auto it = std::find_if(sessions_.begin(), sessions_.end(), [&](const auto& s) {
    return s.second.userId == userId && s.second.ip == in.ip && s.second.port == in.port;
  });
  if (it == sessions_.end()) {
    // Counted like a bad key, but nothing is logged.
    ++drops_.badSession;
    return nullptr;
  }
  return &it->second;
}

bool Sessions::endedLately(std::int32_t sessionKey, std::int32_t userId, const Datagram& in) const {
  auto it = ended_.find(sessionKey);
  return it != ended_.end() && it->second.userId == userId && it->second.ip == in.ip &&
         it->second.port == in.port;
}

const HallSession* Sessions::find(std::int32_t sessionKey) const {
  auto it = sessions_.find(sessionKey);
  return it == sessions_.end() ? nullptr : &it->second;
}

std::vector<std::int32_t> Sessions::keysOfUser(std::int32_t userId) const {
  std::vector<std::int32_t> keys;
  for (const auto& [key, s] : sessions_) {
    if (s.userId == userId) keys.push_back(key);
  }
  return keys;
}

void Sessions::renameUser(std::int32_t userId, const std::string& nick) {
  for (auto& [key, s] : sessions_) {
    if (s.userId == userId) s.nick = nick;
  }
}

// Only guest sessions are refreshed here. A registered user's hall session must be kept alive by
// his own hall traffic.
void Sessions::heardInRoom(std::int32_t sessionKey, base::TickMs now) {
  auto it = sessions_.find(sessionKey);
  if (it != sessions_.end() && it->second.userId == 0) it->second.lastHeard = now;
}

// Zero is never returned, nor is a key that is live or still remembered in ended_, so a late
// request for an ended session cannot land on a new session.
std::int32_t Sessions::freshSessionKey() {
  for (;;) {
    auto key = static_cast<std::int32_t>(random32());
    if (key != 0 && !sessions_.contains(key) && !ended_.contains(key)) return key;
  }
}

// The value must be unique across pending entries and every room presence. The presence check
// scans all rooms, so its cost grows with the total number of members.
std::uint32_t Sessions::freshSessionValue() {
  for (;;) {
    std::uint32_t value = random32();
    if (value == 0 || pending_.contains(value)) continue;
    bool used = false;
    for (const auto& [roomId, members] : rooms_) {
      for (const auto& [userId, m] : members) used = used || m.sessionValue == value;
    }
    if (!used) return value;
  }
}

// A guest's number is reserved here and released again in end.
std::int32_t Sessions::open(const HallSession& session) {
  std::int32_t key = freshSessionKey();
  sessions_[key] = session;
  if (session.userId == 0) guestNumbers_.insert(session.roomUserId);
  return key;
}

void Sessions::end(std::int32_t sessionKey, const char* why, base::TickMs now, Out& out) {
  auto it = sessions_.find(sessionKey);
  if (it == sessions_.end()) return;
  // The session is copied before erasing because the ended_ record and the log line still need its
  // fields.
  HallSession session = it->second;
  sessions_.erase(it);
  if (session.userId == 0) guestNumbers_.erase(session.roomUserId);
  ended_[sessionKey] = Ended{session.ip, session.port, session.userId, now};
  // Entries this session was waiting on are dropped, so a later join carrying their values finds
  // nothing.
  std::erase_if(pending_, [&](const auto& p) { return p.second.sessionKey == sessionKey; });
  // Presences are collected first and removed afterwards, because removeMember erases from rooms_,
  // sometimes a whole room, which would break the iteration.
  std::vector<std::pair<std::uint32_t, std::uint32_t>> presences;
  for (const auto& [roomId, members] : rooms_) {
    for (const auto& [userId, m] : members) {
      if (m.sessionKey == sessionKey) presences.emplace_back(roomId, userId);
    }
  }
  for (auto [roomId, userId] : presences) removeMember(roomId, userId, why, out);
  log_.info(std::string(why) + " " + who(session.userId, session.ip, session.port));
}

std::size_t Sessions::guestsAt(std::uint32_t ip) const {
  return static_cast<std::size_t>(std::count_if(sessions_.begin(), sessions_.end(), [&](const auto& s) {
    return s.second.userId == 0 && s.second.ip == ip;
  }));
}

std::optional<std::uint32_t> Sessions::freshGuestNumber() {
  // Returns none once every number in the range is taken, which also keeps the loop below from
  // spinning forever.
  constexpr std::uint32_t kRange = kLastGuestRoomId - kFirstGuestRoomId + 1;
  if (guestNumbers_.size() >= kRange) return std::nullopt;
  for (;;) {
    std::uint32_t number = nextGuestNumber_;
    // The cursor wraps: when it sits at kLastGuestRoomId, that number is tried now and the next
    // attempt starts at kFirstGuestRoomId.
    nextGuestNumber_ = number >= kLastGuestRoomId ? kFirstGuestRoomId : number + 1;
    if (!guestNumbers_.contains(number)) return number;
  }
}

std::uint32_t Sessions::addPending(const PendingEntry& entry) {
  // An older entry of the same session for the same room is replaced, not kept beside the new one.
  std::erase_if(pending_, [&](const auto& p) {
    return p.second.sessionKey == entry.sessionKey && p.second.roomId == entry.roomId;
  });
  std::vector<std::pair<base::TickMs, std::uint32_t>> ofSession;
  for (const auto& [value, p] : pending_) {
    // Each pair holds an age relative to the new entry, so the largest is the oldest. For example,
    // entries at 1000 and 4000 with a new one at 5000 give 4000 and 1000.
    if (p.sessionKey == entry.sessionKey) ofSession.emplace_back(entry.since - p.since, value);
  }
  // With eight already waiting, one is evicted, so a session never has more than eight, the new
  // one included.
  if (ofSession.size() >= kPendingPerSession) {
    // The oldest waits longest: it goes first.
    pending_.erase(std::max_element(ofSession.begin(), ofSession.end())->second);
    ++drops_.overCap;
  }
  std::uint32_t value = freshSessionValue();
  pending_[value] = entry;
  return value;
}

const PendingEntry* Sessions::pending(std::uint32_t sessionValue) const {
  auto it = pending_.find(sessionValue);
  return it == pending_.end() ? nullptr : &it->second;
}

std::optional<PendingEntry> Sessions::takePending(std::uint32_t sessionValue) {
  auto it = pending_.find(sessionValue);
  if (it == pending_.end()) return std::nullopt;
  PendingEntry entry = it->second;
  pending_.erase(it);
  return entry;
}

// A presence matches only when the session value, sender address and port, and the local port it
// joined through all agree. Any mismatch is counted as badSession.
RoomMember* Sessions::checkedMember(const proto::RoomPrefix& p, const Datagram& in) {
  auto room = rooms_.find(p.roomId);
  if (room != rooms_.end()) {
    auto it = room->second.find(p.userId);
    if (it != room->second.end() && it->second.sessionValue == p.sessionValue &&
        it->second.ip == in.ip && it->second.port == in.port && it->second.localPort == in.localPort) {
      return &it->second;
    }
  }
  ++drops_.badSession;
  return nullptr;
}

std::size_t Sessions::memberCount(std::uint32_t roomId) const {
  auto it = rooms_.find(roomId);
  return it == rooms_.end() ? 0 : it->second.size();
}

bool Sessions::isMember(std::uint32_t roomId, std::uint32_t userId) const {
  auto it = rooms_.find(roomId);
  return it != rooms_.end() && it->second.contains(userId);
}

void Sessions::removeMember(std::uint32_t roomId, std::uint32_t userId, const char* why, Out& out) {
  auto room = rooms_.find(roomId);
  if (room == rooms_.end()) return;
  auto it = room->second.find(userId);
  if (it == room->second.end()) return;
  // The member is copied before erasing so the notice, the log line and the hook still have his
  // data.
  RoomMember gone = it->second;
  room->second.erase(it);
  auto notice = proto::build(proto::RoomUserLeft{userId, roomId});
  // A stealth member leaves as he came: only those who were sent his record hear of it.
  for (auto& [otherId, other] : room->second) {
    if (holdsRecordOf(other, gone)) sendTo(out, Peer{other.localPort, other.ip, other.port}, notice);
    // Every remaining member forgets the departed id, so if that user later rejoins in stealth he
    // stays hidden until his record is sent afresh.
    other.stealthKnown.erase(userId);
  }
  // An emptied room leaves rooms_, so rooms() lists only rooms with members. Note that members()
  // recreates an empty room on demand.
  if (room->second.empty()) rooms_.erase(room);
  log_.info(std::string(why) + " room=" + std::to_string(roomId) + " " +
            who(static_cast<std::int32_t>(userId), gone.ip, gone.port));
  // The hook runs last, after the others were told and the presence is gone, and may add its own
  // datagrams to out.
  if (departure_) departure_(roomId, userId, out);
}

bool Sessions::inAnyRoom(std::int32_t sessionKey) const {
  for (const auto& [roomId, members] : rooms_) {
    for (const auto& [userId, m] : members) {
      if (m.sessionKey == sessionKey) return true;
    }
  }
  return false;
}

// Presences expire first, so a guest whose last presence just timed out is judged below without it
// and can lose his hall session in the same call.
void Sessions::expire(base::TickMs now, Out& out) {
  std::vector<std::pair<std::uint32_t, std::uint32_t>> silent;
  for (const auto& [roomId, members] : rooms_) {
    for (const auto& [userId, m] : members) {
      if (base::elapsedMs(now, m.lastHeard) > config_.roomTimeoutMs) silent.emplace_back(roomId, userId);
    }
  }
  for (auto [roomId, userId] : silent) removeMember(roomId, userId, "leave (time-out)", out);

  std::vector<std::int32_t> expired;
  for (const auto& [key, s] : sessions_) {
    // Registered users are held to hallTimeoutMs and guests to guestIdleMs. A guest who is still
    // in some room is exempt whatever his lastHeard.
    base::TickMs limit = s.userId == 0 ? config_.guestIdleMs : config_.hallTimeoutMs;
    // Guests send no keep-alive in the hall: their room presence keeps them.
    if (!(s.userId == 0 && inAnyRoom(key)) && base::elapsedMs(now, s.lastHeard) > limit) {
      expired.push_back(key);
    }
  }
  // end also removes each expired session's remaining presences and pending entries.
  for (std::int32_t key : expired) end(key, "logout (time-out)", now, out);

  // The comparison is strict, so an entry exactly entryTimeoutMs old survives until the next call.
  std::erase_if(pending_, [&](const auto& p) {
    return base::elapsedMs(now, p.second.since) > config_.entryTimeoutMs;
  });
  std::erase_if(ended_, [&](const auto& e) { return base::elapsedMs(now, e.second.since) > kEndedMemoryMs; });
}

}  // namespace server
