#pragma once
// RoomWindow (form TfrmChatMulti, object name "frmChatMulti", caption "房间"): one open room,
// a window of its own with its own taskbar entry. A thin shell over the headless
// session::Room it owns: the room's parts (session, chat controller, mic, administration and
// gift desks) are made and connected there; the window lends the views they draw on, drives
// the room's timers from a 30 ms timer and hands it received messages as soon as its channel
// signals them. It draws the title strip, the room's labels and balances, and sets up one
// child frame per topic (setupChatFrame(), setupUserListFrame(), setupAvPanels(),
// setupPictureButtons()), each handed only the slice of the room it draws. As the session's
// RoomView it forwards each call to the frame that draws it.
//
// The window makes the room (its parts draw on the window's views) and hands it to the hall
// session (takeRoom()), which ticks it and drops it when it ends; until then, and for a window
// made on its own, the window ticks the room itself.
//
// Ending: closing the window closes the room (it releases the own mic, leaves and reports
// the exit); a room that ends itself (put out, time-out) reports the exit and sends nothing.
// Either way the window only hides: the hall session sees the room ended on its next tick
// and has the window destroyed, never inside one of the window's own handlers.

#include <QPoint>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>

#include "gifts/gift_detail.h"
#include "gui/room/admin_windows.h"
#include "gui/room/room_context.h"
#include "gui/room/user_info_window.h"
#include "net/picture_cache.h"
#include "session/hall/hall_view.h"
#include "session/room/room.h"
#include "session/room/room_view.h"
#include "proto/room_id.h"
#include "session/gifts/gift_desk.h"
#include "gui/room/gifts/gift_requests.h"

class QLabel;
class QSocketNotifier;
class QTimer;
class QToolButton;

