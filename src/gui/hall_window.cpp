/*
 * Runs the hall's frameless main window: a caption bar of its own, the hall web page, a floating
 * status label and the menu and skin pop-ups. The constructor builds the RoomWindows set and a
 * HallDriver that takes this window as its view, so the driver's status, message, question, room
 * and games-centre requests come back through the methods below. A 100 ms timer ticks the driver,
 * a 30 ms timer ticks the open rooms, and arrivals are handled when the driver's wake descriptor
 * turns readable. Closing asks the logout dialog unless a close was already decided.
 */
#include "gui/hall_window.h"

#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QProcess>
#include <QSocketNotifier>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <QWebEngineView>

#include "chat/catalogues.h"
#include "gui/about_dialog.h"
#include "gui/hall_page.h"
#include "gui/profile_window.h"
#include "gui/logout_dialog.h"
#include "gui/plain_label.h"
#include "gui/room_password_dialog.h"
#include "gui/room/room_window.h"
#include "gui/room_windows.h"
#include "gui/skin_manager.h"
#include "gui/tick.h"
#include "gui/timed_message.h"
#include "session/hall/profile_edit.h"

namespace gui {
namespace {
// placeStatus also uses this height to put the status label just below the caption bar.
constexpr int kCaptionHeight = 25;
constexpr int kDispatchMs = 100;
constexpr int kRoomTickMs = 30;

QString q(const std::string& s) { return QString::fromStdString(s); }
}  // namespace

// Order matters: the page's navigation callback checks driver_, which exists only near the end, so
// navigations before then are refused; the rooms are built before the driver, which reaches them
// through this window.
HallWindow::HallWindow(HallContext context) : ctx_(std::move(context)) {
  setObjectName("frmRoomHall");
  setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowMinMaxButtonsHint);
  resize(1024, 738);

  auto* central = new QWidget(this);
  auto* column = new QVBoxLayout(central);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  buildCaption();
  column->addWidget(pnlCaption_);
  wbHall_ = new QWebEngineView(central);
  wbHall_->setObjectName("wbHall");
  page_ = new HallPage(wbHall_, [this](const session::PageNavigation& nav) {
    return driver_ && driver_->onNavigation(nav);
  });
  wbHall_->setPage(page_);
  connect(wbHall_, &QWebEngineView::loadFinished, this, &HallWindow::pageLoaded);
  column->addWidget(wbHall_, 1);
  setCentralWidget(central);

  // The status label is a direct child of the window, outside the layout; placeStatus floats it
  // over the page.
  pnlLogin_ = plainLabel("准备初始化大厅", this);
  pnlLogin_->setObjectName("PnlLogin");
  pnlLogin_->setAlignment(Qt::AlignCenter);
  pnlLogin_->hide();

  pmnSkin_ = new QMenu(this);
  pmnSkin_->setObjectName("pmnSkin");
  fillSkinMenu();
  pmnHall_ = new QMenu(this);
  pmnHall_->setObjectName("pmnHall");
  auto* profileAction = pmnHall_->addAction("个人资料");
  profileAction->setObjectName("actProfile");
  connect(profileAction, &QAction::triggered, this, &HallWindow::openProfile);
  // Only a logged-in user has details to edit.
  connect(pmnHall_, &QMenu::aboutToShow, this, [this, profileAction] {
    profileAction->setEnabled(ctx_.shared &&
                              session::profilePageUrl(ctx_.shared->hallUrl, ctx_.shared->own).has_value());
  });
  auto* aboutAction = pmnHall_->addAction("关于");
  aboutAction->setObjectName("actAbout");
  connect(aboutAction, &QAction::triggered, this, &HallWindow::showAbout);

  setWindowTitle(ctx_.siteName);
  lblCaption_->setText(ctx_.siteName);
  QApplication::setApplicationDisplayName(QString());
  QApplication::setApplicationName(ctx_.siteName);

  // A click or a key press in the page's view: the user's gesture that room links and the
  // games centre need. Every widget's events pass here; only the view's count.
  qApp->installEventFilter(this);

