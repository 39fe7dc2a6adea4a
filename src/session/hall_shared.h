#pragma once
// What the hall keeps for the whole process: the own-user record from the login reply, the
// publishing rate, and the star, king and queen data that room windows read.

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace session {

struct KingQueen {
  std::array<std::uint8_t, 96> block{};  // as received; date-times at +80 and +88
  std::int32_t kingId = 0;
  std::int32_t queenId = 0;
  // The block's two date-times moved to the local clock (days since 30 December 1899).
  double kingTime = 0;
  double queenTime = 0;
  bool known = false;
};

struct HallShared {
  static constexpr std::size_t kOwnUserSize = 505;
  static constexpr std::size_t kRightsSize = 368;

  // The own-user record; its first fields are the id and the password digest.
  std::array<std::uint8_t, kOwnUserSize> ownUser{};
  std::int32_t publishBitrateKbps = 120;
  // (user id, gift id) pairs of the weekly and monthly stars.
  std::vector<std::pair<std::int32_t, std::int32_t>> weekStars;
  std::vector<std::pair<std::int32_t, std::int32_t>> monthStars;
  KingQueen kingQueen;
  std::array<std::uint8_t, kRightsSize> kingRights{};
  std::array<std::uint8_t, kRightsSize> queenRights{};
  bool rightsKnown = false;
  // Derived from the hall address after login.
  std::string gamesListUrl;
  std::string eggGameUrl;
  std::string chatFilter;
  std::string roomPictureBase;
};

}  // namespace session
