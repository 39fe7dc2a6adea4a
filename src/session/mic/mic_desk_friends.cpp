// Friends, whom a friends-only private mic lets watch: asking, the non-blocking prompt with its
// countdown, the answers, and removing a friend.

#include "session/mic/mic_desk.h"
#include "session/mic/mic_texts.h"
#include "session/room/room_session.h"

namespace session {

namespace {

// True only for kinds 3, 4 and 5; callers that take a kind from a user record strip bit 7 with
// 0x7F first.
bool isPaidOrFriendsKind(std::uint8_t kind) { return kind >= 3 && kind <= 5; }

}  // namespace

// friendPrompts_.tick(now) yields the requesters whose countdown ran out. Each one's prompt is
// closed in the view and refused to the server, so no requester is left without an answer. Without
// a room the prompt still closes, but nothing is sent.
void MicDesk::tick(base::TickMs now) {
  for (std::uint32_t requester : friendPrompts_.tick(now)) {
    view_.closeFriendPrompt(requester);
    if (room_) {
      const proto::RoomPrefix p = room_->prefix();
      send(proto::build(proto::RoomFriendAnswer{{p.userId, p.roomId, p.sessionValue}, requester, false}));
    }
  }
}

// Ignored without a room, for id 0, for the own id and for users not in the room list. The request
// goes out with showDialog false.
void MicDesk::requestFriend(std::uint32_t userId) {
  if (!room_ || userId == 0 || isOwn(userId) || !listed(userId)) return;
  send(proto::build(proto::RoomFriendRequest{room_->prefix(), userId, false}));
}

// The server is told first. The local set changes, and the view redraws, only when the user really
// was a friend.
void MicDesk::removeFriend(std::uint32_t userId) {
  if (!room_ || userId == 0 || isOwn(userId)) return;
  send(proto::build(proto::RoomRemoveFriend{room_->prefix(), userId}));
  if (friends_.erase(userId) > 0) view_.friendsChanged();
}

void MicDesk::onRoomFriendRequest(const proto::RoomFriendRequest& m) {
  if (!room_ || !m.showDialog || isOwn(m.user)) return;
  const proto::RoomUser* user = listed(m.user);
  if (!user) return;
  // One prompt per requester: asking again while it is open changes nothing.
  if (!friendPrompts_.open(m.user, mic_text::kFriendPromptSeconds)) return;
  view_.askFriend(m.user, mic_text::friendQuestion(user->nick, m.user));
}

// After acceptance the answer is already sent, even when the requester has left. He is then only
// reported gone, not added. The view redraws only on a real insert.
void MicDesk::answerFriend(std::uint32_t requester, bool accepted) {
  // Only an open prompt answers, and only once.
  if (!room_ || !friendPrompts_.close(requester)) return;
  const proto::RoomPrefix p = room_->prefix();
  send(proto::build(proto::RoomFriendAnswer{{p.userId, p.roomId, p.sessionValue}, requester, accepted}));
  if (!accepted) return;
  if (!listed(requester)) return line(2, ChatScreen::Private, mic_text::kFriendGone);
  if (friends_.insert(requester).second) view_.friendsChanged();
}

void MicDesk::onRoomFriendAnswer(const proto::RoomFriendAnswer& m) {
  if (!room_ || !isOwn(m.header.userId) || !listed(m.user)) return;
  line(2, ChatScreen::Private, mic_text::friendAnswered(nameOf(m.user), m.accepted));
}

// Only acceptance adds the user. The redraw runs in both cases, so a refused check box falls back.
void MicDesk::onRoomFriendResult(const proto::RoomFriendResult& m) {
  if (!room_ || !isOwn(m.asker) || !listed(m.user)) return;
  line(2, ChatScreen::Private, mic_text::friendResult(nameOf(m.user), m.accepted));
  if (m.accepted) friends_.insert(m.user);
  // A refusal unchecks the user in an open manager: it redraws from friends().
  view_.friendsChanged();
}

// Only results 1 and 2 have a line; any result still redraws the manager.
void MicDesk::onRoomFriendFailed(const proto::RoomFriendFailed& m) {
  if (!room_ || !isOwn(m.userId)) return;
  if (m.result == 1) line(2, ChatScreen::Private, mic_text::kFriendOwnerGone);
  if (m.result == 2) line(2, ChatScreen::Private, mic_text::kFriendAlready);
  view_.friendsChanged();
}

// Only removals that involve the own user on either side count, and `other` is the opposite side:
// user 7 with otherUser own gives 7. His private panel and viewer entry go when the own kind, or
// his listed kind, is 3 to 5. If he is not listed, only the own kind decides. The friend entry
// goes in every case.
void MicDesk::onRoomFriendRemoved(const proto::RoomFriendRemoved& m) {
  if (!room_ || !room_->users()) return;
  const std::uint32_t own = room_->users()->ownId();
  if (m.user != own && m.otherUser != own) return;
  const std::uint32_t other = m.user == own ? m.otherUser : m.user;
  const proto::RoomUser* user = listed(other);
  if (isPaidOrFriendsKind(ownKind_) || (user && isPaidOrFriendsKind(user->micKind & 0x7F))) {
    closePrivate(other);
    removeViewer(other);
  }
  if (friends_.erase(other) > 0) view_.friendsChanged();
}

}  // namespace session