  RoomWindows::Callbacks roomCalls;
  roomCalls.openRoom = [this](proto::RoomId roomId, std::uint8_t param, proto::RoomId fromRoomId) {
    if (driver_) driver_->session().onOpenRoom(roomId, param, fromRoomId);
  };
  roomCalls.webGame = [this](const std::string& game, std::int32_t valueA, std::int32_t valueB) {
    if (driver_) driver_->session().sendWebGame(game, valueA, valueB);
  };
  // Each room window gets the hall's application path, cipher, shared state and catalogues on top
  // of the room settings from the context.
  room::RoomContext roomContext = ctx_.room;
  roomContext.appPath = ctx_.appPath;
  roomContext.cipher = ctx_.cipher;
  roomContext.shared = ctx_.shared;
  roomContext.catalogues = ctx_.catalogues;
  rooms_ = std::make_unique<RoomWindows>(std::move(roomContext), std::move(roomCalls));
  // The driver takes this window as its view and reaches the cipher, the shared state and the
  // store from the context by reference.
  driver_ = std::make_unique<session::HallDriver>(*ctx_.cipher, base::SystemClock::instance(),
                                                  ctx_.login, *ctx_.shared, *this, *ctx_.store);

  dispatchTimer_ = new QTimer(this);
  dispatchTimer_->setInterval(kDispatchMs);
  connect(dispatchTimer_, &QTimer::timeout, this, [this] { driver_->tick(); });
  // The open rooms' timers; a room that ended is dropped there and its window closed.
  roomsTimer_ = new QTimer(this);
  roomsTimer_->setInterval(kRoomTickMs);
  connect(roomsTimer_, &QTimer::timeout, this, [this] { driver_->session().tickRooms(); });
  // Without a wake descriptor, arrivals are polled on the 100 ms dispatch timer instead.
  if (driver_->wakeFd() >= 0) {
    arrivals_ = new QSocketNotifier(driver_->wakeFd(), QSocketNotifier::Read, this);
    connect(arrivals_, &QSocketNotifier::activated, this, [this] { driver_->handleMessages(); });
  } else {
    connect(dispatchTimer_, &QTimer::timeout, this, [this] { driver_->handleMessages(); });
  }

  // The own user id and password digest go into the shared state before start, so the session
  // begins with them.
  ctx_.shared->own.userId = ctx_.userId;
  ctx_.shared->own.password = ctx_.passwordDigest;
  driver_->start();
  dispatchTimer_->start();
  roomsTimer_->start();
}

HallWindow::~HallWindow() {
  // Teardown order: filtered events, timer ticks and arrivals stop first so none reach a driver
  // about to go. The driver then closes while rooms_ and the window still exist, and rooms_ is
  // released before the driver.
  qApp->removeEventFilter(this);
  dispatchTimer_->stop();
  roomsTimer_->stop();
  if (arrivals_) arrivals_->setEnabled(false);
  // The session still talks to this window while it closes: logout, then its rooms, each
  // window going before its room.
  driver_->close();
  rooms_.reset();
  driver_.reset();
}

