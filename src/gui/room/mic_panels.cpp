/*
 * Puts the mic desk's decisions onto the room window's AV panels and sends the panels' buttons and
 * menu items back to the desk. The desk calls in through the session::MicView overrides, which
 * fill, empty, open or close public and private panels, rebuild the queue tab and open the request
 * prompts and the private-mic manager. attach() must run before the desk's calls can reach the
 * room or the desk; until then those paths fall back to ids as nicknames or do nothing. The one
 * OwnMicPublisher is lent to whichever panel shows the own user. That panel's sound follows
 * micClosed_, and every other occupied panel's sound follows othersMuted_.
 */
#include "gui/room/mic_panels.h"

#include <QLabel>
#include <QMessageBox>
#include <QWidget>

#include "gui/room/av_layout.h"
#include "gui/room/av_panel.h"
#include "gui/room/mic_private_manager.h"
#include "gui/room/mic_prompts.h"
#include "gui/room/mic_publisher.h"
#include "proto/room_mic_records.h"
#include "session/mic/mic_desk.h"
#include "session/mic/mic_texts.h"
#include "session/room/room_session.h"

namespace gui::room {

// The publisher is held by reference, so it must outlive this object; the destructor relies on
// that.
MicPanels::MicPanels(Setup setup, OwnMicPublisher& publisher)
    : setup_(std::move(setup)), publisher_(publisher) {}

MicPanels::~MicPanels() {
  // The publisher may outlive the panels by a moment; it must not feed a panel in between.
  publisher_.showOn(nullptr);
}

void MicPanels::attach(session::RoomSession& room, session::MicDesk& desk) {
  room_ = &room;
  desk_ = &desk;
}

// Public panels are appended, so a panel's index is the order in which addPublicPanel was called,
// and publicPanel(index) looks it up by that order.
void MicPanels::addPublicPanel(AvPanel* panel, bool open) {
  publicPanels_.emplace_back(panel);
  panel->setMode(open ? kOpenMode : kClosedMode);
  wire(panel);
}

// Each earlier private panel shifts the next one by 20 pixels down and right. For example,
// alreadyOpen = 2 gives step 40 and a 222x201 rectangle at (140, 46).
QRect MicPanels::privatePanelBounds(std::size_t alreadyOpen) {
  const int step = 20 * static_cast<int>(alreadyOpen);
  return QRect(QPoint(100 + step, 6 + step), kPanelSize);
}

AvPanel* MicPanels::publicPanel(std::size_t index) const {
  // Out-of-range indexes give null, and so does a panel that Qt has already destroyed, because the
  // QPointer is then null.
  return index < publicPanels_.size() ? publicPanels_[index].data() : nullptr;
}

AvPanel* MicPanels::privatePanel(std::uint32_t userId) const {
  const auto it = privatePanels_.find(userId);
  return it == privatePanels_.end() ? nullptr : it->second.data();
}

// Looks in the room's listed users first, then the own record for the own id; an unlisted or
// unattached user falls back to the id as text, e.g. "1234".
QString MicPanels::nickOf(std::uint32_t userId) const {
  if (!room_ || !room_->users()) return QString::number(userId);
  session::RoomUsers& users = *room_->users();
  if (const proto::RoomUser* user = users.store().listedUser(userId)) return QString::fromStdString(user->nick);
  if (userId == users.ownId()) return QString::fromStdString(users.self().nick);
  return QString::number(userId);
}

bool MicPanels::isOwn(std::uint32_t userId) const {
  return room_ && room_->users() && userId == room_->users()->ownId();
}

QString MicPanels::rolePictureOf(std::uint32_t userId) const {
  // An empty file name, or no listed user, gives an empty string rather than a path to the program
  // folder itself.
  const proto::RoomUser* user = room_ && room_->users() ? room_->users()->store().listedUser(userId) : nullptr;
  const std::string file = user ? rolePictureFile(*user) : std::string();
  return file.empty() ? QString() : QString::fromStdString((setup_.programFolder / file).string());
}

void MicPanels::wire(AvPanel* panel) {
  // The picture source captures this, so a panel must not call it after MicPanels is gone.
  panel->setRolePictureSource([this](std::uint32_t userId) { return rolePictureOf(userId); });
  // The own panel's switches reach the publisher; the others only ever concern a remote user.
  connect(panel, &AvPanel::audioEnabled, this, [this, panel](bool on) {
    if (panel->isSelf()) publisher_.setAudioEnabled(on);
  });
  connect(panel, &AvPanel::videoEnabled, this, [this, panel](bool on) {
    if (panel->isSelf()) publisher_.setVideoEnabled(on);
  });
  connect(panel, &AvPanel::holdOff, this, [this](std::uint32_t userId) {
    if (desk_) desk_->holdMic(userId, true);
  });
  connect(panel, &AvPanel::addMicTime, this, [this](std::uint32_t userId) {
    if (desk_) desk_->addMicTime(userId);
  });
  connect(panel, &AvPanel::closeRequested, this, [this](std::uint32_t userId) {
    if (desk_) desk_->closePrivatePanel(userId);
  });
  // Nobody chats with himself: the own panel's item leaves the recipient as it is.
  connect(panel, &AvPanel::chatWith, this, [this](std::uint32_t userId) {
    if (!isOwn(userId)) Q_EMIT chatUserChosen(userId);
  });
  connect(panel, &AvPanel::showInfo, this, [this](std::uint32_t userId) { Q_EMIT userInfoRequested(userId); });
  // The gift buttons and the menu's "赠送礼物" go to the gift windows.
  connect(panel, &AvPanel::giftMenu, this, [this](std::uint32_t userId) { Q_EMIT giftUserChosen(userId); });
  connect(panel, &AvPanel::giveGiftClicked, this, [this](std::uint32_t userId) { Q_EMIT quickGiftRequested(userId); });
  // Forwards the panel's user id and global point unchanged to this object's own signal.
  connect(panel, &AvPanel::quickGiftClicked, this, &MicPanels::quickGiftChooserRequested);
  // Another user's video is recorded only once he agrees: the desk asks him, and his answer
  // comes back as startRecording on the panel that shows him.
  connect(panel, &AvPanel::recordingConsentWanted, this, [this](std::uint32_t userId) {
    if (desk_) desk_->requestRecording(userId);
  });
}

// A panel is cleared before it is reassigned, so a panel that showed the own user first hands the
// publisher's preview back.
void MicPanels::show(AvPanel* panel, std::uint32_t userId, bool own, const std::string& stream) {
  if (panel->occupied()) empty(panel);
  panel->assign(userId, nickOf(userId), own);
  if (own) {
    publisher_.showOn(panel);
    // The own sound goes out exactly while the strip's microphone is open.
    panel->setAudio(!micClosed_);
  } else {
    // A newly shown remote user starts muted if the strip's mute-others switch is on, so later
    // mics honour the switch as well.
    panel->setAudio(!othersMuted_);
    panel->openStream(stream);
  }
}

void MicPanels::empty(AvPanel* panel) {
  // Only a panel that currently shows the own user detaches the publisher; clearing another panel
  // leaves the own preview where it is.
  if (panel->occupied() && panel->isSelf()) publisher_.showOn(nullptr);
  panel->clear();
}

// --- the control strip

void MicPanels::setMicClosed(bool closed) {
  // The flag is stored first so that the own user shown later by show() picks up the same state.
  // It starts true, which means the own sound stays off until the strip opens it.
  micClosed_ = closed;
  // Skips null QPointers for panels Qt has already deleted, as well as empty panels.
  auto own = [](AvPanel* p) { return p && p->occupied() && p->isSelf(); };
  for (const auto& panel : publicPanels_) {
    if (own(panel)) panel->setAudio(!closed);
  }
  for (const auto& [id, panel] : privatePanels_) {
    if (own(panel)) panel->setAudio(!closed);
  }
}

void MicPanels::setOthersMuted(bool muted) {
  othersMuted_ = muted;
  // The mirror of setMicClosed: only occupied panels of remote users are touched.
  auto other = [](AvPanel* p) { return p && p->occupied() && !p->isSelf(); };
  for (const auto& panel : publicPanels_) {
    if (other(panel)) panel->setAudio(!muted);
  }
  for (const auto& [id, panel] : privatePanels_) {
    if (other(panel)) panel->setAudio(!muted);
  }
}

// --- session::MicView

void MicPanels::showLine(const session::SystemLine& line) {
  if (setup_.showLine) setup_.showLine(line);
}

void MicPanels::assignPublicPanel(std::size_t index, std::uint32_t userId, bool own, const std::string& stream) {
  if (AvPanel* panel = publicPanel(index)) show(panel, userId, own, stream);
  // The user lists redraw even when the index has no panel, because the desk's mic kinds changed
  // anyway.
  if (setup_.usersChanged) setup_.usersChanged();
}

void MicPanels::clearPublicPanel(std::size_t index) {
  if (AvPanel* panel = publicPanel(index)) empty(panel);
  if (setup_.usersChanged) setup_.usersChanged();
}

void MicPanels::setPublicPanelOpen(std::size_t index, bool open) {
  if (AvPanel* panel = publicPanel(index)) panel->setMode(open ? kOpenMode : kClosedMode);
}

void MicPanels::openPrivatePanel(std::uint32_t userId, std::uint8_t, bool own, const std::string& stream) {
  // Opening a panel twice for the same user is ignored, and without a parent area no panel is
  // made.
  if (privatePanel(userId) || !setup_.area) return;
  // The window's body owns the panel; closePrivatePanel hands it back.
  auto* panel = new AvPanel(setup_.area, setup_.programFolder);
  panel->setObjectName("AVRecvPri_" + QString::number(userId));
  panel->setMode(AvPanel::kPrivateMode);
  if (room_) panel->setRtmpServersSource([room = room_] { return room->mediaServers(); });
  // The offset is taken from the count before this panel is inserted, so the first private panel
  // opens at (100, 6).
  panel->setHomeBounds(privatePanelBounds(privatePanels_.size()));
  wire(panel);
  privatePanels_.emplace(userId, panel);
  show(panel, userId, own, stream);
  panel->show();
  panel->raise();
}

void MicPanels::closePrivatePanel(std::uint32_t userId) {
  const auto it = privatePanels_.find(userId);
  if (it == privatePanels_.end()) return;
  QPointer<AvPanel> panel = it->second;
  // The entry is erased before the panel is emptied, so a re-entrant close for the same user finds
  // nothing. A panel Qt already destroyed only loses its map entry.
  privatePanels_.erase(it);
  if (!panel) return;
  empty(panel);
  panel->hide();
  // Its own close button may be what led here: it goes once that click is over.
  panel->deleteLater();
}

void MicPanels::queueChanged(const std::vector<std::uint32_t>& rows) {
  if (!room_ || !room_->users()) return;
  session::RoomUsers& users = *room_->users();
  // The queue tab shows the desk's order, not the order the rows happened to be admitted in.
  session::UserViewModel& view = users.micOrderView();
  view.clearUsers();
  for (std::uint32_t id : rows) {
    if (const proto::RoomUser* user = users.store().listedUser(id)) view.addUserNode(*user);
  }
  if (setup_.usersChanged) setup_.usersChanged();
}

void MicPanels::ownKindChanged(std::uint8_t kind) {
  // Re-tests the own user so that the lists redraw its row with the new mic kind before
  // ownKindShown is emitted.
  if (room_ && room_->users()) room_->users()->retestUser(room_->users()->ownId());
  if (setup_.usersChanged) setup_.usersChanged();
  Q_EMIT ownKindShown(kind);
}

void MicPanels::otherMicChanged(const proto::RoomUser& user, std::uint8_t newKind, std::uint8_t oldKind) {
  if (setup_.micChangeLine) setup_.micChangeLine(user, newKind, oldKind);
}

// --- the own private mic and friends

void MicPanels::askToWatch(std::uint32_t requester, const std::string& question) {
  // A request arriving before attach() or without an area gets no prompt and therefore no answer.
  if (!desk_ || !setup_.area) return;
  auto* prompt = new MicWatchRequestDialog(setup_.area->window(), requester, nickOf(requester));
  prompt->textLabel()->setText(QString::fromStdString(question));
  connect(prompt, &MicWatchRequestDialog::answered, this,
          [this](std::uint32_t id, bool accepted) { desk_->answerWatchRequest(id, accepted); });
  prompt->show();
}

void MicPanels::offerPaidMic(std::uint32_t owner, std::int32_t giftId, std::int32_t giftCount) {
  if (!desk_ || !setup_.area) return;
  // Without a giftName hook the question is built with an empty gift name.
  const std::string gift = setup_.giftName ? setup_.giftName(giftId) : std::string();
  const auto answer = QMessageBox::question(setup_.area->window(), QString::fromUtf8(session::mic_text::kPaidMicCaption),
                                            QString::fromStdString(session::mic_text::paidMicQuestion(giftCount, gift)));
  // Only Yes buys; any other button or closing the box sends nothing to the desk.
  if (answer == QMessageBox::Yes) desk_->buyPaidMic(owner, giftId, giftCount);
}

void MicPanels::askFriend(std::uint32_t requester, const std::string& question) {
  if (!desk_ || !setup_.area) return;
  // A second request from the same requester while its prompt is still open is dropped; a prompt
  // that has already closed leaves a null QPointer, so a new one opens.
  if (const auto it = friendPrompts_.find(requester); it != friendPrompts_.end() && it->second) return;
  auto* prompt = new MicFriendRequestDialog(setup_.area->window(), requester, nickOf(requester));
  prompt->textLabel()->setText(QString::fromStdString(question));
  connect(prompt, &MicFriendRequestDialog::answered, this,
          [this](std::uint32_t id, const QString&, bool accepted) {
            // Erasing before answering keeps the map free of a prompt that is about to delete
            // itself.
            friendPrompts_.erase(id);
            desk_->answerFriend(id, accepted);
          });
  friendPrompts_[requester] = prompt;
  prompt->show();
}

void MicPanels::closeFriendPrompt(std::uint32_t requester) {
  const auto it = friendPrompts_.find(requester);
  if (it == friendPrompts_.end()) return;
  QPointer<MicFriendRequestDialog> prompt = it->second;
  friendPrompts_.erase(it);
  // The desk has answered already: the prompt closes without a second answer.
  if (prompt) {
    // Disconnecting first stops the answered lambda from erasing again or calling answerFriend a
    // second time during reject().
    prompt->disconnect(this);
    prompt->reject();
  }
}

void MicPanels::coinsChanged(std::int32_t coins) { Q_EMIT coinsShown(coins); }

bool MicPanels::startRecording(std::size_t index) {
  AvPanel* panel = publicPanel(index);
  // Returns false for a missing or empty panel; otherwise the panel's own result decides.
  return panel && panel->occupied() && panel->startRecording();
}

void MicPanels::openPrivateMicManager() {
  if (!desk_ || !room_ || !room_->users() || !setup_.area) return;
  // A manager already open is raised instead of being built again; the QPointer turns null once
  // the dialog deletes itself on close.
  if (manager_) {
    manager_->raise();
    return;
  }
  // The desk decides whether the own user may manage a private mic; on refusal no dialog opens.
  if (!desk_->openPrivateMicManager()) return;
  session::RoomUsers& users = *room_->users();
  std::vector<MicPrivateManagerDialog::Person> viewers;
  for (const session::AllowedViewer& v : desk_->allowedViewers()) {
    viewers.push_back({v.userId, QString::fromStdString(v.nick), false});
  }
  std::vector<MicPrivateManagerDialog::Person> candidates;
  for (const proto::RoomUser* user : users.userView().rows()) {
    // Each visible user is marked with its current friend state so the check boxes start right.
    candidates.push_back({user->userId, QString::fromStdString(user->nick), desk_->friends().contains(user->userId)});
  }
  manager_ = new MicPrivateManagerDialog(setup_.area->window(), desk_->ownKind(), users.ownId(), viewers, candidates);
  connect(manager_, &MicPrivateManagerDialog::forbidViewer, this,
          [this](std::uint32_t id) { desk_->forbidViewer(id); });
  connect(manager_, &MicPrivateManagerDialog::friendToggled, this, [this](std::uint32_t id, bool isFriend) {
    isFriend ? desk_->requestFriend(id) : desk_->removeFriend(id);
  });
  manager_->show();
}

void MicPanels::allowedViewersChanged() {
  if (!manager_ || !desk_) return;
  // This only removes rows whose id is no longer among the desk's allowed viewers; it adds none.
  for (std::uint32_t id : manager_->viewerIds()) {
    bool still = false;
    for (const session::AllowedViewer& v : desk_->allowedViewers()) still = still || v.userId == id;
    if (!still) manager_->removeViewer(id);
  }
}

void MicPanels::friendsChanged() {
  if (!manager_ || !room_ || !room_->users() || !desk_) return;
  for (const proto::RoomUser* user : room_->users()->userView().rows()) {
    // setFriend changes the boxes quietly, so this sync does not send friendToggled back to the
    // desk.
    manager_->setFriend(user->userId, desk_->friends().contains(user->userId));
  }
}

}  // namespace gui::room
