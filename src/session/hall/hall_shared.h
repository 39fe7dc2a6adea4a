#pragma once
// What the hall keeps for the whole process: the own-user record from the login reply, the
// publishing rate, and the star, king and queen data that room windows read.

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "proto/hall_records.h"

namespace config {
class TypeCfg;
}

namespace session {

struct KingQueen {
  proto::HallKingQueen last;  // the latest announcement as received
  // The block's two date-times moved to the local clock (days since 30 December 1899).
  double time1Local = 0;
  double time2Local = 0;
  bool known = false;
};

struct HallShared {
  // The own-user record; before the login reply only its id and password digest are set.
  proto::OwnUser own;
  std::int32_t publishBitrateKbps = 120;
  // (user id, gift id) pairs of the weekly and monthly stars.
  std::vector<proto::StarPair> weekStars;
  std::vector<proto::StarPair> monthStars;
  KingQueen kingQueen;
  proto::HallKingQueenRights castleRights;
  bool castleRightsKnown = false;
  // The hall page's address as the login reply gave it, and what is derived from it.
  std::string hallUrl;
  std::string gamesListUrl;
  std::string eggGameUrl;
  // The login reply's forbidden words: every room's chat input masks them.
  std::string chatFilter;
  // UserLevel.ini's entry lines, read when the hall starts and dropped when it closes. A room
  // keeps the copy it entered with, so a room that outlives the hall still has them.
  std::shared_ptr<const config::TypeCfg> roles;
};

}  // namespace session
