/*
 * Keeps an ordered list of distinct user ids. A linear lookup of a user's row underlies adding,
 * removing and moving, and each of these reports false when nothing changed. assign rebuilds
 * through add, so duplicate ids in its input keep only their first place.
 */
#include "session/mic/mic_queue.h"

#include <algorithm>

namespace session {

std::optional<std::size_t> MicQueue::rowOf(std::uint32_t userId) const {
  auto it = std::find(rows_.begin(), rows_.end(), userId);
  if (it == rows_.end()) return std::nullopt;
  return static_cast<std::size_t>(it - rows_.begin());
}

void MicQueue::assign(const std::vector<std::uint32_t>& rows) {
  rows_.clear();
  for (std::uint32_t id : rows) add(id);
}

bool MicQueue::add(std::uint32_t userId) {
  if (rowOf(userId)) return false;
  rows_.push_back(userId);
  return true;
}

bool MicQueue::remove(std::uint32_t userId) {
  auto row = rowOf(userId);
  if (!row) return false;
  rows_.erase(rows_.begin() + static_cast<std::ptrdiff_t>(*row));
  return true;
}

// The user is erased first and then inserted at `to` in the shortened list. With rows {5,6,7},
// moving 5 down gives {6,5,7}, and moving it to the bottom inserts at 2 into {6,7}, giving
// {6,7,5}.
bool MicQueue::move(std::uint32_t userId, proto::MoveDirection direction) {
  auto row = rowOf(userId);
  if (!row) return false;
  const std::size_t last = rows_.size() - 1;
  std::size_t to = *row;
  switch (direction) {
    case proto::MoveDirection::FirstUp: to = 0; break;
    case proto::MoveDirection::MoveUp: to = *row == 0 ? 0 : *row - 1; break;
    case proto::MoveDirection::MoveDown: to = std::min(*row + 1, last); break;
    case proto::MoveDirection::LastDown: to = last; break;
  }
  rows_.erase(rows_.begin() + static_cast<std::ptrdiff_t>(*row));
  rows_.insert(rows_.begin() + static_cast<std::ptrdiff_t>(to), userId);
  return true;
}

// Does not look at whether the row's user could move; it checks positions only.
bool MicQueue::canMove(std::size_t row, proto::MoveDirection direction) const {
  if (rows_.size() < 2 || row >= rows_.size()) return false;
  const bool up = direction == proto::MoveDirection::FirstUp || direction == proto::MoveDirection::MoveUp;
  return up ? row != 0 : row != rows_.size() - 1;
}

}  // namespace session
