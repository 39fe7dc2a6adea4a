/*
 * Keeps a room's users in one UserStore with three attached view models, each filtered by a
 * lambda. The everybody list admits visible users who match the search and, unless tourists are
 * shown, are not guests; the manager list admits users whose role is neither none nor temporary
 * manager; the mic order list, in arrival order, admits queue-mic users. Rights, castle and search
 * changes refilter every view, and single-user changes retest one user. List, entry and seal
 * updates refresh the views after editing the store, and the own seal's expiry drives sealTimer_,
 * whose tick() yields a clear-seal command.
 */
#include "session/users/room_users.h"

#include <utility>

#include "proto/commands.h"
#include "session/users/user_rules.h"

namespace session {

RoomUsers::RoomUsers(proto::SelfInfo self, std::size_t maxUsers)
    : self_(std::move(self)),
      store_(maxUsers),
      userView_(RowOrder::ByRole, [this](const proto::RoomUser& u) { return admitToUserView(u); }),
      managerView_(RowOrder::ByRole,
                   [this](const proto::RoomUser& u) { return admitToManagerView(u); }),
      micOrderView_(RowOrder::Arrival,
                    [](const proto::RoomUser& u) { return u.micKind == kMicKindQueue; }) {
  store_.attachView(userView_);
  store_.attachView(managerView_);
  store_.attachView(micOrderView_);
}

RoomUsers::~RoomUsers() {
  // The views are declared after store_, so they are destroyed before it; detaching them here
  // means the store holds no attached view once they go.
  store_.detachView(userView_);
  store_.detachView(managerView_);
  store_.detachView(micOrderView_);
}

UserViewModel& RoomUsers::view(UserTab tab) {
  switch (tab) {
    case UserTab::Managers:
      return managerView_;
    case UserTab::MicOrder:
      return micOrderView_;
    // Friends falls through to the everybody list, and so does any value outside the enum.
    case UserTab::Friends:
      break;
  }
  return userView_;
}

void RoomUsers::setCastle(std::uint32_t kingId, std::uint32_t queenId) {
  store_.setKingId(kingId);
  store_.setQueenId(queenId);
  rightsChanged();
}

void RoomUsers::setCastleRights(const proto::HallKingQueenRights* rights) {
  castleRights_ = rights;
  rightsChanged();
}

proto::Rights RoomUsers::effectiveRights() const {
  // Rights come from the own record plus the current castle holders and their rights, which stay
  // null until the hall sends them.
  return proto::effectiveRights(self_, {store_.kingId(), store_.queenId(), castleRights_});
}

void RoomUsers::rightsChanged() {
  store_.refilterViews();
}

bool RoomUsers::isVisible(const proto::RoomUser& user) const {
  return isVisibleTo(user, self_.userId, effectiveRights());
}

void RoomUsers::setSearchText(std::string text) {
  searchText_ = std::move(text);
  store_.refilterViews();
}

void RoomUsers::setShowTourist(bool show) {
  showTourist_ = show;
  // Only the everybody list reads showTourist_, so it is the only one refiltered.
  userView_.refilter(store_);
}

void RoomUsers::retestUser(std::uint32_t userId) {
  const proto::RoomUser* user = store_.listedUser(userId);
  if (user == nullptr) return;
  userView_.retestUser(*user);
  managerView_.retestUser(*user);
  micOrderView_.retestUser(*user);
  store_.refreshViews();
}

std::string RoomUsers::tabCaption(UserTab tab) {
  const char* name = "朋友";
  if (tab == UserTab::Managers) name = "管理";
  if (tab == UserTab::MicOrder) name = "麦序";
  // For example, a manager list of 3 rows gives "管理(3)".
  return std::string(name) + "(" + std::to_string(view(tab).count()) + ")";
}

std::optional<std::uint32_t> RoomUsers::locateTarget(UserTab tab) {
  const UserViewModel& list = view(tab);
  if (list.hasUser(ownId())) return ownId();
  if (!searchText_.empty() && list.count() > 0) return list.rows().front()->userId;
  return std::nullopt;
}

bool RoomUsers::admitToUserView(const proto::RoomUser& user) const {
  if (!isVisible(user) || !matchesSearch(user, searchText_)) return false;
  return showTourist_ || user.level != kLevelGuest;
}

bool RoomUsers::admitToManagerView(const proto::RoomUser& user) const {
  return user.roomRole != kRoleNone && user.roomRole != kRoleTempManager &&
         matchesSearch(user, searchText_) && isVisible(user);
}

void RoomUsers::startOwnSealTimer(const proto::RoomUser& own, double nowLocal, base::TickMs now) {
  if (own.sealId <= 0) return;
  if (const auto delay = ownSealDelayMs(own.sealExpiry, nowLocal)) sealTimer_.start(now, *delay);
}

RoomUsers::ListArrival RoomUsers::userListArrived(const std::vector<proto::RoomUser>& entries,
                                                  double serverClock, double nowLocal,
                                                  base::TickMs now) {
  ListArrival out;
  // Each entry is copied so its seal expiry can move to the local clock before it is stored; only
  // entries with a seal are converted.
  for (proto::RoomUser entry : entries) {
    if (entry.sealId > 0) {
      entry.sealExpiry = sealExpiryToLocal(entry.sealExpiry, serverClock, nowLocal);
      if (entry.userId == ownId()) startOwnSealTimer(entry, nowLocal, now);
    }
    // Only a user the store added is announced, and only if visible, while a mic-stream request is
    // queued for every public-mic entry whether added or not.
    if (const proto::RoomUser* added = store_.addUser(entry)) {
      if (isVisible(*added)) out.announce.push_back(added);
    }
    if (entry.micKind == kMicKindPublic) out.askMicStream.push_back(entry.userId);
  }
  store_.refreshViews();
  return out;
}

RoomUsers::Entry RoomUsers::userEntered(const proto::RoomUser& user) {
  // The own id returns an empty Entry, which the session reads as nothing added.
  if (user.userId == ownId()) return {};
  const proto::RoomUser* added = store_.addUser(user);
  return {added, added != nullptr && isVisible(*added)};
}

std::optional<RoomUsers::Departure> RoomUsers::userLeft(std::uint32_t userId) {
  const proto::RoomUser* user = store_.listedUser(userId);
  if (user == nullptr) return std::nullopt;
  // Copied before removeUser, so the departure keeps the user's fields after the store drops him.
  Departure out{*user, isVisible(*user)};
  store_.removeUser(userId);
  return out;
}

bool RoomUsers::sealAdded(std::uint32_t userId, std::int32_t sealId, double expiryServer,
                          double serverClock, double nowLocal, base::TickMs now) {
  proto::RoomUser* user = store_.listedUser(userId);
  if (user == nullptr) return false;
  user->sealId = sealId;
  user->sealExpiry = sealExpiryToLocal(expiryServer, serverClock, nowLocal);
  if (userId == ownId()) startOwnSealTimer(*user, nowLocal, now);
  store_.refreshViews();
  return true;
}

bool RoomUsers::sealRemoved(std::uint32_t userId, double nowLocal) {
  proto::RoomUser* user = store_.listedUser(userId);
  if (user == nullptr) return false;
  if (userId == ownId()) sealTimer_.stop();
  user->sealId = 0;
  user->sealExpiry = nowLocal;
  store_.refreshViews();
  return true;
}

std::optional<UserCommand> RoomUsers::tick(base::TickMs now, double nowLocal) {
  if (!sealTimer_.tick(now)) return std::nullopt;
  const proto::RoomUser* own = store_.listedUser(ownId());
  // A timer that fires after the own user left or lost his seal yields nothing.
  if (own == nullptr || own->sealId <= 0) return std::nullopt;
  // A seal longer than one wait of the tick counter: wait again.
  if (sealActive(*own, nowLocal)) {
    startOwnSealTimer(*own, nowLocal, now);
    return std::nullopt;
  }
  // The returned command carries clearer 0, the own id and the seal id; the timer is not restarted
  // here, so it fires once for each expiry.
  UserCommand clear;
  clear.command = proto::cmdRoomClearSeal;
  clear.clearer = 0;
  clear.userId = ownId();
  clear.sealId = own->sealId;
  return clear;
}

}  // namespace session
