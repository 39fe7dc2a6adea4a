/*
 * Runs the games window. Each showing clears the tabs and the game list, fetches the operator's
 * games list over HTTP(S) and makes one tab per game, then loads the first game. fetchList keeps
 * one outstanding reply in pending_, and listArrived ignores any other reply. tabGameChange sizes
 * the window to the chosen game and loads its address into the single GamePage, whose reports go
 * to the webGame_ callback. A label over the view appears when an http or https load fails and
 * hides when the next one starts.
 */
#include "gui/games/game_centre_window.h"

#include <QCloseEvent>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTabBar>
#include <QVBoxLayout>
#include <QWebEngineLoadingInfo>
#include <QWebEngineProfile>
#include <QWebEngineView>
#include <string_view>

#include "gui/games/game_page.h"
#include "gui/plain_label.h"
#include "session/games/game_addresses.h"
#include "session/hall/hall_shared.h"

namespace gui::games {
namespace {
// Qt's transfer timeout aborts the reply when no data moves for 10 000 ms; the reply then ends
// with an error, which gives a window without tabs.
constexpr int kListTimeoutMs = 10000;

QString q(const std::string& s) {
  return QString::fromStdString(s);
}
}  // namespace

// shared_ is held by reference and read again at every showing, so the HallShared must outlive the
// window.
GameCentreWindow::GameCentreWindow(const session::HallShared& shared, WebGame webGame)
    : QWidget(nullptr, Qt::Window | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                           Qt::WindowCloseButtonHint),
      shared_(shared),
      webGame_(std::move(webGame)) {
  setObjectName("frmGameCentre");
  setWindowTitle("游戏中心");
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  tabGame_ = new QTabBar(this);
  tabGame_->setObjectName("tabGame");
  tabGame_->setFixedHeight(session::games::kTabStripHeight);
  tabGame_->setExpanding(false);
  tabGame_->setDrawBase(true);
  column->addWidget(tabGame_);
  wbGame_ = new QWebEngineView(this);
  wbGame_->setObjectName("wbGame");
  wbGame_->setContextMenuPolicy(Qt::NoContextMenu);
  column->addWidget(wbGame_, 1);

  profile_ = makeGameProfile();
  // The page is built on the profile made just before it; page_ is declared after profile_, so it
  // is destroyed first.
  page_ =
      std::make_unique<GamePage>(profile_.get(), GamePage::Host::GameCentre, shared_.own.userId);
  wbGame_->setPage(page_.get());
  connect(page_.get(), &GamePage::reported, this, [this](const QString& game, int a, int b) {
    if (webGame_) webGame_(game.toStdString(), a, b);
  });
  // A game that does not load says so over the empty view; the next load takes it away.
  lblFailed_ = plainLabel(kLoadFailedText, wbGame_);
  lblFailed_->setObjectName("lblLoadFailed");
  lblFailed_->setAlignment(Qt::AlignCenter);
  lblFailed_->setStyleSheet("background: #f4f4f4; color: #a00000; font-size: 14px;");
  lblFailed_->hide();
  connect(page_.get(), &QWebEnginePage::loadingChanged, this,
          [this](const QWebEngineLoadingInfo& info) {
            // Only the game's own address: a refused link or "about:blank" is no game.
            const QString scheme = info.url().scheme();
            if (scheme != "http" && scheme != "https") return;
            if (info.status() == QWebEngineLoadingInfo::LoadFailedStatus) {
              placeFailedLabel();
              lblFailed_->show();
              lblFailed_->raise();
            } else if (info.status() == QWebEngineLoadingInfo::LoadStartedStatus) {
              lblFailed_->hide();
            }
          });

  network_ = new QNetworkAccessManager(this);
  connect(tabGame_, &QTabBar::currentChanged, this, &GameCentreWindow::tabGameChange);
  resize(session::games::kInitialWidth, session::games::kInitialHeight);
}

GameCentreWindow::~GameCentreWindow() {
  // The view lets go of the page here because member destruction releases page_ and its profile
  // before QWidget deletes the child view.
  if (pending_) pending_->abort();
  wbGame_->setPage(nullptr);
}

void GameCentreWindow::showCentre() {
  if (isVisible()) {
    if (isMinimized()) showNormal();
    raise();
    activateWindow();
    return;
  }
  setWindowTitle("游戏中心");
  // The tabs go with the old list; choosing no tab opens nothing.
  const QSignalBlocker quiet(tabGame_);
  while (tabGame_->count() > 0) tabGame_->removeTab(0);
  // With the old games gone, a tab change finds no game until the new list arrives.
  config_ = {};
  lblFailed_->hide();
  show();
  fetchList();
}

void GameCentreWindow::fetchList() {
  if (pending_) {
    pending_->abort();
    pending_ = nullptr;
  }
  // The address is kept, so this list's game links are built against the address the list came
  // from, even if shared_ changes later.
  listUrl_ = shared_.gamesListUrl;
  const QUrl url(q(listUrl_));
  // An empty or non-web address sends no request; listShown still fires, and showCentre has
  // already cleared the tabs.
  if (url.scheme() != "http" && url.scheme() != "https") {
    Q_EMIT listShown();
    return;
  }
  QNetworkRequest request(url);
  request.setTransferTimeout(kListTimeoutMs);
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                       QNetworkRequest::SameOriginRedirectPolicy);
  QNetworkReply* reply = network_->get(request);
  pending_ = reply;
  // A list larger than any games list is cut off rather than held.
  connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64) {
    if (received > static_cast<qint64>(session::games::GameConfig::kMaxBytes)) reply->abort();
  });
  connect(reply, &QNetworkReply::finished, this, [this, reply] { listArrived(reply); });
}

