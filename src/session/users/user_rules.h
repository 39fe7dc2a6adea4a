#pragma once
// The small rules every user view and menu asks about one room user: may the own user see
// him, does he match the search text, which role does his row show, is his seal running.

#include <cstdint>
#include <string>
#include <string_view>

#include "proto/room_types.h"

namespace session {

inline constexpr std::uint8_t kLevelRegistered = 15;
inline constexpr std::uint8_t kLevelGuest = 16;
inline constexpr std::uint8_t kRoleNone = 0;
inline constexpr std::uint8_t kRoleManager = 13;
inline constexpr std::uint8_t kRoleTempManager = 14;
inline constexpr std::uint8_t kMicKindPublic = 1;
inline constexpr std::uint8_t kMicKindQueue = 6;

// Stealth visibility, the rule the server sends stealth records by (proto/rights_rules.h).
bool isVisibleTo(const proto::RoomUser& user, std::uint32_t ownId, const proto::Rights& rights);

// The search filter: empty, or the nickname contains the text (ASCII letters compared
// without case), or the decimal id contains it.
bool matchesSearch(const proto::RoomUser& user, std::string_view searchText);

// The display role: the role block when the role type is 5..12, else the level.
struct DisplayRole {
  std::uint32_t color = 0;
  std::int16_t sortKey = 0;
  std::string picture;
};
bool showsRoomRole(const proto::RoomUser& user);
DisplayRole displayRole(const proto::RoomUser& user);

// The row text: the decimal id padded with blanks to ten characters, then the nickname.
std::string rowText(const proto::RoomUser& user);

// A seal is shown while it has an id and its expiry (local clock, days since 1899-12-30)
// lies ahead.
bool sealActive(const proto::RoomUser& user, double nowLocal);

}  // namespace session
