/*
 * Runs one room's state machine (Created, Entered, Joined, Ended) around timers and the room
 * server's records. enterRoom() takes the records, sets up the panels and sends the join. After
 * that, tick() drives deadlines, gift pacing, keep-alive and loss, the mic countdown and the own
 * seal, while dispatch() passes the server's messages to the handlers. Everything leaves through
 * send(), which drops records once the room has ended. close() and the forced exits both go
 * through exitRoom().
 */
#include "session/room/room_session.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "proto/commands.h"
#include "proto/message.h"
#include "session/hall/hall_shared.h"

namespace session {

std::uint16_t roomServerPort(std::uint16_t line, std::uint16_t current) {
  switch (line) {
    case 1: return 20011;
    case 2: return 20022;
    case 3: return 20033;
    default: return current;
  }
}

RoomSession::RoomSession(const base::Clock& clock, Send send, RoomView& view, RoomHooks hooks,
                         RoomSessionOptions options)
    : RoomHookForwarders(hooks),
      clock_(clock),
      send_(std::move(send)),
      view_(view),
      options_(std::move(options)),
      watcher_([this](const std::string& text) {
        // Each line the watcher reports is shown as a kind-2 line on the private screen.
        view_.showSystemLine(SystemLine{2, ChatScreen::Private, text});
      }) {
  // Every timer starts at creation, so an early tick sees no long gap; enterRoom() starts them
  // again.
  const base::TickMs now = clock_.now();
  now_ = now;
  lastHeard_ = now;
  lastGiftShow_ = now;
  lastCountdown_ = now;
}

// Destruction releases everything but sends nothing: a room that ended by a forced exit
// never passed through close(), and must not announce a leave the server already made.
RoomSession::~RoomSession() = default;

proto::RoomPrefix RoomSession::prefix() const {
  proto::RoomPrefix p;
  // Before entry users_ is null, so the prefix keeps a default user id and session value.
  if (users_) {
    p.userId = users_->self().userId;
    p.sessionValue = users_->self().sessionValue;
  }
  p.roomId = room_.roomId;
  p.reportedIP = reportedIp_;
  p.reportedPort = reportedPort_;
  return p;
}

void RoomSession::send(proto::ByteView record) {
  if (ended()) return;
  send_(serverIp_, serverPort_, record);
}

// Needs users_; enterRoom() creates it first, and castleNotice() checks for it.
void RoomSession::giveControlRights() {
  const proto::Rights rights = users_->effectiveRights();
  view_.setControlRights(rights.micKinds, rights.roomSettings);
}

void RoomSession::enterRoom(const proto::SelfInfo& self, const proto::RoomInfo& room,
                            base::TickMs now) {
  // Only the first entry counts; any later call does nothing.
  if (state_ != RoomState::Created) return;
  now_ = now;
  room_ = room;
  users_ = std::make_unique<RoomUsers>(self);
  if (hall_) {
    // The room is made with the castle as the hall knows it; later changes come as notices.
    const KingQueen& castle = hall_->kingQueen;
    // A last notice of kind 1 clears the holders (see castleNotice), so there is nobody to set.
    if (castle.known && castle.last.kind != 1) {
      users_->setCastle(static_cast<std::uint32_t>(castle.last.kingId),
                        static_cast<std::uint32_t>(castle.last.queenId));
    }
    if (hall_->castleRightsKnown) users_->setCastleRights(&hall_->castleRights);
  }
  giveControlRights();
  // For example, "(1234)nick", followed by the room name.
  view_.setCaption("(" + std::to_string(room_.roomId) + ")" + self.nick, room_.name);
  serverIp_ = room_.serverIP;
  serverPort_ = roomServerPort(room_.line, room_.serverPort);

  // A negative mic count gives no panels.
  const std::size_t panels = room_.publicMics > 0 ? static_cast<std::size_t>(room_.publicMics) : 0;
  publicPanelUsers_.assign(panels, 0);
  for (std::size_t i = 0; i < panels; ++i) {
    // Panel i is open when bit 2i of micBits is set; for example, panel 3 reads bit 6. Panels from
    // 16 on are always closed, and the guard also keeps the shift below 32.
    const bool open = 2 * i < 32 && ((static_cast<std::uint32_t>(room_.micBits) >> (2 * i)) & 1u);
    view_.createPublicPanel(i, open);
  }

  lastHeard_ = now;
  lastGiftShow_ = now;
  lastCountdown_ = now;
  keepAliveCount_ = 0;
  // From here on, tick() and dispatch() accept the room, so the join's answer is handled.
  state_ = RoomState::Entered;
  send(proto::build(proto::RoomJoin{self.userId, room_.roomId, self.sessionValue,
                                            options_.clientId, options_.adapterAddress}));
}

void RoomSession::enterRoom(const RoomEntry& entry, base::TickMs now) {
  // The hall data is stored before the delegate reads hall_; the repeated check keeps a second
  // call from overwriting it.
  if (state_ != RoomState::Created) return;
  wordFilter_ = entry.wordFilter;
  roles_ = entry.roles;
  hall_ = entry.hall;
  enterRoom(entry.self, entry.room, now);
}

void RoomSession::tick(base::TickMs now) {
  if (state_ != RoomState::Entered && state_ != RoomState::Joined) return;
  now_ = now;
  watcher_.tick(now);
  // A negative interval counts as 0, so a batch is shown on each tick.
  const auto interval = static_cast<base::TickMs>(std::max(room_.giftShowIntervalMs, 0));
  if (base::elapsedMs(now, lastGiftShow_) >= interval) showNextGiftBatch(now);
  keepAliveStep(now);
  // The loss check may have ended the room; nothing after this runs then.
  if (ended()) return;
  micCountdown(now);
  // Without localNow the seal clock reads 0.0.
  if (auto clearSeal = users_->tick(now, options_.localNow ? options_.localNow() : 0.0)) {
    if (hooks_.gifts) hooks_.gifts->ownSealRanOut(*clearSeal);
  }
}

bool RoomSession::fromRoomServer(std::uint32_t ip, std::uint16_t port) const {
  return ip == serverIp_ && port == serverPort_;
}

void RoomSession::dispatch(base::TickMs now, std::uint32_t ip, std::uint16_t port,
                           proto::ByteView message) {
  if (state_ != RoomState::Entered && state_ != RoomState::Joined) return;
  if (!fromRoomServer(ip, port)) {
    ++strangers_;
    return;
  }
  now_ = now;
  dispatchRecord(message);
}

void RoomSession::keepAliveStep(base::TickMs now) {
  // The keep-alive leaves on the 1001st tick, about 30 s at 30 ms. Loss is checked only then, so a
  // silent server is noticed up to one such period after 300 s.
  if (++keepAliveCount_ <= kKeepAliveTicks) return;
  keepAliveCount_ = 0;
  send(proto::build(proto::RoomKeepAlive{prefix()}));
  if (base::elapsedMs(now, lastHeard_) > kLossTimeoutMs) exitRoom(kTimeoutText);
}

void RoomSession::queueGiftLine(proto::Bytes notice, std::uint32_t count) {
  // A line with a zero count is never queued.
  if (ended() || count == 0) return;
  giftLines_.push_back(GiftLineEntry{std::move(notice), count, 0});
}

// Example with perShow 3 and entries A(5), B(2): A shows 3 and the cursor moves to B; B shows 2
// and is erased, so the cursor wraps to 0; A then shows its last 2, with shown at 5.
void RoomSession::showNextGiftBatch(base::TickMs now) {
  if (giftLines_.empty()) return;
  if (giftCursor_ >= giftLines_.size()) giftCursor_ = 0;
  lastGiftShow_ = now;
  GiftLineEntry& entry = giftLines_[giftCursor_];
  // A per-show count below 1 counts as 1.
  const auto perShow = static_cast<std::uint32_t>(std::max(room_.giftsPerShow, 1));
  const std::uint32_t batch = std::min(entry.remaining, perShow);
  entry.shown += batch;
  view_.showGiftLine(GiftLineBatch{entry.notice, batch, entry.shown});
  entry.remaining -= batch;
  if (entry.remaining == 0) {
    // The cursor stays: the next entry moves under it.
    giftLines_.erase(giftLines_.begin() + static_cast<std::ptrdiff_t>(giftCursor_));
  } else {
    ++giftCursor_;
  }
}

void RoomSession::setPublicPanelUser(std::size_t index, std::uint32_t userId) {
  // An index outside the panels is ignored.
  if (index < publicPanelUsers_.size()) publicPanelUsers_[index] = userId;
}

void RoomSession::setPrivatePanelOpen(std::uint32_t userId, bool open) {
  if (open) {
    privatePanels_.insert(userId);
  } else {
    privatePanels_.erase(userId);
  }
}

void RoomSession::micCountdown(base::TickMs now) {
  // Runs at most every 200 ms and adds the time that really passed; the remaining time is signed,
  // so it can show below zero.
  const base::TickMs elapsed = base::elapsedMs(now, lastCountdown_);
  if (elapsed < kCountdownMs) return;
  for (std::size_t i = 0; i < publicPanelUsers_.size(); ++i) {
    if (publicPanelUsers_[i] == 0) continue;
    proto::RoomUser* user = users_->store().findUser(publicPanelUsers_[i]);
    // Mic time -1 is an unlimited mic, 0 one without a count.
    if (!user || user->micTimeMs == 0 || user->micTimeMs == 0xFFFFFFFFu) continue;
    user->micElapsedMs += static_cast<std::int32_t>(elapsed);
    view_.showMicTime(i, static_cast<std::int64_t>(user->micTimeMs) - user->micElapsedMs);
  }
  lastCountdown_ = now;
}

void RoomSession::sendWatched(proto::ByteView record, std::uint32_t key, base::TickMs now) {
  if (ended()) return;
  const std::optional<std::uint32_t> command = proto::messageCommand(record);
  // A record whose command can't be read is neither watched nor sent.
  if (!command) return;
  watcher_.registerRequest(*command, key, now);
  send(record);
}

void RoomSession::collect() {
  if (ended() || !users_) return;
  // 16 is kGuestLevel: a guest gets a kind-1 private line instead of the request.
  if (users_->self().level == 16) {
    view_.showSystemLine(SystemLine{1, ChatScreen::Private, "游客不能收藏房间！"});
    return;
  }
  send(proto::build(proto::RoomCollect{prefix()}));
}

void RoomSession::castleNotice(const CastleNotice& notice,
                               const proto::HallKingQueenRights* castleRights) {
  if (ended() || !users_) return;
  // The rights are taken and pushed to the control bar even for a kind the switch then rejects,
  // and that kind never reaches the view.
  if (castleRights) users_->setCastleRights(castleRights);
  giveControlRights();
  switch (notice.kind) {
    case 0:
      break;
    case 1:
      users_->setCastle(0, 0);
      view_.usersChanged();
      break;
    case 2:
      users_->setCastle(static_cast<std::uint32_t>(notice.castle.kingId),
                        static_cast<std::uint32_t>(notice.castle.queenId));
      view_.usersChanged();
      break;
    case 3:
      break;
    default:
      return;  // not a castle notice the room knows
  }
  view_.castleNotice(notice);
}

void RoomSession::exitRoom(const std::string& message) {
  // Runs once. Clearing the watcher keeps deadlines from reporting lines after the exit.
  if (ended()) return;
  state_ = RoomState::Ended;
  exitMessage_ = message;
  watcher_.clear();
  view_.exitRoom(room_.roomId, message);
}

void RoomSession::close() {
  // After a forced exit (Ended), nothing is sent.
  if (state_ != RoomState::Entered && state_ != RoomState::Joined) return;
  const std::uint32_t own = users_->ownId();
  const proto::RoomPrefix p = prefix();
  const proto::Bytes release =
      proto::build(proto::RoomMicRequest{{p.userId, p.roomId, p.sessionValue}, 0, 0, 0});
  // The server frees the own mics before it sees the leave.
  for (std::uint32_t userId : privatePanels_) {
    // Each panel showing the own user gets its own kind-0 release.
    if (userId == own) send(release);
  }
  privatePanels_.clear();
  for (std::uint32_t& userId : publicPanelUsers_) {
    // An empty panel (0) never matches, even while the own id is still 0.
    if (userId != 0 && userId == own) send(release);
    userId = 0;
  }
  publicPanelUsers_.clear();
  send(proto::build(proto::RoomLeave{prefix()}));
  giftLines_.clear();
  // Comes last: once the room has ended, send() drops everything, so the releases and the leave
  // must go out before it.
  exitRoom("");
}

}  // namespace session
