#pragma once
// `TUserManage`: the people in one room. Owns one copy of each user record, keeps them in
// arrival order, and tells every attached view when a user comes or goes, when the castle
// lord or lady changes, and when the views must redraw or re-test their users.

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "proto/room_types.h"

namespace session {

class UserStore;

// A view attached to the store (the user lists of the room, the check-box lists).
class UserStoreObserver {
 public:
  virtual ~UserStoreObserver() = default;
  virtual void userAdded(const proto::RoomUser& user) = 0;
  virtual void userRemoved(std::uint32_t userId) = 0;
  virtual void castleChanged(std::uint32_t kingId, std::uint32_t queenId) = 0;
  // Fields of listed records changed: redraw.
  virtual void refresh() = 0;
  // The rules of admission changed (search text, rights): test every listed user again.
  virtual void refilter(const UserStore& store) = 0;
};

class UserStore {
 public:
  // The id that stands for the whole room as a chat addressee or gift receiver.
  static constexpr std::uint32_t kEveryoneId = 0;
  static constexpr const char* kEveryoneNick = "大家";
  // The server decides who is in the room, but no list grows without bound on its word.
  static constexpr std::size_t kDefaultMaxUsers = 20000;

  explicit UserStore(std::size_t maxUsers = kDefaultMaxUsers) : maxUsers_(maxUsers) {}
  UserStore(const UserStore&) = delete;
  UserStore& operator=(const UserStore&) = delete;

  // Stores a copy and offers it to every view; nullptr when the id is already listed (the
  // listed record stays as it is) or the store is full.
  const proto::RoomUser* addUser(const proto::RoomUser& user);
  // Removes the user from every view, then forgets him; false when not listed.
  bool removeUser(std::uint32_t userId);
  // The listed record for changing its fields (call refreshViews afterwards), or nullptr.
  // Looking up id 0 lists the "大家" record first when it is missing.
  proto::RoomUser* findUser(std::uint32_t userId);
  // The listed record, never creating one.
  const proto::RoomUser* listedUser(std::uint32_t userId) const;
  proto::RoomUser* listedUser(std::uint32_t userId);

  std::size_t count() const { return order_.size(); }
  // nullptr outside 0 .. count() - 1.
  const proto::RoomUser* userAt(std::size_t index) const;
  // Listed, level 16 and no room role.
  bool isGuest(std::uint32_t userId) const;

  // Attaching once more changes nothing. A newly attached view learns the castle holders and
  // is offered every listed user.
  void attachView(UserStoreObserver& view);
  void detachView(UserStoreObserver& view);
  void refreshViews();
  void refilterViews();

  void setKingId(std::uint32_t userId);
  void setQueenId(std::uint32_t userId);
  std::uint32_t kingId() const { return kingId_; }
  std::uint32_t queenId() const { return queenId_; }

 private:
  std::size_t maxUsers_;
  // Ordered by id: keys come from the server, so no hash table that a crafted list could
  // flood.
  std::map<std::uint32_t, std::unique_ptr<proto::RoomUser>> byId_;
  std::vector<proto::RoomUser*> order_;
  std::vector<UserStoreObserver*> views_;
  std::uint32_t kingId_ = 0;
  std::uint32_t queenId_ = 0;
};

}  // namespace session
