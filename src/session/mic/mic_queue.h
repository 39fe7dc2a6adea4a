#pragma once
// The mic queue as the room shows it: user ids in arrival order, moved by the managers.

#include <cstdint>
#include <optional>
#include <vector>

#include "proto/room_mic_records.h"

namespace session {

class MicQueue {
 public:
  const std::vector<std::uint32_t>& rows() const { return rows_; }
  std::size_t size() const { return rows_.size(); }
  std::optional<std::size_t> rowOf(std::uint32_t userId) const;
  void assign(const std::vector<std::uint32_t>& rows);
  // Appends a user not yet in the queue; false when he was.
  bool add(std::uint32_t userId);
  bool remove(std::uint32_t userId);
  // FirstUp to the top, MoveUp one up, MoveDown one down, LastDown to the bottom; never past
  // an end. False when the user is not queued.
  bool move(std::uint32_t userId, proto::MoveDirection direction);
  // Whether a move of `row` in `direction` would change anything: not up from the top, not
  // down from the bottom, not with fewer than two rows.
  bool canMove(std::size_t row, proto::MoveDirection direction) const;

 private:
  std::vector<std::uint32_t> rows_;
};

}  // namespace session
