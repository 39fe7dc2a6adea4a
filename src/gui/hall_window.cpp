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
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <QWebEngineView>

#include "gui/hall_page.h"
#include "gui/logout_dialog.h"
#include "gui/room_password_dialog.h"
#include "gui/room_placeholder.h"
#include "gui/show_message.h"
#include "gui/skin_manager.h"
#include "gui/tick.h"
#include "net/message_channel.h"
#include "proto/record.h"
#include "session/own_user.h"

namespace gui {
namespace {
constexpr int kCaptionHeight = 25;
constexpr int kDispatchMs = 100;
constexpr int kTransportMs = 500;

QString q(const std::string& s) { return QString::fromStdString(s); }
}  // namespace

TfrmRoomHall::TfrmRoomHall(HallContext context) : ctx_(std::move(context)) {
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
  wbHall_->setPage(new HallPage(wbHall_, [this](const QString& url) {
    return session_ && session_->onPageLink(nowMs(), url.toStdString());
  }));
  connect(wbHall_, &QWebEngineView::loadFinished, this, &TfrmRoomHall::pageLoaded);
  column->addWidget(wbHall_, 1);
  setCentralWidget(central);

  pnlLogin_ = new QLabel("准备初始化大厅", this);
  pnlLogin_->setObjectName("PnlLogin");
  pnlLogin_->setAlignment(Qt::AlignCenter);
  pnlLogin_->hide();

  pmnSkin_ = new QMenu(this);
  pmnSkin_->setObjectName("pmnSkin");
  fillSkinMenu();

  setWindowTitle(ctx_.siteName);
  lblCaption_->setText(ctx_.siteName);
  QApplication::setApplicationDisplayName(QString());
  QApplication::setApplicationName(ctx_.siteName);

  channel_ = std::make_unique<net::MessageChannel>(*ctx_.cipher, proto::isMessage);
  channel_->setActive(true);
  session_ = std::make_unique<session::HallSession>(
      ctx_.login, *ctx_.shared, *this, *ctx_.store,
      [this](std::uint32_t ip, std::uint16_t port, std::span<const std::uint8_t> record) {
        channel_->send(ip, port, record);
      },
      [] { return session::localOleNow(); });

  dispatchTimer_ = new QTimer(this);
  dispatchTimer_->setInterval(kDispatchMs);
  connect(dispatchTimer_, &QTimer::timeout, this, &TfrmRoomHall::dispatchTick);
  transportTimer_ = new QTimer(this);
  transportTimer_->setInterval(kTransportMs);
  connect(transportTimer_, &QTimer::timeout, this, [this] { channel_->tick(nowMs()); });

  ctx_.shared->own.userId = ctx_.userId;
  ctx_.shared->own.password = ctx_.passwordDigest;
  session_->start(nowMs());
  dispatchTimer_->start();
  transportTimer_->start();
}

TfrmRoomHall::~TfrmRoomHall() {
  dispatchTimer_->stop();
  transportTimer_->stop();
  for (auto& w : roomWindows_) delete w.data();
  roomWindows_.clear();
  session_.reset();
  if (channel_) {
    channel_->setActive(false);
    channel_->clear();
  }
}

void TfrmRoomHall::buildCaption() {
  pnlCaption_ = new QWidget(this);
  pnlCaption_->setObjectName("pnlCaption");
  pnlCaption_->setAttribute(Qt::WA_StyledBackground);
  pnlCaption_->setFixedHeight(kCaptionHeight);
  pnlCaption_->installEventFilter(this);
  auto* row = new QHBoxLayout(pnlCaption_);
  row->setContentsMargins(8, 0, 5, 0);
  row->setSpacing(2);
  auto* icon = new QLabel(pnlCaption_);
  icon->setPixmap(QPixmap(ctx_.appPath + "Picture/Hall/Hall.png").scaled(18, 18, Qt::KeepAspectRatio,
                                                                        Qt::SmoothTransformation));
  row->addWidget(icon);
  lblCaption_ = new QLabel(pnlCaption_);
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
  auto* btnSkin = button("btnSkin", "皮肤");
  auto* btnMin = button("btnMin", "最小化");
  auto* btnMax = button("btnMax", "最大化");
  auto* btnClose = button("btnClose", "关闭");
  connect(btnSkin, &QToolButton::clicked, this, [this] { pmnSkin_->popup(QCursor::pos()); });
  connect(btnMin, &QToolButton::clicked, this, &QWidget::showMinimized);
  connect(btnMax, &QToolButton::clicked, this,
          [this] { isMaximized() ? showNormal() : showMaximized(); });
  connect(btnClose, &QToolButton::clicked, this, &QWidget::close);
}

void TfrmRoomHall::fillSkinMenu() {
  pmnSkin_->clear();
  if (!ctx_.skins) return;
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

void TfrmRoomHall::dispatchTick() {
  const auto now = nowMs();
  if (auto message = channel_->takeOne()) {
    session_->dispatch(now, message->ip, message->port, message->data);
  }
  session_->tick(now);
}

void TfrmRoomHall::pageLoaded(bool ok) {
  if (!ok) return;
  hideStatus();
  const QColor c = palette().color(QPalette::Window);
  const QString colour = QString::asprintf("%.2x%.2x%.2x", c.red(), c.green(), c.blue());
  // A page that refuses the change keeps its own look.
  wbHall_->page()->runJavaScript(
      "try{document.body.style.border='none';document.body.style.backgroundColor='#" + colour +
      "';}catch(e){}");
}

QString TfrmRoomHall::statusText() const { return pnlLogin_->text(); }
bool TfrmRoomHall::statusVisible() const { return pnlLogin_->isVisible(); }

QWidget* TfrmRoomHall::roomWindow(std::int32_t roomId) const {
  auto it = roomWindows_.find(roomId);
  return it == roomWindows_.end() ? nullptr : it->data();
}

void TfrmRoomHall::placeStatus() {
  pnlLogin_->adjustSize();
  const int w = std::max(240, pnlLogin_->width() + 40);
  pnlLogin_->setGeometry((width() - w) / 2, kCaptionHeight + 12, w, 32);
  pnlLogin_->raise();
}

void TfrmRoomHall::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  placeStatus();
}

bool TfrmRoomHall::eventFilter(QObject* watched, QEvent* event) {
  // The caption bar drags the frameless window.
  if (watched == pnlCaption_) {
    if (event->type() == QEvent::MouseButtonPress) {
      dragFrom_ = static_cast<QMouseEvent*>(event)->globalPosition().toPoint() - frameGeometry().topLeft();
    } else if (event->type() == QEvent::MouseMove &&
               (static_cast<QMouseEvent*>(event)->buttons() & Qt::LeftButton) && !isMaximized()) {
      move(static_cast<QMouseEvent*>(event)->globalPosition().toPoint() - dragFrom_);
    } else if (event->type() == QEvent::MouseButtonDblClick) {
      isMaximized() ? showNormal() : showMaximized();
    }
  }
  return QMainWindow::eventFilter(watched, event);
}

// --- HallView --------------------------------------------------------------------------

void TfrmRoomHall::showStatus(const std::string& text) {
  pnlLogin_->setText(q(text));
  placeStatus();
  pnlLogin_->show();
}

void TfrmRoomHall::hideStatus() { pnlLogin_->hide(); }

void TfrmRoomHall::showMessage(const std::string& title, const std::string& text, bool restartAfter) {
  std::function<void()> onClose;
  if (restartAfter) onClose = [this] { restartProgram(); };
  TfrmShowMessage::showMessage(this, q(title), q(text), std::move(onClose));
}

void TfrmRoomHall::askYesNo(const std::string& title, const std::string& text,
                            std::function<void(bool)> answer) {
  auto* box = new QMessageBox(QMessageBox::Question, q(title), q(text),
                              QMessageBox::Yes | QMessageBox::No, this);
  box->setObjectName("hallQuestion");
  box->button(QMessageBox::Yes)->setText("是");
  box->button(QMessageBox::No)->setText("否");
  box->setAttribute(Qt::WA_DeleteOnClose);
  connect(box, &QMessageBox::finished, this,
          [answer = std::move(answer)](int result) { answer(result == QMessageBox::Yes); });
  box->open();
}

void TfrmRoomHall::askRoomPassword(std::function<void(bool, const std::string&)> answer) {
  auto* dlg = new RoomPasswordDialog(this);
  dlg->setAttribute(Qt::WA_DeleteOnClose);
  connect(dlg, &QDialog::finished, this, [dlg, answer = std::move(answer)](int result) {
    answer(result == QDialog::Accepted, dlg->password().toStdString());
  });
  dlg->open();
}

void TfrmRoomHall::setTitles(const std::string& caption, const std::string& appTitle) {
  setWindowTitle(q(caption));
  lblCaption_->setText(q(caption));
  QApplication::setApplicationName(q(appTitle));
}

void TfrmRoomHall::showHallPage(const std::string& url) { wbHall_->load(QUrl(q(url))); }

void TfrmRoomHall::loadCatalogues() {
  // The gift, emotion and seal catalogues and the phrase lists are read by the room window,
  // which does not exist yet; there is nothing to load for the hall alone.
}

void TfrmRoomHall::openRoomWindow(const session::RoomEntry& entry) {
  const QString nick = q(session::ownNick(*ctx_.shared));
  const QString roomName = q(session::roomName(entry));
  auto* room = new RoomPlaceholder(entry.roomId, nick, roomName,
                                   [this](std::int32_t roomId, const QString&) {
                                     QTimer::singleShot(0, this, [this, roomId] {
                                       if (session_) session_->onExitRoom(roomId);
                                     });
                                   });
  roomWindows_.insert(entry.roomId, room);
  room->show();
}

void TfrmRoomHall::raiseRoomWindow(std::int32_t roomId) {
  if (QWidget* w = roomWindow(roomId)) {
    w->showNormal();
    w->raise();
    w->activateWindow();
  }
}

void TfrmRoomHall::closeRoomWindow(std::int32_t roomId) {
  auto it = roomWindows_.find(roomId);
  if (it == roomWindows_.end()) return;
  QPointer<QWidget> w = it.value();
  roomWindows_.erase(it);
  if (w) w->deleteLater();
}

void TfrmRoomHall::kingQueenChanged(std::uint8_t, std::int32_t, double) {
  // Room windows announce castle changes; the placeholder room shows none.
}

void TfrmRoomHall::profileSaved(std::int32_t) {
  // No personal-details window exists in this client yet, so no one waits for the result.
}

void TfrmRoomHall::startGameCentre() {
  const QString program = ctx_.appPath + "Ludvane";
  if (QFileInfo(program).isExecutable()) {
    QProcess::startDetached(program, {}, ctx_.appPath);
  } else {
    showMessage("游戏中心", "没有找到游戏程序 " + program.toStdString() + "，请重新安装客户端。", false);
  }
}

void TfrmRoomHall::restartProgram() {
  closeDecided_ = true;
  if (ctx_.restartProgram) ctx_.restartProgram();
  close();
}

void TfrmRoomHall::closeHall() {
  closeDecided_ = true;
  close();
}

void TfrmRoomHall::closeEvent(QCloseEvent* event) {
  if (!closeDecided_) {
    TfrmLogout dlg(this, ctx_.appPath, ctx_.logoutAdvUrl);
    dlg.exec();
    switch (dlg.choice()) {
      case TfrmLogout::Cancel:
        event->ignore();
        return;
      case TfrmLogout::SwitchAccount:
        closeDecided_ = true;
        if (ctx_.restartProgram) ctx_.restartProgram();
        break;
      case TfrmLogout::Leave:
        closeDecided_ = true;
        break;
    }
  }
  dispatchTimer_->stop();
  transportTimer_->stop();
  if (session_) session_->close();
  // Room windows close with the hall, last opened first.
  for (auto it = roomWindows_.end(); it != roomWindows_.begin();) {
    --it;
    if (it.value()) delete it.value().data();
  }
  roomWindows_.clear();
  event->accept();
}

}  // namespace gui
