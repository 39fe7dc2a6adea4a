/*
 * Caches rooms from the store in a map keyed by room id, with state() as the single way in. A
 * cached room is returned as it is; otherwise load() reads the record, roles, black users and
 * address ranges, replacing any cached copy. Every mutator reaches the room through state(),
 * writes the store and only then memory. On a missing room, lookups answer null, false, 0 or no
 * role.
 */
#include "server/room/room_registry.h"

#include <algorithm>

namespace server {

namespace {

// Ids that fit the store's signed column; larger ones name no room.
bool storable(std::uint32_t roomId) { return roomId <= 0x7fffffffu; }

}  // namespace

// The room is built in a local first and moved into the map only after every store read returned.
// A throwing read therefore leaves any cached copy as it was.
RoomState* RoomRegistry::load(std::uint32_t roomId) {
  if (!storable(roomId)) return nullptr;
  const auto id = static_cast<std::int32_t>(roomId);
  auto room = store_.room(id);
  if (!room) {
    // The store no longer has the room, so the stale cached copy is dropped and later lookups go
    // back to the store.
    rooms_.erase(roomId);
    return nullptr;
  }
  RoomState fresh;
  fresh.room = *room;
  // When the store lists a user twice, the last role read wins.
  for (auto [userId, role] : store_.roomRoles(id)) fresh.roles[userId] = role;
  for (std::int32_t userId : store_.blackUsers(id)) fresh.blackUsers.insert(userId);
  fresh.blackIPs = store_.blackIPs(id);
  RoomState& kept = rooms_[roomId];
  kept = std::move(fresh);
  return &kept;
}

// A miss goes to load on every call, so an id the store lacks is read again each time but never
// cached.
RoomState* RoomRegistry::state(std::uint32_t roomId) {
  auto it = rooms_.find(roomId);
  return it != rooms_.end() ? &it->second : load(roomId);
}

const RoomState* RoomRegistry::find(std::uint32_t roomId) { return state(roomId); }

// Bypasses the cache: a room edited in the store is seen only after reload, because find serves
// the cached copy.
const RoomState* RoomRegistry::reload(std::uint32_t roomId) { return load(roomId); }

// Checked in order: ids at or below 0 have no role, then the record's owner, then its vice owners,
// then the stored roles. An owner also stored as a manager therefore reads as owner.
std::uint8_t RoomRegistry::roleOf(std::uint32_t roomId, std::int32_t userId) {
  const RoomState* s = state(roomId);
  if (!s || userId <= 0) return kRoleNone;
  const auto id = static_cast<std::uint32_t>(userId);
  const proto::RoomInfo& info = s->room.info;
  if (info.ownerId == id) return kRoleOwner;
  if (std::find(info.viceOwners.begin(), info.viceOwners.end(), id) != info.viceOwners.end()) {
    return kRoleViceOwner;
  }
  auto it = s->roles.find(userId);
  return it == s->roles.end() ? kRoleNone : it->second;
}

bool RoomRegistry::setRole(std::uint32_t roomId, std::int32_t userId, std::uint8_t role) {
  RoomState* s = state(roomId);
  if (!s) return false;
  // If this write throws, the map still holds the old role.
  store_.setRoomRole(static_cast<std::int32_t>(roomId), userId, role);
  // kRoleNone means removal, so the map never holds a kRoleNone entry.
  if (role == kRoleNone) {
    s->roles.erase(userId);
  } else {
    s->roles[userId] = role;
  }
  return true;
}

std::vector<std::int32_t> RoomRegistry::usersWithRole(std::uint32_t roomId, std::uint8_t role) {
  std::vector<std::int32_t> out;
  if (const RoomState* s = state(roomId)) {
    for (auto [userId, held] : s->roles) {
      if (held == role) out.push_back(userId);
    }
  }
  return out;
}

bool RoomRegistry::saveRoom(std::uint32_t roomId, const proto::RoomInfo& info) {
  RoomState* s = state(roomId);
  if (!s) return false;
  // Works on a copy so a throwing putRoom leaves s->room as it was.
  Room changed = s->room;
  changed.info = info;
  changed.info.roomId = roomId;
  store_.putRoom(changed);
  s->room = std::move(changed);
  return true;
}

bool RoomRegistry::addBlackUser(std::uint32_t roomId, std::int32_t userId) {
  RoomState* s = state(roomId);
  if (!s) return false;
  store_.addBlackUser(static_cast<std::int32_t>(roomId), userId);
  // The store is written even for a duplicate; the result is true only when the id was newly
  // listed in memory.
  return s->blackUsers.insert(userId).second;
}

bool RoomRegistry::removeBlackUser(std::uint32_t roomId, std::int32_t userId) {
  RoomState* s = state(roomId);
  if (!s) return false;
  store_.removeBlackUser(static_cast<std::int32_t>(roomId), userId);
  // True only when the id was listed in memory before.
  return s->blackUsers.erase(userId) == 1;
}

bool RoomRegistry::isBlackUser(std::uint32_t roomId, std::int32_t userId) {
  const RoomState* s = state(roomId);
  return s && s->blackUsers.contains(userId);
}

std::uint32_t RoomRegistry::addBlackIP(std::uint32_t roomId, std::uint32_t first,
                                       std::uint32_t last) {
  RoomState* s = state(roomId);
  // A reversed range, such as first 9 and last 1, is refused before the store is touched.
  if (!s || first > last) return 0;
  std::uint32_t entryId = store_.addBlackIP(static_cast<std::int32_t>(roomId), first, last);
  s->blackIPs.push_back(BlackIPRange{entryId, first, last});
  return entryId;
}

bool RoomRegistry::removeBlackIP(std::uint32_t roomId, std::uint32_t entryId) {
  RoomState* s = state(roomId);
  if (!s) return false;
  store_.removeBlackIP(static_cast<std::int32_t>(roomId), entryId);
  // Every cached range with that entry id is erased; true when at least one went.
  return std::erase_if(s->blackIPs, [&](const BlackIPRange& r) { return r.entryId == entryId; }) > 0;
}

bool RoomRegistry::isBlackIP(std::uint32_t roomId, std::uint32_t hostOrderIP) {
  const RoomState* s = state(roomId);
  // Bounds are inclusive: a range 100..100 bars exactly address 100. Lying in any one range is
  // enough.
  return s && std::any_of(s->blackIPs.begin(), s->blackIPs.end(), [&](const BlackIPRange& r) {
           return r.first <= hostOrderIP && hostOrderIP <= r.last;
         });
}

EntryBar RoomRegistry::entryBar(std::uint32_t roomId, std::int32_t accountId, std::uint32_t hostOrderIP) {
  // For accountId at or below 0, the owner and black-list checks are skipped, so only the address
  // ranges apply.
  if (accountId > 0 && roleOf(roomId, accountId) == kRoleOwner) return EntryBar::None;
  if (isBlackIP(roomId, hostOrderIP)) return EntryBar::Address;
  if (accountId > 0 && isBlackUser(roomId, accountId)) return EntryBar::BlackList;
  return EntryBar::None;
}

// The pointer goes into the cache: it follows later edits and dangles once load erases the room.
const std::vector<BlackIPRange>* RoomRegistry::blackIPs(std::uint32_t roomId) {
  const RoomState* s = state(roomId);
  return s ? &s->blackIPs : nullptr;
}

proto::RoomInfo clientRoomRecord(const Room& room, std::uint32_t publicIP,
                                 const std::vector<std::uint16_t>& roomPorts) {
  proto::RoomInfo info = room.info;
  info.password.clear();
  info.serverIP = publicIP;
  std::uint16_t line = room.info.line;
  info.serverPort = line >= 1 && line <= roomPorts.size() ? roomPorts[line - 1] : 0;
  return info;
}

}  // namespace server