void HallWindow::buildCaption() {
  pnlCaption_ = new QWidget(this);
  pnlCaption_->setObjectName("pnlCaption");
  // A plain QWidget paints no style-sheet background without WA_StyledBackground.
  pnlCaption_->setAttribute(Qt::WA_StyledBackground);
  pnlCaption_->setFixedHeight(kCaptionHeight);
  // Its mouse events reach eventFilter through the application-wide filter.
  auto* row = new QHBoxLayout(pnlCaption_);
  row->setContentsMargins(8, 0, 5, 0);
  row->setSpacing(2);
  auto* icon = plainLabel(QString(), pnlCaption_);
  // appPath is joined as it stands, so it carries its own trailing separator; the picture is
  // fitted into 18 by 18 pixels, keeping its aspect.
  icon->setPixmap(QPixmap(ctx_.appPath + "Picture/Hall/Hall.png").scaled(18, 18, Qt::KeepAspectRatio,
                                                                        Qt::SmoothTransformation));
  row->addWidget(icon);
  lblCaption_ = plainLabel(QString(), pnlCaption_);
  lblCaption_->setObjectName("lblCaption");
  row->addWidget(lblCaption_, 1);
  auto button = [&](const char* name, const QString& text) {
    auto* b = new QToolButton(pnlCaption_);
    b->setObjectName(name);
    b->setText(text);
    b->setToolTip(text);
    row->addWidget(b);
    return b;
  };
  auto* btnMenu = button("btnMenu", "菜单");
  auto* btnSkin = button("btnSkin", "皮肤");
  auto* btnMin = button("btnMin", "最小化");
  auto* btnMax = button("btnMax", "最大化");
  auto* btnClose = button("btnClose", "关闭");
  connect(btnMenu, &QToolButton::clicked, this, [this] { pmnHall_->popup(QCursor::pos()); });
  connect(btnSkin, &QToolButton::clicked, this, [this] { pmnSkin_->popup(QCursor::pos()); });
  connect(btnMin, &QToolButton::clicked, this, &QWidget::showMinimized);
  connect(btnMax, &QToolButton::clicked, this,
          [this] { isMaximized() ? showNormal() : showMaximized(); });
  connect(btnClose, &QToolButton::clicked, this, &QWidget::close);
}

void HallWindow::fillSkinMenu() {
  // The menu is rebuilt from scratch; without a skin manager it stays empty.
  pmnSkin_->clear();
  if (!ctx_.skins) return;
  // The action group makes the checks exclusive; the checked entry is the skin manager's current
  // index.
  auto* group = new QActionGroup(pmnSkin_);
  const auto& names = ctx_.skins->names();
  for (int i = 0; i < names.size(); ++i) {
    auto* action = pmnSkin_->addAction(names[i].trimmed());
    action->setCheckable(true);
    action->setChecked(i == ctx_.skins->index());
    group->addAction(action);
    connect(action, &QAction::triggered, this, [this, i] { ctx_.skins->setSkinIndex(i, this); });
  }
}

void HallWindow::pageLoaded(bool ok) {
  // A failed load leaves the status label as it was.
  if (!ok) return;
  hideStatus();
  const QColor c = palette().color(QPalette::Window);
  // The window colour as six hex digits: red, green and blue of 240 each give f0f0f0, which
  // becomes the page body's background so the page blends with the skin.
  const QString colour = QString::asprintf("%.2x%.2x%.2x", c.red(), c.green(), c.blue());
  // A page that refuses the change keeps its own look.
  wbHall_->page()->runJavaScript(
      "try{document.body.style.border='none';document.body.style.backgroundColor='#" + colour +
      "';}catch(e){}");
}

QString HallWindow::statusText() const { return pnlLogin_->text(); }
bool HallWindow::statusVisible() const { return pnlLogin_->isVisible(); }

QWidget* HallWindow::roomWindow(proto::RoomId roomId) const { return rooms_->find(roomId); }

void HallWindow::placeStatus() {
  pnlLogin_->adjustSize();
  // The label is at least 240 pixels wide, otherwise its text width plus 40, centred, 12 pixels
  // under the caption and 32 tall. A 300-pixel text in a 1024-wide window gives w 340, x 342 and y
  // 37.
  const int w = std::max(240, pnlLogin_->width() + 40);
  pnlLogin_->setGeometry((width() - w) / 2, kCaptionHeight + 12, w, 32);
  pnlLogin_->raise();
}

void HallWindow::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  placeStatus();
}