void GameCentreWindow::listArrived(QNetworkReply* reply) {
  reply->deleteLater();
  if (reply != pending_) return;  // an older showing's list
  pending_ = nullptr;
  // An unreachable or unreadable list gives a window without tabs.
  if (reply->error() == QNetworkReply::NoError) {
    // One byte over the limit is read, so a body larger than kMaxBytes reaches loadFromText longer
    // than the limit rather than cut to exactly it.
    const QByteArray body =
        reply->read(static_cast<qint64>(session::games::GameConfig::kMaxBytes) + 1);
    config_.loadFromText(std::string_view(body.constData(), static_cast<std::size_t>(body.size())));
  }
  {
    // The first addTab on an empty strip makes tab 0 current and emits currentChanged; with
    // signals blocked, adding the tabs loads nothing.
    const QSignalBlocker quiet(tabGame_);
    for (const session::games::BaseGame& game : config_.games()) tabGame_->addTab(q(game.name));
  }
  if (tabGame_->count() > 0) {
    tabGame_->setCurrentIndex(0);
    // setCurrentIndex(0) emits nothing when 0 is already current, so the first game is loaded
    // here, exactly once.
    tabGameChange(0);
  }
  Q_EMIT listShown();
}

void GameCentreWindow::tabGameChange(int index) {
  const session::games::BaseGame* game =
      index < 0 ? nullptr : config_.get(static_cast<std::size_t>(index));
  if (!game) return;
  const session::games::ClientSize size = session::games::gameWindowSize(*game);
  resize(size.width, size.height);
  const std::string address =
      session::games::gamePageAddress(*game, shared_.own.userId, shared_.own.password, listUrl_);
  page_->load(QUrl(q(address)));
}

void GameCentreWindow::closeEvent(QCloseEvent* event) {
  // A running game stops; the window is kept for the next showing.
  page_->load(QUrl("about:blank"));
  lblFailed_->hide();
  // Accepting the close of this top-level widget only hides it; the page, profile and tabs stay
  // for the next showCentre.
  event->accept();
}

void GameCentreWindow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  placeFailedLabel();
}

void GameCentreWindow::placeFailedLabel() {
  lblFailed_->setGeometry(wbGame_->rect());
}

}  // namespace gui::games