namespace gui::room {

class AvControlStrip;
class CastleLabel;
class GiftRequests;
class GiftWindows;
class ChatFrame;
class AvPanel;
class MicPanels;
class OwnMicPublisher;
class PictureButton;
class UserListFrame;

class RoomWindow : public QWidget,
                   public session::RoomView,
                   public session::GiftView,
                   private GiftRequests {
  Q_OBJECT
 public:
  static constexpr int kProcessTickMs = 30;
  static constexpr int kNickCutAt = 16;  // nicknames this long or longer are cut

  struct Callbacks {
    // `OnOpenRoom`: a link in this room names another room.
    std::function<void(proto::RoomId roomId, std::uint8_t param)> openRoom;
    // The games-centre button: the process's games window, with the hall's web-game callback.
    std::function<void()> openGameCentre;
  };

  // Creates the window and enters the room (`EnterRoom`): caption, labels, panels, the
  // endpoint, the 30 ms timer and the join request.
  RoomWindow(const RoomContext& context, const session::RoomEntry& entry, Callbacks callbacks);
  // A window still owning its room leaves it like a user's close; a room handed over is
  // its owner's to close.
  ~RoomWindow() override;
  // The room, for the owner that ticks it and drops it when it ended (the hall session);
  // from here on the window only draws it and hands it what arrives.
  std::unique_ptr<session::Room> takeRoom();

  proto::RoomId roomId() const { return roomId_; }
  // The public AV panels ("AVRecv" + index) and the microphone control strip.
  const std::vector<AvPanel*>& publicPanels() const { return publicPanels_; }
  AvControlStrip* controlStrip() const { return controlStrip_; }
  UserListFrame* userListFrame() const { return userList_; }
  ChatFrame* chatFrame() const { return chatFrame_; }
  // The title strip's room-settings button (shown with the room-settings right) and the
  // administration of the room.
  QToolButton* roomSettingsButton() const { return btnSetRoom_; }
  session::AdminDesk& adminDesk() { return room_->admin(); }
  AdminWindows& adminWindows() { return *adminWindows_; }
  // The headless room this window draws.
  session::Room& room() { return *room_; }
  session::RoomSession& roomSession() { return room_->session(); }
  session::RoomDriver& roomDriver() { return room_->driver(); }
  // The room's microphones: the desk that decides, the panels it draws on, the own stream.
  session::MicDesk& micDesk() { return room_->mics(); }
  MicPanels& micPanels() { return *micPanels_; }
  // The gift panel, the horn screen, the luxury strip, the lucky-gift bar and the dialogs.
  GiftWindows& giftWindows() { return *giftWindows_; }
  // Where the gift windows' requests go: the room's gift desk unless a test lends others.
  void setGiftRequests(GiftRequests* requests);
  OwnMicPublisher& micPublisher() { return *micPublisher_; }
  // A castle notice the hall forwards to every open room, with the castle rights when known.
  void forwardCastleNotice(const session::CastleNotice& notice,
                           const proto::HallKingQueenRights* rights);

  // session::RoomView: each call goes to the frame that draws it.
  void setCaption(const std::string& caption, const std::string& roomName) override;
  void setControlRights(std::uint8_t micKinds, bool roomSettings) override;
  void createPublicPanel(std::size_t index, bool open) override;
  void showMicTime(std::size_t index, std::int64_t remainingMs) override;
  void userLeft(const proto::RoomUser& user, bool announce) override;
  void usersChanged() override;
  void showSystemLine(const session::SystemLine& line) override;
  void showHtmlLine(const std::string& html) override;
  void clearChatScreens() override;
  void userEntered(const proto::RoomUser& user) override;
  void showBalances(std::int32_t coins, std::int32_t points) override;
  void roomInfoChanged(const proto::RoomInfo& room) override;
  void exitRoom(std::uint32_t roomId, const std::string& message) override;
  void castleNotice(const session::CastleNotice& notice) override;
  void showUserProfile(const proto::UserProfile& profile) override;

  // session::GiftView: the desk decides, the gift windows draw and ask.
  session::GiftSwitches switches() const override;
  void selectGiftReceiver(std::uint32_t userId, const std::string& nick) override;
  void playFlashEffect(const session::GiftShowFacts& gift) override;
  void startGiftPlayer(const session::GiftShowFacts& gift) override;
  void playSound(session::GiftSound sound, const std::string& path) override;
  void shakeWindow() override;
  void showLuxuryStrip(const session::LuxuryStrip& strip) override;
  void showLuckyBar(const session::LuckyBarLine& line) override;
  void showHorn(const session::HornLine& horn) override;
  void showHornNews(const chat::Line& line) override;
  void askFireworks(const session::FireworksQuestion& question) override;
  void askDedication(const session::DedicationRequest& request) override;
  void showBatchGift(const std::vector<session::BatchGiftUser>& users) override;
  void showExchange(std::int32_t points) override;
  void showSealDialog(std::uint32_t userId) override;
  void showGiftHistory(gifts::GiftDetail& history) override;
  void giftHistoryChanged(const gifts::GiftDetail& history) override;
  // The open profile dialogs, one per user.
  UserInfoWindows& profileWindows() { return profiles_; }

 protected:
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // GiftRequests: the gift windows' choices, sent by the room's gift desk.
  void sendGift(std::uint32_t receiver, std::int32_t count, std::int32_t giftId, bool anonymous) override;
  void sendBatch(const std::vector<std::uint32_t>& receivers, std::int32_t count, std::int32_t giftId,
                 bool anonymous) override;
  void addSeal(std::uint32_t userId, std::int32_t sealId) override;
  void exchange(std::int64_t amount, const std::string& password) override;
  void sendHorn(const proto::HornParams& params, const std::string& message) override;

  void buildTitleStrip();
  void buildBody();
  void setupAvPanels();
  void setupMicViews();
  void setupMics();
  void wireGifts();
  void setupGiftFrames();
  void wireControlStrip();
  void setupChatFrame(const proto::SelfInfo& self);
  void setupUserListFrame();
  void setupPictureButtons();
  void placeTitleButtons();
  void openRecharge();
  void openGameCentre();
  void collect();
  void askForceClear(std::uint32_t userId);
  // A user chosen in a list or on a panel becomes the chat's recipient.
  void chooseChatUser(std::uint32_t userId);
  void showUserInfo(std::uint32_t userId);
  // A web address as the rooms' picture prefix: the public screen's background is fetched
  // into the picture cache and shown from there.
  void setupPublicBackground();

  RoomContext ctx_;
  Callbacks callbacks_;
  proto::RoomId roomId_ = 0;
  QPoint dragFrom_;

  QWidget* imgTop_ = nullptr;
  QLabel* imgLogo_ = nullptr;
  QLabel* lblRoomName_ = nullptr;
  QToolButton* btnClose_ = nullptr;
  QToolButton* btnMax_ = nullptr;
  QToolButton* btnMin_ = nullptr;
  QToolButton* btnCollect_ = nullptr;
  QToolButton* btnSetRoom_ = nullptr;
  QLabel* lblMyName_ = nullptr;
  QLabel* lblMyId_ = nullptr;
  QLabel* lblBalance_ = nullptr;
  CastleLabel* lblCastle_ = nullptr;
  QLabel* imgAD_ = nullptr;
  QWidget* pnlAv_ = nullptr;
  QWidget* pnlControl_ = nullptr;
  AvControlStrip* controlStrip_ = nullptr;
  std::vector<AvPanel*> publicPanels_;
  QWidget* pnlLuxury_ = nullptr;
  QWidget* pnlGift_ = nullptr;
  QWidget* pnlLaba_ = nullptr;
  GiftWindows* giftWindows_ = nullptr;
  QWidget* pnlChat_ = nullptr;
  ChatFrame* chatFrame_ = nullptr;
  QWidget* pnlUsers_ = nullptr;
  UserListFrame* userList_ = nullptr;
  QWidget* pnlButtons_ = nullptr;
  PictureButton* btnGameCentre_ = nullptr;
  PictureButton* btnRecharge_ = nullptr;
  QTimer* timer_ = nullptr;
  QMetaObject::Connection tickConnection_;
  // Readable when the room's channel has messages: they are handled at once.
  QSocketNotifier* arrivals_ = nullptr;
  UserInfoWindows profiles_{*this};

  // Destroyed in reverse: the frames (all inside body_) go before the room they draw, and
  // the room before the views it draws on.
  std::unique_ptr<OwnMicPublisher> micPublisher_;
  std::unique_ptr<MicPanels> micPanels_;
  std::unique_ptr<AdminWindows> adminWindows_;
  // The room while the window owns it (until takeRoom()); room_ is the room drawn either way.
  std::unique_ptr<session::Room> ownRoom_;
  session::Room* room_ = nullptr;
  std::unique_ptr<QWidget> body_;
  // First to go: its worker must not report to a window being taken apart.
  std::unique_ptr<net::PictureCache> backgrounds_;
};

}  // namespace gui::room