bool HallWindow::eventFilter(QObject* watched, QEvent* event) {
  const auto type = event->type();
  if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease ||
      type == QEvent::KeyPress) {
    auto* widget = qobject_cast<QWidget*>(watched);
    // Presses and key presses on the view or on any widget inside it record the input tick on the
    // page.
    if (widget && wbHall_ && (widget == wbHall_ || wbHall_->isAncestorOf(widget))) {
      page_->userInput(nowMs());
    }
  }
  // The caption bar drags the frameless window.
  if (watched == pnlCaption_) {
    if (event->type() == QEvent::MouseButtonPress) {
      // dragFrom_ is the cursor's offset from the frame's top-left at the press. A press at
      // (500,300) with the frame at (100,50) stores (400,250); a left-button move to (600,320)
      // then puts the frame at (200,70).
      dragFrom_ = static_cast<QMouseEvent*>(event)->globalPosition().toPoint() - frameGeometry().topLeft();
    } else if (event->type() == QEvent::MouseMove &&
               (static_cast<QMouseEvent*>(event)->buttons() & Qt::LeftButton) && !isMaximized()) {
      move(static_cast<QMouseEvent*>(event)->globalPosition().toPoint() - dragFrom_);
    } else if (event->type() == QEvent::MouseButtonDblClick) {
      isMaximized() ? showNormal() : showMaximized();
    }
  }
  // Events are passed on, not swallowed, so the view and the caption still handle them.
  return QMainWindow::eventFilter(watched, event);
}

// --- HallView --------------------------------------------------------------------------

void HallWindow::showStatus(const std::string& text) {
  pnlLogin_->setText(q(text));
  // The label is placed again on each call because its width follows the text.
  placeStatus();
  pnlLogin_->show();
}

void HallWindow::hideStatus() { pnlLogin_->hide(); }

void HallWindow::showMessage(const std::string& title, const std::string& text, bool restartAfter) {
  std::function<void()> onClose;
  // With restartAfter, the program restarts once the message is closed.
  if (restartAfter) onClose = [this] { restartProgram(); };
  TimedMessage::showMessage(this, q(title), q(text), std::move(onClose));
}

void HallWindow::askYesNo(const std::string& title, const std::string& text,
                            std::function<void(bool)> answer) {
  auto* box = new QMessageBox(QMessageBox::Question, q(title), q(text),
                              QMessageBox::Yes | QMessageBox::No, this);
  box->setObjectName("hallQuestion");
  // Plain text, so markup in a server's text shows as written.
  box->setTextFormat(Qt::PlainText);
  box->button(QMessageBox::Yes)->setText("是");
  box->button(QMessageBox::No)->setText("否");
  box->setAttribute(Qt::WA_DeleteOnClose);
  connect(box, &QMessageBox::finished, this,
          [answer = std::move(answer)](int result) { answer(result == QMessageBox::Yes); });
  box->open();
}

void HallWindow::askRoomPassword(std::function<void(bool, const std::string&)> answer) {
  auto* dlg = new RoomPasswordDialog(this);
  dlg->setAttribute(Qt::WA_DeleteOnClose);
  connect(dlg, &QDialog::finished, this, [dlg, answer = std::move(answer)](int result) {
    // The caller gets whether the dialog was accepted, together with the typed password, on cancel
    // as well.
    answer(result == QDialog::Accepted, dlg->password().toStdString());
  });
  dlg->open();
}

void HallWindow::setTitles(const std::string& caption, const std::string& appTitle) {
  setWindowTitle(q(caption));
  lblCaption_->setText(q(caption));
  QApplication::setApplicationName(q(appTitle));
}

void HallWindow::showHallPage(const std::string& url) { wbHall_->load(QUrl(q(url))); }

void HallWindow::loadCatalogues() {
  // The process keeps one set; a second login (or a test without one) has nothing to load.
  if (ctx_.catalogues) ctx_.catalogues->load(ctx_.appPath.toStdString());
}

std::unique_ptr<session::Room> HallWindow::openRoomWindow(const session::RoomEntry& entry) {
  return rooms_->open(entry);
}

void HallWindow::raiseRoomWindow(proto::RoomId roomId) { rooms_->raise(roomId); }

void HallWindow::closeRoomWindow(proto::RoomId roomId, const std::string& message) {
  // A room that ended itself says why (put out, lost, closed): the user must not be left
  // wondering where the window went.
  if (!message.empty()) TimedMessage::showMessage(this, "房间", q(message));
  rooms_->close(roomId);
}

