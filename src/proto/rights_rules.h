#pragma once
// What a room member may do: the rights of his level united with those of his room role,
// and, while he holds the castle, with the castle lord's or lady's rights. Pure functions
// over the rights record, shared by the client (which hides what the user may not do) and
// the reference server (which refuses it), so both sides read the record the same way.

#include <cstdint>

#include "proto/hall_records.h"
#include "proto/room_types.h"

namespace proto {

// A set grants its right when it holds a value other than 0. The set {0} is how the server
// writes "nobody"; an all-zero set (what a short record leaves behind) grants nothing either.
bool grants(const RightSet& set);

// Booleans OR-ed, sets united, the int32 at +357 the larger, the mic-kind bits OR-ed.
Rights uniteRights(const Rights& a, const Rights& b);

struct Castle {
  std::uint32_t kingId = 0;  // 0: nobody
  std::uint32_t queenId = 0;
  // The lord's and lady's rights as the hall received them; nullptr until they arrive.
  const HallKingQueenRights* rights = nullptr;
};

// Stealth visibility. The own record is always visible to its owner; a stealth user is
// visible when his level is 0 or his level or room role is in the viewer's set +293. Room
// role 0 means "no role" and 0 is also the value a set holds when it grants nothing, so a
// role of 0 never makes a stealth user visible: otherwise every viewer with the empty set
// would see every stealth user who has no room role. The client hides by it and the server
// sends a stealth user's record only where it says so.
bool visibleTo(const RoomUser& user, std::uint32_t ownId, const Rights& rights);

// `EffectiveRights` of the member `userId` from his level's and his role's rights. An id of
// 0 never holds the castle: a vacant castle is written as 0, and it must not hand its
// rights to a user whose own id happens to be 0.
Rights effectiveRights(std::uint32_t userId, const Rights& levelRights, const Rights& roleRights,
                       const Castle& castle);
// The same for the own record a room is entered with.
Rights effectiveRights(const SelfInfo& self, const Castle& castle);

}  // namespace proto
