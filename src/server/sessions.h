#pragma once
// Who is logged in and where: hall sessions (by session key), sessions that ended lately,
// room entries waiting for their join (by session value) and presences in rooms. The one
// place that decides whether a request belongs to a live session or presence: hall and
// room handlers both ask here, and a request that does not is dropped and counted.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>

#include "proto/room_entry_records.h"
#include "server/request.h"
#include "server/server_config.h"
#include "server/server_log.h"
#include "server/store.h"

namespace server {

struct HallSession {
  std::int32_t userId = 0;        // 0 for a guest
  std::uint32_t roomUserId = 0;   // the id in rooms: the user id, or a guest number
  std::string nick;
  std::uint32_t ip = 0;
  std::uint16_t port = 0;
  base::TickMs lastHeard = 0;
};

struct PendingEntry {
  std::int32_t sessionKey = 0;
  std::uint32_t roomId = 0;
  std::uint16_t roomPort = 0;
  base::TickMs since = 0;
  proto::RoomUser user;
};

struct RoomMember {
  std::int32_t sessionKey = 0;
  std::uint32_t sessionValue = 0;
  std::uint32_t ip = 0;
  std::uint16_t port = 0;
  std::uint16_t localPort = 0;
  base::TickMs lastHeard = 0;
  proto::RoomUser user;
  base::TickMs joinedAt = 0;  // the chat interval of plain users starts here
  // Stealth members whose record this member was sent: only those allowed to see them are.
  std::set<std::uint32_t> stealthKnown{};
};

// Whether `viewer` holds `member`'s record: everybody holds the record of a member who does
// not hide, and a stealth member's is held by himself and those it was sent to.
inline bool holdsRecordOf(const RoomMember& viewer, const RoomMember& member) {
  return !member.user.stealth || viewer.user.userId == member.user.userId ||
         viewer.stealthKnown.contains(member.user.userId);
}

// user id in the room -> presence
using RoomMembers = std::map<std::uint32_t, RoomMember>;

class Sessions {
 public:
  // `config`, `log` and `drops` must outlive the table.
  Sessions(const ServerConfig& config, ServerLog& log, DropCounters& drops,
           std::uint32_t firstGuestNumber = kFirstGuestRoomId);

  // --- hall sessions
  // The live session of that key and user id, from its own address; else null, counted.
  HallSession* checked(std::int32_t sessionKey, std::int32_t userId, const Datagram& in);
  // The live session of that user id at exactly that address (requests without a key).
  HallSession* atAddress(std::int32_t userId, const Datagram& in);
  // True when that key's session ended lately and the request comes from its address.
  bool endedLately(std::int32_t sessionKey, std::int32_t userId, const Datagram& in) const;
  std::int32_t open(const HallSession& session);
  void end(std::int32_t sessionKey, const char* why, base::TickMs now, Out& out);
  const HallSession* find(std::int32_t sessionKey) const;
  std::vector<std::int32_t> keysOfUser(std::int32_t userId) const;
  // The user saved a new nickname: his live hall sessions carry it into the rooms he enters.
  void renameUser(std::int32_t userId, const std::string& nick);
  // A room keep-alive: guests send none in the hall, so it keeps their hall session too.
  void heardInRoom(std::int32_t sessionKey, base::TickMs now);
  std::size_t count() const { return sessions_.size(); }

  // --- guests
  std::size_t guestCount() const { return guestNumbers_.size(); }
  std::size_t guestsAt(std::uint32_t ip) const;
  // The next free guest number, wrapping inside the guests' range; none when all are used.
  std::optional<std::uint32_t> freshGuestNumber();

  // --- room entries and presences
  // Keeps the entry under a fresh session value, replacing an older one of the same
  // session and room; a session keeps at most a few entries waiting.
  std::uint32_t addPending(const PendingEntry& entry);
  std::optional<PendingEntry> takePending(std::uint32_t sessionValue);
  const PendingEntry* pending(std::uint32_t sessionValue) const;
  RoomMember* checkedMember(const proto::RoomPrefix& prefix, const Datagram& in);
  RoomMembers& members(std::uint32_t roomId) { return rooms_[roomId]; }
  std::size_t memberCount(std::uint32_t roomId) const;
  bool isMember(std::uint32_t roomId, std::uint32_t userId) const;
  void removeMember(std::uint32_t roomId, std::uint32_t userId, const char* why, Out& out);
  // Told after a member is gone from a room and the others heard it, however he left:
  // what he held in the room is given back there.
  using Departure = std::function<void(std::uint32_t roomId, std::uint32_t userId, Out& out)>;
  void onDeparture(Departure hook) { departure_ = std::move(hook); }
  // Every room with members, by room id.
  const std::map<std::uint32_t, RoomMembers>& rooms() const { return rooms_; }

  // Time-outs of presences, sessions and entries.
  void expire(base::TickMs now, Out& out);

 private:
  struct Ended {
    std::uint32_t ip = 0;
    std::uint16_t port = 0;
    std::int32_t userId = 0;
    base::TickMs since = 0;
  };
  std::int32_t freshSessionKey();
  std::uint32_t freshSessionValue();
  bool inAnyRoom(std::int32_t sessionKey) const;

  const ServerConfig& config_;
  ServerLog& log_;
  DropCounters& drops_;
  std::uint32_t nextGuestNumber_;
  std::set<std::uint32_t> guestNumbers_;                  // in use by live sessions
  std::map<std::int32_t, HallSession> sessions_;          // by session key
  std::map<std::int32_t, Ended> ended_;                   // by session key
  std::map<std::uint32_t, PendingEntry> pending_;         // by session value
  std::map<std::uint32_t, RoomMembers> rooms_;            // by room id
  Departure departure_;
};

// "user=… from=address:port" for log lines.
std::string who(std::int32_t userId, std::uint32_t ip, std::uint16_t port);

}  // namespace server
