/*
 * Combines rights records field by field. uniteRights ORs the booleans and set bytes, and
 * effectiveRights builds on it by uniting level and role rights and then adding the castle's
 * rights. visibleTo and grants each read a single set.
 */
#include "proto/rights_rules.h"

#include <algorithm>

namespace proto {

namespace {

// Byte-wise OR, so any value present in either set is present in the result.
RightSet unite(const RightSet& a, const RightSet& b) {
  RightSet out{};
  for (std::size_t i = 0; i < out.size(); ++i) out[i] = a[i] | b[i];
  return out;
}

}  // namespace

bool visibleTo(const RoomUser& user, std::uint32_t ownId, const Rights& rights) {
  // These cases return true before any set is consulted: the viewer's own record, a user who is
  // not stealth, and a user at level 0.
  if (user.userId == ownId || !user.stealth || user.level == 0) return true;
  auto inSet = [&](std::uint8_t value) { return value != 0 && setHas(rights.seeStealth, value); };
  return inSet(user.level) || inSet(user.roomRole);
}

// Masking byte 0 with 0xfe ignores only its lowest bit, so a set whose single nonzero bit is that
// one returns false, just as an all-zero set does.
bool grants(const RightSet& set) {
  if ((set[0] & 0xfe) != 0) return true;
  for (std::size_t i = 1; i < set.size(); ++i) {
    if (set[i] != 0) return true;
  }
  return false;
}

Rights uniteRights(const Rights& a, const Rights& b) {
  Rights r;
  r.roomSettings = a.roomSettings || b.roomSettings;
  r.postNotice = a.postNotice || b.postNotice;
  r.managers = unite(a.managers, b.managers);
  r.tempManagers = unite(a.tempManagers, b.tempManagers);
  r.blackUsers = unite(a.blackUsers, b.blackUsers);
  r.blackIPs = unite(a.blackIPs, b.blackIPs);
  r.kick = unite(a.kick, b.kick);
  r.set162 = unite(a.set162, b.set162);
  r.holdMic = unite(a.holdMic, b.holdMic);
  r.set226 = unite(a.set226, b.set226);
  r.moveQueue = a.moveQueue || b.moveQueue;
  r.addMicTime = a.addMicTime || b.addMicTime;
  r.banChat = unite(a.banChat, b.banChat);
  r.flag292 = a.flag292 || b.flag292;
  r.seeStealth = unite(a.seeStealth, b.seeStealth);
  r.seeIP = unite(a.seeIP, b.seeIP);
  // value357 is the only field that takes the maximum rather than an OR.
  r.value357 = std::max(a.value357, b.value357);
  r.micKinds = a.micKinds | b.micKinds;
  r.exchange = a.exchange || b.exchange;
  r.watchPrivateMic = a.watchPrivateMic || b.watchPrivateMic;
  for (std::size_t i = 0; i < r.flags364.size(); ++i) {
    r.flags364[i] = a.flags364[i] | b.flags364[i];
  }
  return r;
}

Rights effectiveRights(std::uint32_t userId, const Rights& levelRights, const Rights& roleRights,
                       const Castle& castle) {
  Rights r = uniteRights(levelRights, roleRights);
  // The king and queen checks are independent, so an id that matches both kingId and queenId
  // unites both sets of rights.
  if (castle.rights == nullptr || userId == 0) return r;
  if (userId == castle.kingId) r = uniteRights(r, castle.rights->king);
  if (userId == castle.queenId) r = uniteRights(r, castle.rights->queen);
  return r;
}

Rights effectiveRights(const SelfInfo& self, const Castle& castle) {
  return effectiveRights(self.userId, self.levelRights, self.roleRights, castle);
}

}  // namespace proto
