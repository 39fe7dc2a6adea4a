// The own private mic and the private mics of others: who may watch the own mic (asked,
// confirmed, forbidden), paying for a paid mic, the automatic watch after a large gift, and
// asking another user for his consent to record him.

#include <algorithm>

#include "session/mic/mic_desk.h"
#include "session/mic/mic_texts.h"
#include "session/room/room_session.h"

namespace session {

namespace {

// Mic kinds as compared after bit 7 is masked off.
constexpr std::uint8_t kPublic = 1;
constexpr std::uint8_t kConfirmFirst = 4;

// Keeps only the user, room and session value of the prefix; the reported address is left out.
proto::RoomHeader headerOf(const proto::RoomPrefix& p) { return {p.userId, p.roomId, p.sessionValue}; }

}  // namespace

// At most one entry per user id. The nick is captured when the entry is added and is empty if the
// user is not listed. The view hears only of a real addition.
void MicDesk::addViewer(std::uint32_t userId) {
  const bool known = std::any_of(allowedViewers_.begin(), allowedViewers_.end(),
                                 [&](const AllowedViewer& v) { return v.userId == userId; });
  if (known) return;
  const proto::RoomUser* user = listed(userId);
  allowedViewers_.push_back({userId, user ? user->nick : std::string()});
  view_.allowedViewersChanged();
}

// Removing an id that is not listed changes nothing and notifies nobody.
void MicDesk::removeViewer(std::uint32_t userId) {
  const auto before = allowedViewers_.size();
  std::erase_if(allowedViewers_, [&](const AllowedViewer& v) { return v.userId == userId; });
  if (allowedViewers_.size() != before) view_.allowedViewersChanged();
}

// Kinds 2 to 5 pass. Kinds 0, 1 and 6 get the refusal line and false.
bool MicDesk::openPrivateMicManager() {
  // The queue is not a private mic: only the four private kinds have viewers to manage.
  if (ownKind_ < 2 || ownKind_ > 5) {
    line(2, ChatScreen::Private, mic_text::kNoPrivateMic);
    return false;
  }
  return true;
}

void MicDesk::onRoomConnectMic(const proto::RoomConnectMic& m) {
  if (!room_ || !listed(m.user) || isOwn(m.user)) return;
  // A request that outlived the own confirm-first mic is not asked any more.
  if (m.needsConfirmation) {
    if (ownKind_ != kConfirmFirst) return;
    const proto::RoomUser* user = listed(m.user);
    view_.askToWatch(m.user, mic_text::watchRequestQuestion(user->nick, m.user));
    return;
  }
  // Without confirmation the watcher is allowed at once; a repeat changes nothing.
  addViewer(m.user);
}

// The answer is sent even for a requester who has left, but only a listed requester becomes a
// viewer.
void MicDesk::answerWatchRequest(std::uint32_t requester, bool accepted) {
  if (!room_) return;
  send(proto::build(proto::RoomConnectMicAnswer{headerOf(room_->prefix()), requester, accepted}));
  if (accepted && listed(requester)) addViewer(requester);
}

void MicDesk::onRoomConnectMicAnswer(const proto::RoomConnectMicAnswer& m) {
  if (!room_ || !isOwn(m.header.userId) || !listed(m.user)) return;
  line(2, ChatScreen::Private, mic_text::watchAnswered(nameOf(m.user), m.granted));
}

void MicDesk::onRoomStopWatch(const proto::RoomStopWatch& m) {
  if (!room_) return;
  removeViewer(m.user);
}

// Only sends. The viewer list changes when the acknowledgement arrives.
void MicDesk::forbidViewer(std::uint32_t viewerId) {
  if (!room_ || viewerId == 0 || isOwn(viewerId)) return;
  send(proto::build(proto::RoomForbidWatch{headerOf(room_->prefix()), viewerId}));
}

// Result 1 keeps the viewer and shows the refusal with the name the ack carries. Any other result
// removes him.
void MicDesk::onRoomForbidWatchAck(const proto::RoomForbidWatchAck& m) {
  if (!room_) return;
  if (m.result == 1) {
    return line(0, ChatScreen::Private, mic_text::forbidRefused(mic_text::nameAndId(m.name, m.viewer)));
  }
  removeViewer(m.viewer);
}

// Runs on the viewer's side. The name and the open state are read before closePrivate runs. The
// line appears if the panel was open or the owner is still listed.
void MicDesk::onRoomForbidWatch(const proto::RoomForbidWatch& m) {
  if (!room_ || !isOwn(m.header.userId)) return;
  const std::string owner = nameOf(m.user);
  const bool wasOpen = privatePanels_.contains(m.user);
  closePrivate(m.user);
  if (wasOpen || listed(m.user)) line(2, ChatScreen::Private, mic_text::watchForbidden(owner));
}

// Offers with a gift id or count of zero or less are dropped before the view asks.
void MicDesk::onRoomPaidMicOffer(const proto::RoomPaidMicOffer& m) {
  if (!room_ || !isOwn(m.userId) || !listed(m.owner)) return;
  if (m.giftId <= 0 || m.giftCount <= 0) return;
  view_.offerPaidMic(m.owner, m.giftId, m.giftCount);
}

void MicDesk::buyPaidMic(std::uint32_t owner, std::int32_t giftId, std::int32_t giftCount) {
  if (!room_ || isOwn(owner) || !listed(owner)) return;
  // The purchase carries the address the room server last reported, as the prefixed records do.
  const proto::RoomPrefix p = room_->prefix();
  send(proto::build(
      proto::RoomBuyPaidMic{headerOf(p), owner, giftId, giftCount, p.reportedIP, p.reportedPort}));
}

// Result 0 only updates the coins. Result 1 means the owner left the paid mic. Result 19 updates
// the coins and reports the short balance. Other results are ignored.
void MicDesk::onRoomBuyPaidMicAck(const proto::RoomBuyPaidMicAck& m) {
  if (!room_ || !isOwn(m.userId)) return;
  switch (m.result) {
    case 0: return view_.coinsChanged(m.coins);
    case 1: return line(2, ChatScreen::Private, mic_text::kPaidMicGone);
    case 19:
      view_.coinsChanged(m.coins);
      return line(2, ChatScreen::Private, mic_text::kPaidMicShort);
    default: return;
  }
}

void MicDesk::onRoomPaidViewEnded(const proto::RoomPaidViewEnded& m) {
  if (!room_ || !isOwn(m.userId)) return;
  closePrivate(m.owner);
  line(2, ChatScreen::Private, mic_text::paidViewEnded(mic_text::nameAndId(m.ownerName, m.owner)));
}

// Acts only when the room setting is on and the receiver is listed on a confirm-first mic. His
// panel must not be open, and he must not already be in autoOpened_, so repeated gifts send one
// request. sendWatched makes it a timed request keyed by the receiver.
void MicDesk::watchAfterGift(std::uint32_t receiver, base::TickMs now) {
  if (!room_ || !room_->room().giftOpensPrivateMic) return;
  const proto::RoomUser* user = listed(receiver);
  if (!user || (user->micKind & 0x7F) != kConfirmFirst) return;
  if (privatePanels_.contains(receiver) || autoOpened_.contains(receiver)) return;
  line(2, ChatScreen::Private, mic_text::kAutoWatch);
  room_->sendWatched(proto::build(proto::RoomConnectMic{room_->prefix(), receiver, false}), receiver,
                     now);
  autoOpened_.insert(receiver);
}

void MicDesk::requestRecording(std::uint32_t userId) {
  if (!room_ || isOwn(userId) || !listed(userId)) return;
  send(proto::build(proto::RoomRecordRequest{room_->prefix(), userId}));
  line(0, ChatScreen::Private, mic_text::recordAsked(nameOf(userId)));
}

void MicDesk::onRoomRecordRequest(const proto::RoomRecordRequest& m) {
  // Answered on the user's behalf with his own switch: nobody records him without it.
  if (!room_ || !isOwn(m.prefix.userId) || isOwn(m.user) || !listed(m.user)) return;
  const proto::RoomPrefix p = room_->prefix();
  // The answer carries the own kind and recordingAllowed_; the request's prefix is not echoed.
  send(proto::build(proto::RoomRecordAnswer{p.userId, p.roomId, ownKind_, m.user, recordingAllowed_}));
}

// A refusal shows a line. An approval for a non-public mic shows nothing. For a public mic the
// user's panel index is looked up: panels {0, 42, 9} and user 9 give index 2. A missing panel or a
// failed start gives kRecordFailed.
void MicDesk::onRoomRecordAnswer(const proto::RoomRecordAnswer& m) {
  if (!room_ || !isOwn(m.userId)) return;
  const proto::RoomUser* user = listed(m.user);
  if (!user) return;
  if (!m.allowed) return line(0, ChatScreen::Private, mic_text::recordRefused(nameOf(m.user)));
  if ((m.micKind & 0x7F) != kPublic) return;
  const auto panel = std::find(publicPanels_.begin(), publicPanels_.end(), m.user);
  const bool started =
      panel != publicPanels_.end() && view_.startRecording(static_cast<std::size_t>(panel - publicPanels_.begin()));
  line(0, ChatScreen::Private, started ? mic_text::recordStarted(user->nick, m.user) : mic_text::kRecordFailed);
}

}  // namespace session
