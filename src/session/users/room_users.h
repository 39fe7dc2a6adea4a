#pragma once
// The user side of one room: the own record, the user store, the three user lists of the
// window (everybody, managers, mic queue) with their admission rules, the castle holders,
// the search text, and the own seal's timer. The room session feeds it the decoded user
// messages and shows what it returns; a widget draws the three view models.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/clock.h"
#include "proto/hall_records.h"
#include "proto/room_types.h"
#include "proto/rights_rules.h"
#include "session/users/seal_clock.h"
#include "session/users/user_command.h"
#include "session/users/user_store.h"
#include "session/users/user_view_model.h"

namespace session {

// The tabs over the lists, in their order.
enum class UserTab : std::uint8_t { Friends = 0, Managers = 1, MicOrder = 2 };

class RoomUsers {
 public:
  explicit RoomUsers(proto::SelfInfo self, std::size_t maxUsers = UserStore::kDefaultMaxUsers);
  RoomUsers(const RoomUsers&) = delete;
  RoomUsers& operator=(const RoomUsers&) = delete;
  ~RoomUsers();

  UserStore& store() { return store_; }
  const UserStore& store() const { return store_; }
  UserViewModel& userView() { return userView_; }
  UserViewModel& managerView() { return managerView_; }
  UserViewModel& micOrderView() { return micOrderView_; }
  UserViewModel& view(UserTab tab);

  // The own record; role changes update it (see role_change.h). After changing it by hand,
  // call rightsChanged().
  const proto::SelfInfo& self() const { return self_; }
  proto::SelfInfo& self() { return self_; }
  std::uint32_t ownId() const { return self_.userId; }

  // The hall's castle: holders (0 = vacant) and their rights, borrowed from the hall, which
  // outlives its rooms; nullptr until the hall has them.
  void setCastle(std::uint32_t kingId, std::uint32_t queenId);
  void setCastleRights(const proto::HallKingQueenRights* rights);
  proto::Rights effectiveRights() const;
  // The own rights changed (role, castle): every list tests its users again, because the
  // stealth users one may see depend on them.
  void rightsChanged();

  bool isVisible(const proto::RoomUser& user) const;
  // `FSearchText`: changing it re-tests every user in every list.
  void setSearchText(std::string text);
  const std::string& searchText() const { return searchText_; }
  // `ShowTourist` of the everybody list.
  void setShowTourist(bool show);
  // A listed user's fields changed (mic kind, role, ban): re-test him in every list.
  void retestUser(std::uint32_t userId);

  // "朋友(%d)", "管理(%d)", "麦序(%d)" with the list's row count.
  std::string tabCaption(UserTab tab);
  // "定位": the user whose row a tab's list selects. The own row; while a search is on and
  // the own user is not among its results, the first user it found. Nothing when the list
  // shows neither.
  std::optional<std::uint32_t> locateTarget(UserTab tab);

  // 20121: the list on entering. `serverClock` is the message's server date-time;
  // `nowLocal` the local date-time, `now` the tick.
  struct ListArrival {
    std::vector<const proto::RoomUser*> announce;  // new and visible: show their entry lines
    std::vector<std::uint32_t> askMicStream;       // on public mic 1: send cmdRoomGetMicStream
  };
  ListArrival userListArrived(const std::vector<proto::RoomUser>& entries, double serverClock,
                              double nowLocal, base::TickMs now);
  // 8041: ignored for the own id and for a listed id. `announce` when the new user is
  // visible (entry line).
  struct Entry {
    const proto::RoomUser* added = nullptr;
    bool announce = false;
  };
  Entry userEntered(const proto::RoomUser& user);
  // 8016 (and users put out): the departed record, and whether his leave line is shown.
  struct Departure {
    proto::RoomUser user;
    bool announce = false;
  };
  std::optional<Departure> userLeft(std::uint32_t userId);

  // 8009: the stamped user's seal, expiry moved to the local clock; the own seal starts the
  // timer. False when the user is not listed.
  bool sealAdded(std::uint32_t userId, std::int32_t sealId, double expiryServer, double serverClock,
                 double nowLocal, base::TickMs now);
  // 8010: seal id 0, expiry now; the own seal stops the timer. False when not listed.
  bool sealRemoved(std::uint32_t userId, double nowLocal);
  bool sealTimerRunning() const { return sealTimer_.running(); }
  // The own seal's timer: when it fires and the seal has run out, the room sends the
  // returned cmdRoomClearSeal (0, own id, own seal id).
  std::optional<UserCommand> tick(base::TickMs now, double nowLocal);

 private:
  bool admitToUserView(const proto::RoomUser& user) const;
  bool admitToManagerView(const proto::RoomUser& user) const;
  void startOwnSealTimer(const proto::RoomUser& own, double nowLocal, base::TickMs now);

  proto::SelfInfo self_;
  UserStore store_;
  UserViewModel userView_;
  UserViewModel managerView_;
  UserViewModel micOrderView_;
  const proto::HallKingQueenRights* castleRights_ = nullptr;
  std::string searchText_;
  bool showTourist_ = true;
  SealTimer sealTimer_;
};

}  // namespace session
