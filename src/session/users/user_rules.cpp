/*
 * Implements the per-user rules shared by views and menus. These are stealth visibility, delegated
 * to the proto rules, the search filter, the choice between the role block and the level for
 * display, the padded row text and the seal test.
 */
#include "session/users/user_rules.h"

#include "base/text.h"
#include "proto/rights_rules.h"

namespace session {

namespace {

std::string lowered(std::string_view text) {
  std::string out(text);
  // Only ASCII letters change case, so bytes of other scripts must match exactly.
  for (char& c : out) c = base::asciiLower(c);
  return out;
}

}  // namespace

bool isVisibleTo(const proto::RoomUser& user, std::uint32_t ownId, const proto::Rights& rights) {
  return proto::visibleTo(user, ownId, rights);
}

bool matchesSearch(const proto::RoomUser& user, std::string_view searchText) {
  if (searchText.empty()) return true;
  const std::string needle = lowered(searchText);
  // For example, the search text "12" matches id 41235 through its decimal form.
  return lowered(user.nick).find(needle) != std::string::npos ||
         std::to_string(user.userId).find(needle) != std::string::npos;
}

bool showsRoomRole(const proto::RoomUser& user) {
  return user.role.roleType >= 5 && user.role.roleType <= 12;
}

DisplayRole displayRole(const proto::RoomUser& user) {
  if (showsRoomRole(user)) return {user.role.color, user.role.sortKey, user.role.picture};
  return {user.levelColor, user.levelSortKey, user.levelPicture};
}

std::string rowText(const proto::RoomUser& user) {
  std::string text = std::to_string(user.userId);
  // Ids of ten or more digits get no padding, so the nickname follows them directly.
  if (text.size() < 10) text.append(10 - text.size(), ' ');
  return text + user.nick;
}

bool sealActive(const proto::RoomUser& user, double nowLocal) {
  // Both conditions are needed: an expired seal that has an id, or a future expiry with a seal id
  // of 0, shows nothing.
  return user.sealId > 0 && nowLocal < user.sealExpiry;
}

}  // namespace session
