/*
 * Serves as the room's mic hook: operations check the own rights from the room's user list and
 * post a record through the room; the server's answers and broadcasts update the own kind, the
 * listed users' mic fields, the public panel vector, the private panel set and the queue. Each
 * change is passed on both to the room (panel users, private panels open) and to MicView. Helpers
 * such as showOnPublicPanel and leaveOwnState use room_ directly and rely on their callers'
 * checks.
 */
#include "session/mic/mic_desk.h"

#include "proto/rights_rules.h"
#include "session/mic/mic_texts.h"
#include "session/room/room_session.h"

namespace session {

namespace {

// Mic kinds as records carry them once masked with 0x7F; 2 to 5 count as private mics.
constexpr std::uint8_t kNone = 0;
constexpr std::uint8_t kPublic = 1;
constexpr std::uint8_t kConfirmFirst = 4;
constexpr std::uint8_t kPaid = 5;
constexpr std::uint8_t kQueue = 6;
// Mic time from this value up marks a mic that is not a free mic.
constexpr std::uint32_t kNotFreeMicTimeMs = 60000000;

bool isPrivateKind(std::uint8_t kind) { return kind >= 2 && kind <= kPaid; }

// The own mic answer names the stream as its holder publishes it, "NAME?key=K": the name is
// what the others play and what the own panel shows; the key goes to the publisher only.
std::string playNameOf(const std::string& publishPath) { return publishPath.substr(0, publishPath.find('?')); }

// Only the first "%s" is replaced; a pattern without one is returned unchanged.
std::string format(const char* pattern, const std::string& value) {
  std::string text = pattern;
  const auto at = text.find("%s");
  if (at != std::string::npos) text.replace(at, 2, value);
  return text;
}

}  // namespace

MicDesk::MicDesk(MicView& view, MicPublisher* publisher) : view_(view), publisher_(publisher) {}

void MicDesk::line(int kind, ChatScreen screen, const std::string& text) {
  view_.showLine(SystemLine{kind, screen, text});
}

// With no room attached the record is dropped.
void MicDesk::send(const proto::Bytes& record) {
  if (room_) room_->post(record);
}

// Null when there is no room, no user list, or the id is not listed; handlers treat null as a user
// gone.
proto::RoomUser* MicDesk::listed(std::uint32_t userId) {
  return room_ && room_->users() ? room_->users()->store().listedUser(userId) : nullptr;
}

std::string MicDesk::nameOf(std::uint32_t userId) {
  const proto::RoomUser* user = listed(userId);
  return mic_text::nameAndId(user ? user->nick : std::string(), userId);
}

bool MicDesk::isOwn(std::uint32_t userId) const {
  return room_ && room_->users() && room_->users()->ownId() == userId;
}

// --- operations

void MicDesk::requestMic(std::uint8_t kind, std::uint32_t giftId, std::uint32_t giftCount) {
  // Leaving (kind 0) needs only being on a mic; queueing is refused while on any mic; any other
  // kind needs its bit in the own rights.
  if (!room_ || !room_->users()) return;
  if (kind == kNone) {
    if (ownKind_ == kNone) return line(1, ChatScreen::Private, mic_text::kNotOnMic);
  } else if (kind == kQueue && ownKind_ != kNone) {
    return line(1, ChatScreen::Private,
                ownKind_ == kQueue ? mic_text::kAlreadyQueued : mic_text::kOnMicCannotQueue);
  } else {
    const proto::Rights rights = room_->users()->effectiveRights();
    // Kinds above 7 are refused before the bit test; e.g. kind 5 needs bit value 32 in micKinds.
    if (kind > 7 || ((rights.micKinds >> kind) & 1u) == 0) {
      return line(1, ChatScreen::Private, mic_text::kNoRight);
    }
  }
  const proto::RoomPrefix p = room_->prefix();
  // Gift id and count are sent only for the paid kind, zeros otherwise.
  send(proto::build(proto::RoomMicRequest{{p.userId, p.roomId, p.sessionValue}, kind,
                                          kind == kPaid ? giftId : 0, kind == kPaid ? giftCount : 0}));
}

void MicDesk::holdMic(std::uint32_t userId, bool takeOff) {
  if (!room_ || !room_->users() || isOwn(userId)) return;
  // The own user is never held; a user not listed is dropped silently.
  if (!proto::grants(room_->users()->effectiveRights().holdMic)) {
    return line(1, ChatScreen::Private, mic_text::kHoldNoRight);
  }
  const proto::RoomUser* user = listed(userId);
  if (!user) return;
  // Put on only who is off every mic; take off only who is on one (or queued).
  if (takeOff == (user->micKind == kNone)) return;
  send(proto::build(proto::RoomHoldMic{room_->prefix(), userId, takeOff}));
}

void MicDesk::addMicTime(std::uint32_t userId) {
  if (!room_ || !room_->users() || isOwn(userId)) return;
  if (!room_->users()->effectiveRights().addMicTime) return line(1, ChatScreen::Private, mic_text::kAddTimeNoRight);
  const proto::RoomUser* user = listed(userId);
  if (!user) return line(1, ChatScreen::Private, mic_text::kAddTimeGone);
  // A mic time of 60000000 ms or more is not a free mic, so no time is added.
  if (user->micTimeMs >= kNotFreeMicTimeMs) return line(1, ChatScreen::Private, mic_text::kAddTimeNotFree);
  send(proto::build(proto::RoomAddMicTime{room_->prefix(), userId}));
}

void MicDesk::selectQueueRow(std::uint32_t userId, std::size_t row) {
  queueSelUser_ = userId;
  queueSelIndex_ = row;
}

void MicDesk::moveInQueue(proto::MoveDirection direction) {
  if (!room_ || !room_->users()) return;
  if (!room_->users()->effectiveRights().moveQueue) return line(1, ChatScreen::Private, mic_text::kQueueNoRight);
  // Uses the row and user saved by selectQueueRow; canMove checks the row against the local queue.
  if (!queue_.canMove(queueSelIndex_, direction)) return;
  send(proto::build(proto::RoomMoveQueue{room_->prefix(), queueSelUser_,
                                         static_cast<std::uint32_t>(queueSelIndex_), direction}));
}

void MicDesk::connectPrivateMic(std::uint32_t userId, base::TickMs now) {
  if (!room_ || !room_->users()) return;
  if (!room_->users()->effectiveRights().watchPrivateMic) {
    return line(2, ChatScreen::Private, mic_text::kWatchNoRight);
  }
  if (privatePanels_.contains(userId)) return line(2, ChatScreen::Private, mic_text::kWatchAlreadyOpen);
  const proto::RoomUser* user = listed(userId);
  if (!user) return;
  const proto::SelfInfo& self = room_->users()->self();
  // The high bit is masked off before the kind is compared.
  const std::uint8_t kind = user->micKind & 0x7F;
  // A confirm-first mic is refused to levels 15 and 16 without a room role.
  if (kind == kConfirmFirst && (self.level == 15 || self.level == 16) && self.roomRole == 0) {
    return line(2, ChatScreen::Private, mic_text::kWatchConfirmRegistered);
  }
  if (kind == kNone) return line(2, ChatScreen::Private, mic_text::kWatchNotOnMic);
  if (kind == kPublic) return line(2, ChatScreen::Private, mic_text::kWatchOnPublic);
  if (kind == kQueue) return line(2, ChatScreen::Private, mic_text::kWatchQueued);
  // Sent as a watched request tied to the user and now; the panel opens only when the grant record
  // arrives.
  room_->sendWatched(proto::build(proto::RoomConnectMic{room_->prefix(), userId, false}), userId, now);
  line(2, ChatScreen::Private, mic_text::kWatchAsked);
}

void MicDesk::closePrivatePanel(std::uint32_t userId) {
  // The own panel's close leaves the mic (request kind 0); another's sends a stop-watch. Either
  // way the panel closes locally without waiting for an answer.
  if (!room_ || !privatePanels_.contains(userId)) return;
  const proto::RoomPrefix p = room_->prefix();
  if (isOwn(userId)) {
    send(proto::build(proto::RoomMicRequest{{p.userId, p.roomId, p.sessionValue}, kNone, 0, 0}));
  } else {
    send(proto::build(proto::RoomStopWatch{{p.userId, p.roomId, p.sessionValue}, userId}));
  }
  closePrivate(userId);
}

// --- panels and publishing

void MicDesk::showOnPublicPanel(std::size_t index, std::uint32_t userId, const std::string& stream) {
  // A user shows on one panel only: a move from another panel clears that one first.
  for (std::size_t i = 0; i < publicPanels_.size(); ++i) {
    // E.g. a user on panel 2 moving to panel 0: panel 2 is cleared in room and view before panel 0
    // is assigned.
    if (i != index && publicPanels_[i] == userId) {
      publicPanels_[i] = 0;
      room_->setPublicPanelUser(i, 0);
      view_.clearPublicPanel(i);
    }
  }
  publicPanels_[index] = userId;
  room_->setPublicPanelUser(index, userId);
  view_.assignPublicPanel(index, userId, isOwn(userId), stream);
}

void MicDesk::clearPanelOf(std::uint32_t userId) {
  // Clears every panel showing the user, not only the first.
  for (std::size_t i = 0; i < publicPanels_.size(); ++i) {
    if (publicPanels_[i] != userId) continue;
    publicPanels_[i] = 0;
    room_->setPublicPanelUser(i, 0);
    view_.clearPublicPanel(i);
  }
}

void MicDesk::closePrivate(std::uint32_t userId) {
  // Nothing is told to room or view for a panel that was not open.
  if (privatePanels_.erase(userId) == 0) return;
  room_->setPrivatePanelOpen(userId, false);
  view_.closePrivatePanel(userId);
}

void MicDesk::queueChanged() { view_.queueChanged(queue_.rows()); }

void MicDesk::startPublishing(const std::string& publishPath) {
  // The play name updates on every call; while already publishing the publisher is not restarted.
  ownStream_ = playNameOf(publishPath);
  if (publishing_) return;
  publishing_ = true;
  // The publisher gets the full path, key included.
  if (publisher_) publisher_->start(room_->mediaServers(), publishPath);
}

void MicDesk::stopPublishing() {
  if (!publishing_) return;
  publishing_ = false;
  ownStream_.clear();
  if (publisher_) publisher_->stop();
}

void MicDesk::leaveOwnState(std::uint8_t kind) {
  const std::uint32_t own = room_->users()->ownId();
  // The room server hands out a new stream name with every mic and takes the old one back,
  // so whatever was published stops here; the new mic starts its own.
  stopPublishing();
  // Only the state belonging to the old kind is undone; the allowed viewers go with an own private
  // mic.
  if (kind == kPublic) clearPanelOf(own);
  if (isPrivateKind(kind)) {
    closePrivate(own);
    // Viewers were allowed for that mic; the next one starts with none.
    if (!allowedViewers_.empty()) {
      allowedViewers_.clear();
      view_.allowedViewersChanged();
    }
  }
  if (kind == kQueue && queue_.remove(own)) queueChanged();
}

void MicDesk::leaveUserState(std::uint32_t userId, std::uint8_t kind) {
  if (kind == kPublic) {
    clearPanelOf(userId);
    // Public mic time restarts at 0 for the next holder.
    if (proto::RoomUser* user = listed(userId)) user->micElapsedMs = 0;
  }
  if (isPrivateKind(kind)) closePrivate(userId);
  if (kind == kQueue && queue_.remove(userId)) queueChanged();
}

// --- records

void MicDesk::fitPanels() {
  // A zero or negative count gives no panels; resize keeps existing entries and fills new ones
  // with 0.
  const std::int16_t count = room_ ? room_->room().publicMics : 0;
  publicPanels_.resize(count > 0 ? static_cast<std::size_t>(count) : 0, 0);
}

void MicDesk::onRoomMicAck(const proto::RoomMicAck& m) {
  if (!room_ || !room_->users()) return;
  fitPanels();
  const std::uint32_t own = room_->users()->ownId();
  proto::RoomUser* self = listed(own);
  const std::uint8_t kind = m.micKind & 0x7F;
  // Result 0 goes on; 11, 21 and 31 fail; 12 queues the own user instead; -1 and -2 only report;
  // any other code is ignored.
  switch (m.result) {
    case 0: break;
    case 11:
    case 21:
    case 31: return line(2, ChatScreen::Private, mic_text::kMicFailed);
    case 12:
      // The old state is left before the queue row is added.
      leaveOwnState(ownKind_);
      ownKind_ = kQueue;
      if (self) self->micKind = kQueue;
      if (queue_.add(own)) queueChanged();
      view_.ownKindChanged(ownKind_);
      return line(2, ChatScreen::Private, mic_text::kQueuedInstead);
    case -2: return line(2, ChatScreen::Private, mic_text::kMicNoRight);
    case -1: return line(2, ChatScreen::Private, mic_text::kSameKind);
    default: return;
  }
  // An unknown kind or a public index beyond the panels drops the answer before any own state
  // changes.
  if (kind > kQueue) return;
  if (kind == kPublic && m.micIndex >= publicPanels_.size()) return;
  // The steps of the change go to the diagnostic log, so that a mic that hangs while
  // changing shows where it stopped.
  debug("切麦1");
  debug("切麦2");
  // Leaving first stops the old publishing, since startPublishing does nothing while publishing_
  // is set.
  leaveOwnState(ownKind_);
  debug("切麦3");
  ownKind_ = kind;
  if (self) {
    self->micKind = kind;
    if (kind == kPublic) {
      self->micTimeMs = m.micTimeMs;
      self->micElapsedMs = 0;
    }
  }
  if (kind == kQueue) {
    if (queue_.add(own)) queueChanged();
  } else if (kind != kNone) {
    debug("切麦4");
    startPublishing(m.stream);
    debug("切麦5");
    if (kind == kPublic) {
      showOnPublicPanel(m.micIndex, own, ownStream_);
    } else {
      privatePanels_.insert(own);
      room_->setPrivatePanelOpen(own, true);
      view_.openPrivatePanel(own, kind, true, {});
    }
  }
  view_.ownKindChanged(ownKind_);
  // A change made by the user himself or by the own user gives the done line; another operator's
  // is named in the line.
  if (m.operatorId == m.user || m.operatorId == own) {
    line(2, ChatScreen::Private,
         kind == kNone ? std::string(mic_text::kMicOffDone)
                       : format(mic_text::kMicOnDone, mic_text::micStateName(kind)));
  } else {
    const proto::RoomUser* op = listed(m.operatorId);
    line(2, ChatScreen::Private,
         mic_text::movedByOperator(op ? op->nick : std::string(), m.operatorId, kind != kNone));
  }
}

void MicDesk::onRoomMicChanged(const proto::RoomMicChanged& m) {
  // The own user's changes come through onRoomMicAck only.
  if (!room_ || isOwn(m.user)) return;
  proto::RoomUser* user = listed(m.user);
  if (!user) return;
  const std::uint8_t kind = m.micKind & 0x7F;
  if (kind == kNone) {
    line(2, ChatScreen::Public, mic_text::nameAndId(user->nick, m.user) + mic_text::kOtherMicOff);
  } else {
    // The view gets the old kind too, before micKind is overwritten.
    view_.otherMicChanged(*user, kind, user->micKind & 0x7F);
  }
  fitPanels();
  // The old kind's panels and queue row go first; the user is then looked up again before the new
  // kind is set.
  leaveUserState(m.user, user->micKind & 0x7F);
  user = listed(m.user);
  if (!user) return;
  user->micKind = kind;
  // A public kind with an index beyond the panels sets the kind but shows no panel.
  if (kind == kPublic && m.micIndex < publicPanels_.size()) {
    user->micTimeMs = m.micTimeMs;
    user->micElapsedMs = 0;
    showOnPublicPanel(m.micIndex, m.user, m.stream);
  } else if (kind == kQueue && queue_.add(m.user)) {
    queueChanged();
  }
}

void MicDesk::onRoomMicStates(const proto::RoomMicStates& m) {
  // Kind and time are overwritten as sent, without masking and without touching panels or queue.
  for (const proto::MicEntry& entry : m.mics) {
    if (proto::RoomUser* user = listed(entry.userId)) {
      user->micKind = entry.micKind;
      user->micTimeMs = entry.micTimeMs;
    }
  }
}

// The queue is replaced in the record's order; ids not listed are dropped.
void MicDesk::onRoomMicQueue(const proto::RoomMicQueue& m) {
  std::vector<std::uint32_t> rows;
  for (std::uint32_t id : m.queue) {
    if (proto::RoomUser* user = listed(id)) {
      user->micKind = kQueue;
      rows.push_back(id);
    }
  }
  queue_.assign(rows);
  queueChanged();
}

void MicDesk::onRoomMicQueueAlt(const proto::RoomMicQueueAlt& m) {
  onRoomMicQueue(proto::RoomMicQueue{m.userId, m.roomId, m.queue});
}

void MicDesk::onRoomPublicMicStream(const proto::RoomPublicMicStream& m) {
  fitPanels();
  proto::RoomUser* user = listed(m.mic.userId);
  if (!user || (m.mic.micKind & 0x7F) != kPublic || m.mic.micIndex < 0 ||
      static_cast<std::size_t>(m.mic.micIndex) >= publicPanels_.size()) {
    return;
  }
  user->micTimeMs = m.mic.micTimeMs;
  showOnPublicPanel(static_cast<std::size_t>(m.mic.micIndex), m.mic.userId, m.mic.stream);
}

void MicDesk::onRoomMicPanelSwitch(const proto::RoomMicPanelSwitch& m) {
  fitPanels();
  if (m.micIndex < 0 || static_cast<std::size_t>(m.micIndex) >= publicPanels_.size()) return;
  view_.setPublicPanelOpen(static_cast<std::size_t>(m.micIndex), m.open);
}

void MicDesk::onRoomPrivateMicDropped(const proto::RoomPrivateMicDropped& m) {
  if (!room_ || !room_->users()) return;
  proto::RoomUser* user = listed(m.user);
  const proto::RoomUser* op = listed(m.operatorId);
  if (!user || !op) return;
  const bool ownOperator = isOwn(m.operatorId);
  // A refused drop changes nothing; only the operator, when that is the own user, sees why, and
  // only if there is text.
  if (m.result != 0) {
    const std::string text = mic_text::privateDropRefused(m.result);
    if (ownOperator && !text.empty()) line(1, ChatScreen::Public, text);
    return;
  }
  const std::string userName = nameOf(m.user);
  const std::string opName = nameOf(m.operatorId);
  // The line depends on who is involved: the dropped user, the operator, or everyone else on the
  // public screen.
  if (isOwn(m.user)) {
    line(2, ChatScreen::Private, mic_text::privateDroppedToUser(opName));
  } else if (ownOperator) {
    line(2, ChatScreen::Private, mic_text::privateDroppedToOperator(userName));
  } else {
    line(2, ChatScreen::Public, mic_text::privateDroppedToOthers(userName, opName));
  }
  // The dropped user's panel closes and his kind becomes none; the own user also stops publishing.
  closePrivate(m.user);
  user->micKind = kNone;
  if (isOwn(m.user)) {
    stopPublishing();
    ownKind_ = kNone;
    view_.ownKindChanged(ownKind_);
  }
}

void MicDesk::onRoomMicTimeAdded(const proto::RoomMicTimeAdded& m) {
  // The own user appears as "你" rather than by name.
  const std::string a = isOwn(m.userA) ? std::string("你") : mic_text::nameAndId(m.nameA, m.userA);
  const std::string b = isOwn(m.userB) ? std::string("你") : mic_text::nameAndId(m.nameB, m.userB);
  line(0, ChatScreen::Public, mic_text::micTimeAdded(a, b));
}

void MicDesk::onRoomQueueMoved(const proto::RoomQueueMoved& m) {
  const proto::RoomUser* op = listed(m.operatorId);
  if (!op || !listed(m.user)) return;
  // The line is shown even when the local queue could not apply the move.
  if (queue_.move(m.user, m.direction)) queueChanged();
  if (isOwn(m.operatorId)) {
    line(2, ChatScreen::Private, mic_text::kQueueMoved);
  } else {
    line(2, ChatScreen::Public, "用户" + mic_text::nameAndId(op->nick, m.operatorId) + mic_text::kQueueMoved);
  }
}

void MicDesk::onRoomHoldMicAck(const proto::RoomHoldMicAck& m) {
  if (auto text = mic_text::holdAnswer(m.name, m.user, m.takenOff, m.result)) {
    line(2, ChatScreen::Private, *text);
  }
}

void MicDesk::onRoomAddMicTimeAck(const proto::RoomAddMicTimeAck& m) {
  switch (m.result) {
    // Results 1 and 3 go to screen 2, 2 to screen 1; others are silent.
    case 1: return line(2, ChatScreen::Private, "对方用户不存在！");
    case 2: return line(1, ChatScreen::Private, "权限不够，添加麦时失败！");
    case 3: return line(2, ChatScreen::Private, "被操作用户不在公麦上，操作失败！");
    default: return;
  }
}

void MicDesk::onRoomMoveQueueAck(const proto::RoomMoveQueueAck& m) {
  if (m.result == 1) line(1, ChatScreen::Private, mic_text::kQueueNoRight);
}

void MicDesk::onRoomVideoClosed(const proto::RoomVideoClosed& m) {
  if (isOwn(m.user)) return;
  line(2, ChatScreen::Public, "用户" + mic_text::nameAndId(m.name, m.user) + "关闭了视频");
}

void MicDesk::onRoomConnectMicFailed(const proto::RoomConnectMicFailed& m) {
  // Results other than 1 and 2 show nothing.
  if (m.result == 1) line(2, ChatScreen::Private, mic_text::kWatchOwnerGone);
  if (m.result == 2) line(2, ChatScreen::Private, mic_text::kWatchNotFriend);
}

void MicDesk::onRoomConnectMicGranted(const proto::RoomConnectMicGranted& m) {
  // Only a grant to the own user opens a panel; an already open one gets the refusal line.
  if (!room_ || !isOwn(m.asker)) return;
  if (privatePanels_.contains(m.owner)) return line(2, ChatScreen::Private, mic_text::kWatchAlreadyOpen);
  line(2, ChatScreen::Private, mic_text::kWatchDone);
  privatePanels_.insert(m.owner);
  room_->setPrivatePanelOpen(m.owner, true);
  view_.openPrivatePanel(m.owner, m.micKind & 0x7F, false, m.stream);
}

// A leaving user loses his panels, viewer entry, queue row, friendship and automatic watch.
void MicDesk::userGone(std::uint32_t userId) {
  if (!room_) return;
  clearPanelOf(userId);
  closePrivate(userId);
  removeViewer(userId);
  if (queue_.remove(userId)) queueChanged();
  // Friendship and the automatic watch are for this stay of his: one who comes back is a
  // stranger again, and a large gift may open his mic once more.
  if (friends_.erase(userId) > 0) view_.friendsChanged();
  autoOpened_.erase(userId);
}

}  // namespace session
