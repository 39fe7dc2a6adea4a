#pragma once
// What the own user may do in a room: the rights of his level united with those of his room
// role, and, while he holds the castle, with the castle lord's or lady's rights.

#include <cstdint>

#include "proto/hall_records.h"
#include "proto/room_types.h"

namespace session {

// A set grants its right when it holds a value other than 0. The set {0} is how the server
// writes "nobody"; an all-zero set (what a short record leaves behind) grants nothing either.
bool grants(const proto::RightSet& set);

// Booleans OR-ed, sets united, the int32 at +357 the larger, the mic-kind bits OR-ed.
proto::Rights uniteRights(const proto::Rights& a, const proto::Rights& b);

struct Castle {
  std::uint32_t kingId = 0;  // 0: nobody
  std::uint32_t queenId = 0;
  // The lord's and lady's rights as the hall received them; nullptr until they arrive.
  const proto::HallKingQueenRights* rights = nullptr;
};

// `EffectiveRights`. An id of 0 never holds the castle: a vacant castle is written as 0, and
// it must not hand its rights to a user whose own id happens to be 0.
proto::Rights effectiveRights(const proto::SelfInfo& self, const Castle& castle);

}  // namespace session
