/*
 * Owns the room's users keyed by id and keeps their arrival order in a separate list of pointers.
 * It tells attached views about additions, removals and castle changes. Each record sits in its
 * own unique_ptr, so pointers held in order_ or handed to callers stay valid until that user is
 * removed. Views are kept as raw pointers, so a view has to be detached before it goes away.
 */
#include "session/users/user_store.h"

#include <algorithm>

#include "session/users/user_rules.h"

namespace session {

const proto::RoomUser* UserStore::addUser(const proto::RoomUser& user) {
  // A duplicate id or a full store returns nullptr without notifying any view.
  if (byId_.contains(user.userId) || byId_.size() >= maxUsers_) return nullptr;
  auto copy = std::make_unique<proto::RoomUser>(user);
  proto::RoomUser* stored = copy.get();
  byId_.emplace(user.userId, std::move(copy));
  order_.push_back(stored);
  for (UserStoreObserver* view : views_) view->userAdded(*stored);
  return stored;
}

bool UserStore::removeUser(std::uint32_t userId) {
  const auto it = byId_.find(userId);
  if (it == byId_.end()) return false;
  // Views hear of the removal while the record still exists, before it leaves order_ and the map.
  for (UserStoreObserver* view : views_) view->userRemoved(userId);
  order_.erase(std::find(order_.begin(), order_.end(), it->second.get()));
  byId_.erase(it);
  return true;
}

proto::RoomUser* UserStore::findUser(std::uint32_t userId) {
  if (const auto it = byId_.find(userId); it != byId_.end()) return it->second.get();
  // Only the everyone id is created on demand. It is added like a real user, so views are notified
  // and it counts toward maxUsers_; if the store is full, nullptr is returned.
  if (userId != kEveryoneId) return nullptr;
  proto::RoomUser everyone;
  everyone.userId = kEveryoneId;
  everyone.nick = kEveryoneNick;
  addUser(everyone);
  const auto it = byId_.find(userId);
  return it == byId_.end() ? nullptr : it->second.get();
}

// Unlike findUser, this never creates the everyone entry.
const proto::RoomUser* UserStore::listedUser(std::uint32_t userId) const {
  const auto it = byId_.find(userId);
  return it == byId_.end() ? nullptr : it->second.get();
}

proto::RoomUser* UserStore::listedUser(std::uint32_t userId) {
  const auto it = byId_.find(userId);
  return it == byId_.end() ? nullptr : it->second.get();
}

const proto::RoomUser* UserStore::userAt(std::size_t index) const {
  // The index follows arrival order; an index past the end gives nullptr.
  return index < order_.size() ? order_[index] : nullptr;
}

bool UserStore::isGuest(std::uint32_t userId) const {
  const proto::RoomUser* user = listedUser(userId);
  return user != nullptr && user->level == kLevelGuest && user->roomRole == kRoleNone;
}

void UserStore::attachView(UserStoreObserver& view) {
  // Attaching twice is ignored. A new view gets the castle ids and a refilter at once, so it
  // starts in step with the store.
  if (std::find(views_.begin(), views_.end(), &view) != views_.end()) return;
  views_.push_back(&view);
  view.castleChanged(kingId_, queenId_);
  view.refilter(*this);
}

void UserStore::detachView(UserStoreObserver& view) {
  // Detaching a view that is not attached does nothing.
  views_.erase(std::remove(views_.begin(), views_.end(), &view), views_.end());
}

void UserStore::refreshViews() {
  for (UserStoreObserver* view : views_) view->refresh();
}

void UserStore::refilterViews() {
  for (UserStoreObserver* view : views_) view->refilter(*this);
}

void UserStore::setKingId(std::uint32_t userId) {
  // Views are notified even when the id has not changed.
  kingId_ = userId;
  for (UserStoreObserver* view : views_) view->castleChanged(kingId_, queenId_);
}

void UserStore::setQueenId(std::uint32_t userId) {
  queenId_ = userId;
  for (UserStoreObserver* view : views_) view->castleChanged(kingId_, queenId_);
}

}  // namespace session
