// The handlers of the users' records: the list on joining, arrivals and departures, the
// profile and the IP query.

#include <optional>

#include "base/net_address.h"
#include "session/room/room_session.h"
#include "session/users/user_texts.h"

namespace session {

void RoomSession::onRoomUserList(const proto::RoomUserList& m) {
  const double nowLocal = options_.localNow ? options_.localNow() : m.serverClock;
  RoomUsers::ListArrival arrival = users_->userListArrived(m.users, m.serverClock, nowLocal, now_);
  for (const proto::RoomUser* user : arrival.announce) view_.userEntered(*user);
  view_.usersChanged();
  const proto::RoomPrefix p = prefix();
  for (std::uint32_t userId : arrival.askMicStream) {
    send(proto::build(proto::RoomGetMicStream{
        {p.userId, p.roomId, p.sessionValue}, userId, p.reportedIP, p.reportedPort}));
  }
}

void RoomSession::onRoomUserEntered(const proto::RoomUserEntered& m) {
  const RoomUsers::Entry entry = users_->userEntered(m.user);
  if (!entry.added) return;
  if (entry.announce) view_.userEntered(*entry.added);
  view_.usersChanged();
}

void RoomSession::onRoomUserLeft(const proto::RoomUserLeft& m) {
  userGone(m.userId);
}

void RoomSession::userGone(std::uint32_t userId) {
  std::optional<RoomUsers::Departure> gone = users_->userLeft(userId);
  if (!gone) return;
  for (std::uint32_t& panelUser : publicPanelUsers_) {
    if (panelUser == userId) panelUser = 0;
  }
  privatePanels_.erase(userId);
  knownAddresses_.erase(userId);
  if (hooks_.mics) hooks_.mics->userGone(userId);
  view_.userLeft(gone->user, gone->announce);
  view_.usersChanged();
}

void RoomSession::onRoomUserInfo(const proto::RoomUserInfo& m) {
  // A profile nobody here asked for (or one that came after its request timed out) opens
  // no window: only the answer to the user's own request does.
  if (watcher_.settle(proto::cmdRoomUserInfo, m.profile.userId)) view_.showUserProfile(m.profile);
}

void RoomSession::onRoomUserIP(const proto::RoomUserIP& m) {
  watcher_.settle(proto::cmdRoomUserIP, m.user);
  // The name is the one the list shows; a user who has left since keeps only his id.
  const proto::RoomUser* listed = users_->store().listedUser(m.user);
  const std::string nick = listed ? listed->nick : std::string();
  std::string location;
  if (m.result == 0 && listed) knownAddresses_[m.user] = m.address;
  if (m.result == 0 && options_.ipLocation) location = options_.ipLocation(base::ipToText(m.address));
  if (auto line = ipQueryLine(m.result, m.user, nick, m.address, location)) {
    view_.showSystemLine(*line);
  }
}

}  // namespace session
