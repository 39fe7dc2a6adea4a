#pragma once
// The room window's microphones as the mic desk draws them: who each public panel shows and
// plays, the own panel fed by the publisher, the private panels opened for watched mics,
// the queue tab's rows, and the mic lines on the chat screens. The desk decides; this class
// only puts its decisions on the panels and forwards the panels' buttons back to it.
//
// How the room window sets it up (before the room, whose mic hook the desk is):
//   micPublisher_ = std::make_unique<OwnMicPublisher>(folder, bitrate, media::deviceCapture());
//   micPanels_ = std::make_unique<MicPanels>(setup, *micPublisher_);
//   micDesk_ = std::make_unique<session::MicDesk>(*micPanels_, micPublisher_.get());
//   ... the driver with hooks.mics = micDesk_.get() ...
//   micDesk_->attach(session); micPanels_->attach(session, *micDesk_);
//   createPublicPanel(): micPanels_->addPublicPanel(panel, open);

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "gui/room/mic_private_manager.h"
#include "gui/room/mic_prompts.h"
#include "session/mic/mic_view.h"

class QWidget;

namespace session {
class MicDesk;
class RoomSession;
}  // namespace session

namespace gui::room {

class AvPanel;
class OwnMicPublisher;

class MicPanels final : public QObject, public session::MicView {
  Q_OBJECT
 public:
  // Public panels show a closed mic in mode 1, an open one in mode 0.
  static constexpr int kOpenMode = 0;
  static constexpr int kClosedMode = 1;
  static constexpr QSize kPanelSize{222, 201};

  struct Setup {
    QWidget* area = nullptr;  // the private panels' parent: the room window's body
    std::filesystem::path programFolder;
    std::function<void(const session::SystemLine&)> showLine;
    // The chat frame's line for another user's mic change.
    std::function<void(const proto::RoomUser& user, std::uint8_t newKind, std::uint8_t oldKind)> micChangeLine;
    // The user lists redraw (mic kinds changed).
    std::function<void()> usersChanged;
    // A gift's name for the paid mic's question.
    std::function<std::string(std::int32_t giftId)> giftName;
  };

  MicPanels(Setup setup, OwnMicPublisher& publisher);
  ~MicPanels() override;

  void attach(session::RoomSession& room, session::MicDesk& desk);
  // A public panel the room created, in index order; `open` from the room record.
  void addPublicPanel(AvPanel* panel, bool open);

  // The control strip's switches: the own panel's sound, and everybody else's.
  void setMicClosed(bool closed);
  void setOthersMuted(bool muted);
  bool micClosed() const { return micClosed_; }
  bool othersMuted() const { return othersMuted_; }

  // The strip's private-mic button: the manager, when the own user holds a private mic.
  void openPrivateMicManager();
  MicPrivateManagerDialog* privateMicManager() const { return manager_; }

  AvPanel* publicPanel(std::size_t index) const;
  AvPanel* privatePanel(std::uint32_t userId) const;
  std::size_t privatePanelCount() const { return privatePanels_.size(); }
  // Where the n-th private panel opens (n counted before it opens).
  static QRect privatePanelBounds(std::size_t alreadyOpen);

  // session::MicView
  void showLine(const session::SystemLine& line) override;
  void assignPublicPanel(std::size_t index, std::uint32_t userId, bool own, const std::string& stream) override;
  void clearPublicPanel(std::size_t index) override;
  void setPublicPanelOpen(std::size_t index, bool open) override;
  void openPrivatePanel(std::uint32_t userId, std::uint8_t kind, bool own, const std::string& stream) override;
  void closePrivatePanel(std::uint32_t userId) override;
  void queueChanged(const std::vector<std::uint32_t>& rows) override;
  void ownKindChanged(std::uint8_t kind) override;
  void otherMicChanged(const proto::RoomUser& user, std::uint8_t newKind, std::uint8_t oldKind) override;
  void askToWatch(std::uint32_t requester, const std::string& question) override;
  void allowedViewersChanged() override;
  void friendsChanged() override;
  void offerPaidMic(std::uint32_t owner, std::int32_t giftId, std::int32_t giftCount) override;
  void askFriend(std::uint32_t requester, const std::string& question) override;
  void closeFriendPrompt(std::uint32_t requester) override;
  void coinsChanged(std::int32_t coins) override;
  bool startRecording(std::size_t index) override;

 Q_SIGNALS:
  // The own mic kind changed (0: off every mic).
  void ownKindShown(int kind);
  // A panel's menu chose somebody else as the chat's recipient.
  void chatUserChosen(std::uint32_t userId);
  // A panel's menu asked for the user's profile.
  void userInfoRequested(std::uint32_t userId);
  // The room server told the own coins (a paid mic's price was charged or refused).
  void coinsShown(std::int32_t coins);
  // A panel's "赠送礼物": the gift panel's receiver.
  void giftUserChosen(std::uint32_t userId);
  // A panel's gift button: the quick gift to its user.
  void quickGiftRequested(std::uint32_t userId);
  // A panel's quick-gift button: the quick-gift window at `at` (global).
  void quickGiftChooserRequested(std::uint32_t userId, QPoint at);

 private:
  // The panel's buttons and menu items that act on its user through the desk.
  void wire(AvPanel* panel);
  // Shows `userId` on `panel`: the own user with the publisher's preview, another playing
  // `stream`.
  void show(AvPanel* panel, std::uint32_t userId, bool own, const std::string& stream);
  void empty(AvPanel* panel);
  QString nickOf(std::uint32_t userId) const;
  // The user's role picture file (the panel loads it when it exists).
  QString rolePictureOf(std::uint32_t userId) const;
  bool isOwn(std::uint32_t userId) const;

  Setup setup_;
  OwnMicPublisher& publisher_;
  session::RoomSession* room_ = nullptr;
  session::MicDesk* desk_ = nullptr;
  std::vector<QPointer<AvPanel>> publicPanels_;
  std::map<std::uint32_t, QPointer<AvPanel>> privatePanels_;
  std::map<std::uint32_t, QPointer<MicFriendRequestDialog>> friendPrompts_;
  QPointer<MicPrivateManagerDialog> manager_;
  bool micClosed_ = true;
  bool othersMuted_ = false;
};

}  // namespace gui::room