void HallWindow::kingQueenChanged(std::uint8_t kind, std::int32_t value, double serverTime) {
  session::CastleNotice notice;
  notice.kind = kind;
  notice.value = value;
  notice.serverTime = serverTime;
  // The notice carries the last known castle from the shared state; the rights go along only once
  // they are known, and null is passed before that.
  notice.castle = ctx_.shared->kingQueen.last;
  rooms_->castleNotice(notice, ctx_.shared->castleRightsKnown ? &ctx_.shared->castleRights : nullptr);
}

void HallWindow::openProfile() {
  if (!ctx_.shared) return;
  const auto url = session::profilePageUrl(ctx_.shared->hallUrl, ctx_.shared->own);
  if (!url) return;
  // One profile window at a time: while it exists, a second request only brings it forward.
  if (profile_) {
    profile_->raise();
    profile_->activateWindow();
    return;
  }
  profile_ = new ProfileWindow(q(*url), this);
  profile_->show();
}

void HallWindow::showAbout() {
  auto* about = new AboutDialog(ctx_.aboutText, this);
  about->setAttribute(Qt::WA_DeleteOnClose);
  about->open();
}

void HallWindow::profileSaved(std::int32_t result) {
  // Only the open window's own save is answered here; without one nobody asked.
  if (!profile_) return;
  // The save result is applied with what the user typed in the open window; the outcome's message
  // is shown and the window is closed.
  const session::ProfileOutcome outcome = session::applyProfileSaved(result, profile_->typed(), ctx_.shared->own);
  TimedMessage::showMessage(this, "个人资料", q(outcome.message));
  profile_->close();
}

void HallWindow::startGameCentre() {
  const QString program = ctx_.appPath + "Ludvane";
  // A missing games program is reported to the driver as ended at once, and the user is told
  // without a restart.
  if (!QFileInfo(program).isExecutable()) {
    driver_->gameCentreEnded();
    showMessage("游戏中心", "没有找到游戏程序 " + program.toStdString() + "，请重新安装客户端。", false);
    return;
  }
  // The hall keeps the games program to know when it ends: one runs at a time.
  if (!gameCentre_) {
    // The QProcess is made once and reused; a normal end and a failed start both tell the driver
    // that the games centre ended.
    gameCentre_ = new QProcess(this);
    connect(gameCentre_, &QProcess::finished, this, [this] { driver_->gameCentreEnded(); });
    connect(gameCentre_, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
      if (error == QProcess::FailedToStart) driver_->gameCentreEnded();
    });
  }
  gameCentre_->setWorkingDirectory(ctx_.appPath);
  gameCentre_->start(program, {});
}

void HallWindow::restartProgram() {
  // closeDecided_ is set before close so closeEvent skips the logout dialog.
  closeDecided_ = true;
  if (ctx_.restartProgram) ctx_.restartProgram();
  close();
}

void HallWindow::closeHall() {
  closeDecided_ = true;
  close();
}

void HallWindow::closeEvent(QCloseEvent* event) {
  if (!closeDecided_) {
    LogoutDialog dlg(this, ctx_.appPath, ctx_.logoutAdvUrl);
    // exec blocks until the user chooses; Cancel keeps the window open with its timers running.
    dlg.exec();
    switch (dlg.choice()) {
      case LogoutDialog::Cancel:
        event->ignore();
        return;
      case LogoutDialog::SwitchAccount:
        closeDecided_ = true;
        // Switching account runs the restart callback, then closes like Leave.
        if (ctx_.restartProgram) ctx_.restartProgram();
        break;
      case LogoutDialog::Leave:
        closeDecided_ = true;
        break;
    }
  }
  // Timers and arrivals stop before the driver closes, so no tick or message handling runs on a
  // closing session.
  dispatchTimer_->stop();
  roomsTimer_->stop();
  if (arrivals_) arrivals_->setEnabled(false);
  // Logout, and the session leaves its rooms last opened first, each window closed with it.
  driver_->close();
  event->accept();
}

}  // namespace gui
