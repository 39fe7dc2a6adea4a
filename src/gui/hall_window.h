#pragma once
// HallWindow (form TfrmRoomHall, object name "frmRoomHall"): the main window from login to
// exit. It draws the hall page and the status panel and forwards clicks; the hall's session,
// channel and page rules live in the HallDriver it owns, whose session owns the open rooms;
// their windows are in RoomWindows.

#include <QMainWindow>
#include <QPointer>
#include <cstdint>
#include <functional>
#include <memory>

#include "gui/room/room_context.h"
#include "session/hall/hall_driver.h"
#include "session/hall/hall_view.h"
#include "proto/room_id.h"

class QLabel;
class QMenu;
class QProcess;
class QSocketNotifier;
class QTimer;
class QWebEngineView;

namespace net {
class PacketCipher;
}  // namespace net
namespace chat {
class Catalogues;
}  // namespace chat

namespace gui {

class HallPage;
class ProfileWindow;
class RoomWindows;
class SkinManager;

// What the program gives the hall: its settings, the shared data and the restart.
struct HallContext {
  QString appPath;  // with trailing '/'
  QString siteName;
  QString logoutAdvUrl;
  std::int32_t userId = 0;
  std::string passwordDigest;
  session::LoginSettings login;
  session::HallShared* shared = nullptr;
  session::LoginStore* store = nullptr;
  const net::PacketCipher* cipher = nullptr;
  SkinManager* skins = nullptr;
  chat::Catalogues* catalogues = nullptr;  // the process's, loaded once after the first login
  room::RoomContext room;                  // what every room window borrows
  std::function<void()> restartProgram;
  QString aboutText;  // what the about box says
};

class HallWindow : public QMainWindow, public session::HallView {
  Q_OBJECT
 public:
  explicit HallWindow(HallContext context);
  ~HallWindow() override;

  // HallView
  void showStatus(const std::string& text) override;
  void hideStatus() override;
  void showMessage(const std::string& title, const std::string& text, bool restartAfter) override;
  void askYesNo(const std::string& title, const std::string& text,
                std::function<void(bool)> answer) override;
  void askRoomPassword(std::function<void(bool, const std::string&)> answer) override;
  void setTitles(const std::string& caption, const std::string& appTitle) override;
  void showHallPage(const std::string& url) override;
  void loadCatalogues() override;
  std::unique_ptr<session::Room> openRoomWindow(const session::RoomEntry& entry) override;
  void raiseRoomWindow(proto::RoomId roomId) override;
  void closeRoomWindow(proto::RoomId roomId, const std::string& message) override;
  void kingQueenChanged(std::uint8_t kind, std::int32_t value, double serverTime) override;
  void profileSaved(std::int32_t result) override;
  void startGameCentre() override;
  void restartProgram() override;
  void closeHall() override;

  // For the program's tests and its screenshot.
  session::HallDriver& hallDriver() { return *driver_; }
  session::HallSession& hallSession() { return driver_->session(); }
  QWebEngineView* webView() const { return wbHall_; }
  QString statusText() const;
  bool statusVisible() const;
  QWidget* roomWindow(proto::RoomId roomId) const;
  QMenu* skinMenu() const { return pmnSkin_; }
  // The caption's menu: personal details and the about box.
  QMenu* hallMenu() const { return pmnHall_; }
  void openProfile();
  void showAbout();
  // The logout dialog is created here; tests reach it while it is open.
  static constexpr const char* kLogoutDialogName = "frmLogout";

 protected:
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void buildCaption();
  void fillSkinMenu();
  void pageLoaded(bool ok);
  void placeStatus();

  HallContext ctx_;
  std::unique_ptr<session::HallDriver> driver_;
  std::unique_ptr<RoomWindows> rooms_;
  QWidget* pnlCaption_ = nullptr;
  QLabel* lblCaption_ = nullptr;
  QWebEngineView* wbHall_ = nullptr;
  HallPage* page_ = nullptr;
  QLabel* pnlLogin_ = nullptr;
  QMenu* pmnSkin_ = nullptr;
  QMenu* pmnHall_ = nullptr;
  QPointer<ProfileWindow> profile_;
  QTimer* dispatchTimer_ = nullptr;
  QTimer* roomsTimer_ = nullptr;
  // Readable when the hall's channel has messages: they are handled at once.
  QSocketNotifier* arrivals_ = nullptr;
  QProcess* gameCentre_ = nullptr;
  bool closeDecided_ = false;
  QPoint dragFrom_;
};

}  // namespace gui
