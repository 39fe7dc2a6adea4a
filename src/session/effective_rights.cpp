/*
 * Combines right records: sets are united byte by byte, flags are OR-ed and the +357 value takes
 * the larger side. effectiveRights starts from the level rights united with the role rights. It
 * adds the king's or queen's rights only once the castle rights have arrived and the own id
 * matches.
 */
#include "session/effective_rights.h"

#include <algorithm>

namespace session {

namespace {

// Bitwise OR of each byte. Both sets have RightSet's fixed size, so the indices line up.
proto::RightSet unite(const proto::RightSet& a, const proto::RightSet& b) {
  proto::RightSet out{};
  for (std::size_t i = 0; i < out.size(); ++i) out[i] = a[i] | b[i];
  return out;
}

}  // namespace

bool grants(const proto::RightSet& set) {
  // The lowest bit of the first byte is masked off. A set whose first byte is 0x01 and the rest 0
  // gives false, while a first byte of 0x02 gives true.
  if ((set[0] & 0xfe) != 0) return true;
  for (std::size_t i = 1; i < set.size(); ++i) {
    if (set[i] != 0) return true;
  }
  return false;
}

proto::Rights uniteRights(const proto::Rights& a, const proto::Rights& b) {
  proto::Rights r;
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
  r.value357 = std::max(a.value357, b.value357);
  r.micKinds = a.micKinds | b.micKinds;
  r.exchange = a.exchange || b.exchange;
  r.watchPrivateMic = a.watchPrivateMic || b.watchPrivateMic;
  for (std::size_t i = 0; i < r.flags364.size(); ++i) {
    r.flags364[i] = a.flags364[i] | b.flags364[i];
  }
  return r;
}

proto::Rights effectiveRights(const proto::SelfInfo& self, const Castle& castle) {
  proto::Rights r = uniteRights(self.levelRights, self.roleRights);
  if (castle.rights == nullptr || self.userId == 0) return r;
  // A user matching both the king's and the queen's id gets both sets united into his rights.
  if (self.userId == castle.kingId) r = uniteRights(r, castle.rights->king);
  if (self.userId == castle.queenId) r = uniteRights(r, castle.rights->queen);
  return r;
}

}  // namespace session
