/*
 * Keeps one list's rows as pointers into the store's records, admitting through the rule and
 * placing each new row by the list's order. Store notifications arrive through the observer
 * overrides. Every change to rows_ ends in changed(), which raises the redraw handler and raises
 * the count handler only when the number of rows moved. Castle ids are copied in castleChanged and
 * drive both insertPosition and the full re-sort, so they must arrive before role-ordered
 * positions are right.
 */
#include "session/users/user_view_model.h"

#include <algorithm>
#include <utility>

#include "session/users/user_rules.h"

namespace session {

UserViewModel::UserViewModel(RowOrder order, Admit admit)
    : order_(order), admit_(std::move(admit)) {}

// A linear scan; hasUser, removeUserNode and moveUser all go through it, so each costs O(rows).
std::optional<std::size_t> UserViewModel::rowOf(std::uint32_t userId) const {
  for (std::size_t i = 0; i < rows_.size(); ++i) {
    if (rows_[i]->userId == userId) return i;
  }
  return std::nullopt;
}

std::vector<std::uint32_t> UserViewModel::rowIds() const {
  std::vector<std::uint32_t> ids;
  ids.reserve(rows_.size());
  for (const proto::RoomUser* user : rows_) ids.push_back(user->userId);
  return ids;
}

// For role order, the lord goes to 0 and the lady to 1 when the lord holds row 0, or to 0
// otherwise. Anyone else goes before the first non-castle row with a greater sort key, or an equal
// key and a greater id. For example, with rows [lord, A(key 2, id 5), B(key 3, id 1)], a user with
// key 2 and id 7 passes A (same key, lower id) and stops at B, giving position 2.
std::size_t UserViewModel::insertPosition(const proto::RoomUser& user) const {
  // Arrival order, and also Invalid, simply append.
  if (order_ != RowOrder::ByRole) return rows_.size();
  if (kingId_ != 0 && user.userId == kingId_) return 0;
  if (queenId_ != 0 && user.userId == queenId_) {
    return !rows_.empty() && kingId_ != 0 && rows_[0]->userId == kingId_ ? 1 : 0;
  }
  const std::int16_t key = displayRole(user).sortKey;
  for (std::size_t i = 0; i < rows_.size(); ++i) {
    const proto::RoomUser& row = *rows_[i];
    if ((kingId_ != 0 && row.userId == kingId_) || (queenId_ != 0 && row.userId == queenId_)) {
      continue;
    }
    const std::int16_t rowKey = displayRole(row).sortKey;
    if (rowKey > key || (rowKey == key && row.userId > user.userId)) return i;
  }
  return rows_.size();
}

bool UserViewModel::addUserNode(const proto::RoomUser& user) {
  // Id 0 and ids already shown are refused before the rule is asked, so one user never takes two
  // rows.
  if (user.userId == UserStore::kEveryoneId || hasUser(user.userId)) return false;
  if (admit_ && !admit_(user)) return false;
  const std::size_t before = rows_.size();
  // Only the pointer to the store's record is kept, so the record must outlive the row.
  rows_.insert(rows_.begin() + static_cast<std::ptrdiff_t>(insertPosition(user)), &user);
  changed(before);
  return true;
}

bool UserViewModel::removeUserNode(std::uint32_t userId) {
  const auto row = rowOf(userId);
  if (!row) return false;
  const std::size_t before = rows_.size();
  rows_.erase(rows_.begin() + static_cast<std::ptrdiff_t>(*row));
  changed(before);
  return true;
}

void UserViewModel::clearUsers() {
  const std::size_t before = rows_.size();
  rows_.clear();
  changed(before);
}

// An absent user goes through addUserNode, which applies the rule and id 0 check again. A present
// user stays when there is no rule or the rule still admits him.
void UserViewModel::retestUser(const proto::RoomUser& user) {
  if (!hasUser(user.userId)) {
    addUserNode(user);
  } else if (admit_ && !admit_(user)) {
    removeUserNode(user.userId);
  }
}

// The row is taken out first, so the target index counts in the shortened vector. For example, in
// [a, b, c], moving b down gives to = min(2, 2) = 2 and [a, c, b]. Moving c down gives min(3, 2) =
// 2, so it stays last.
bool UserViewModel::moveUser(std::uint32_t userId, MoveDirection direction) {
  const auto row = rowOf(userId);
  if (order_ != RowOrder::Arrival || !row) return false;
  const proto::RoomUser* user = rows_[*row];
  rows_.erase(rows_.begin() + static_cast<std::ptrdiff_t>(*row));
  std::size_t to = *row;
  switch (direction) {
    case MoveDirection::FirstUP:
      to = 0;
      break;
    case MoveDirection::MoveUP:
      to = *row > 0 ? *row - 1 : 0;
      break;
    case MoveDirection::MoveDown:
      to = std::min(*row + 1, rows_.size());
      break;
    case MoveDirection::LastDown:
      to = rows_.size();
      break;
  }
  rows_.insert(rows_.begin() + static_cast<std::ptrdiff_t>(to), user);
  // The count is unchanged, so passing the current size raises only the redraw handler.
  changed(rows_.size());
  return true;
}

void UserViewModel::castleChanged(std::uint32_t kingId, std::uint32_t queenId) {
  kingId_ = kingId;
  queenId_ = queenId;
  // Arrival-ordered views record the holders for later insertPosition calls but keep their rows
  // where they are.
  if (order_ != RowOrder::ByRole) return;
  // The whole order again, not only the new holders moved up: a former lord or lady goes
  // back to his place among the others instead of staying on top.
  const auto rank = [&](const proto::RoomUser* u) {
    if (kingId_ != 0 && u->userId == kingId_) return 0;
    if (queenId_ != 0 && u->userId == queenId_) return 1;
    return 2;
  };
  // The comparator orders by castle rank, then sort key, then id. This is the same order
  // insertPosition builds, and because ids in rows_ are unique it is a total order.
  std::stable_sort(rows_.begin(), rows_.end(),
                   [&](const proto::RoomUser* a, const proto::RoomUser* b) {
                     if (rank(a) != rank(b)) return rank(a) < rank(b);
                     const auto ka = displayRole(*a).sortKey;
                     const auto kb = displayRole(*b).sortKey;
                     if (ka != kb) return ka < kb;
                     return a->userId < b->userId;
                   });
  // Sorting keeps the count, so only a redraw is raised.
  changed(rows_.size());
}

void UserViewModel::refresh() {
  if (onRowsChanged_) onRowsChanged_();
}

void UserViewModel::refilter(const UserStore& store) {
  // Walks the store in arrival order, so users are offered, and re-added, in that order. Rows are
  // only re-tested for users the store still lists.
  for (std::size_t i = 0; i < store.count(); ++i) retestUser(*store.userAt(i));
}

// The count handler is skipped when the size is unchanged, which is what moves, sorts and
// refreshes rely on.
void UserViewModel::changed(std::size_t countBefore) {
  if (onRowsChanged_) onRowsChanged_();
  if (countBefore != rows_.size() && onCountChanged_) onCountChanged_(rows_.size());
}

}  // namespace session
