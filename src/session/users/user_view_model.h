#pragma once
// One user list as rows, without drawing (`TCustomUserView` and its descendants). A view
// admits a user through its rule and orders its rows either by role (castle lord first,
// then the lady, then by sort key and id) or by arrival (the mic queue). A widget draws
// rows() and listens for changes.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "proto/room_types.h"
#include "session/users/user_store.h"

namespace session {

enum class RowOrder : std::uint8_t { Invalid = 0, ByRole, Arrival };

// `TMoveDirec`: moves in the mic queue.
enum class MoveDirection : std::uint8_t { FirstUP = 0, MoveUP = 1, MoveDown = 2, LastDown = 3 };

class UserViewModel final : public UserStoreObserver {
 public:
  using Admit = std::function<bool(const proto::RoomUser&)>;

  UserViewModel(RowOrder order, Admit admit);

  // Rows point at the store's records, so fields changed there show at the next redraw.
  const std::vector<const proto::RoomUser*>& rows() const { return rows_; }
  std::size_t count() const { return rows_.size(); }
  std::optional<std::size_t> rowOf(std::uint32_t userId) const;
  std::vector<std::uint32_t> rowIds() const;

  // `AddUserNode`: admits a listed record when the rule allows it. Id 0 is never admitted.
  bool addUserNode(const proto::RoomUser& user);
  bool removeUserNode(std::uint32_t userId);
  void clearUsers();
  bool hasUser(std::uint32_t userId) const { return rowOf(userId).has_value(); }
  // `RetestUser`: a present user no longer admitted goes; an absent one is offered.
  void retestUser(const proto::RoomUser& user);
  // Arrival-ordered views only; false when the user is not a row or the view is ordered by
  // role.
  bool moveUser(std::uint32_t userId, MoveDirection direction);

  // Raised after rows were added, removed or moved (redraw) and when the count changed
  // (tab captions).
  void setOnRowsChanged(std::function<void()> handler) { onRowsChanged_ = std::move(handler); }
  void setOnCountChanged(std::function<void(std::size_t)> handler) {
    onCountChanged_ = std::move(handler);
  }

  // UserStoreObserver
  void userAdded(const proto::RoomUser& user) override { addUserNode(user); }
  void userRemoved(std::uint32_t userId) override { removeUserNode(userId); }
  void castleChanged(std::uint32_t kingId, std::uint32_t queenId) override;
  void refresh() override;
  void refilter(const UserStore& store) override;

 private:
  std::size_t insertPosition(const proto::RoomUser& user) const;
  void changed(std::size_t countBefore);

  RowOrder order_;
  Admit admit_;
  std::vector<const proto::RoomUser*> rows_;
  std::uint32_t kingId_ = 0;
  std::uint32_t queenId_ = 0;
  std::function<void()> onRowsChanged_;
  std::function<void(std::size_t)> onCountChanged_;
};

}  // namespace session
