/*
 * Plays the gift flight in a see-through window that lies over the background window. The
 * constructor fixes the gift and card images and their click shapes. showEvent starts the 100 ms
 * timer at tick 0, and each tick shows a frame, holds, or quits. showFrame builds the mask from
 * each copy's position plus the card, and paintEvent draws the same positions from frame_. Moves
 * are passed on to the background window, and following_ keeps them from bouncing back.
 */
#include "player/anime_window.h"

#include <QApplication>
#include <QBitmap>
#include <QContextMenuEvent>
#include <QMenu>
#include <QPainter>

#include "player/background_window.h"
#include "player/card_painter.h"
#include "player/tick_schedule.h"

namespace player {

// setup_ is held by reference, so the PlayerSetup passed in must outlive the window; path_ is
// taken once, fixing every start point for this window's life.
AnimeWindow::AnimeWindow(const PlayerSetup& setup, QImage gift, BackgroundWindow& background)
    : setup_(setup), path_(setup.flightPath()), gift_(std::move(gift)), background_(background) {
  setObjectName(QStringLiteral("frmAnime"));
  setWindowTitle(QStringLiteral("GiftPlayer"));
  setWindowFlags(Qt::FramelessWindowHint | Qt::Tool | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus);
  setAttribute(Qt::WA_TranslucentBackground);
  setAttribute(Qt::WA_ShowWithoutActivating);
  // The shape of one copy: only its visible pixels take the mouse; elsewhere clicks reach the
  // background window below.
  giftShape_ = QRegion(QBitmap::fromImage(gift_.createAlphaMask()));
  card_ = paintCard(setup_);
  Point at = setup_.cardTopLeft({card_.width(), card_.height()});
  cardAt_ = QPoint(at.x, at.y);
  // cardShape_ is placed at the card's corner already; an unreadable card leaves card_ null and
  // adds nothing to shape or paint.
  if (!card_.isNull()) cardShape_ = QRegion(QBitmap::fromImage(card_.createAlphaMask())).translated(cardAt_);
  tmrAnime_.setInterval(kTickMs);
  connect(&tmrAnime_, &QTimer::timeout, this, &AnimeWindow::tmrAnimeTimer);
}

void AnimeWindow::followBackground(const QRect& geometry) {
  // setGeometry raises moveEvent; the flag stops it from calling followAnime and moving the
  // background back.
  following_ = true;
  setGeometry(geometry);
  following_ = false;
}

void AnimeWindow::showEvent(QShowEvent*) {
  // Each show restarts at frame 0, and the first timer tick draws frame 0 again before tick_
  // becomes 1.
  tick_ = 0;
  showFrame(0);
  tmrAnime_.start();
}

void AnimeWindow::tmrAnimeTimer() {
  // Ticks 0 to 29 show frame tick, ticks 30 to 49 keep frame 29, and tick 50 quits without
  // advancing tick_.
  switch (actionAtTick(tick_)) {
    case TickAction::kShowFrame: showFrame(tick_); break;
    case TickAction::kHold: break;
    case TickAction::kEnd: QApplication::quit(); return;
  }
  ++tick_;
}

void AnimeWindow::showFrame(int frame) {
  frame_ = frame;
  QRegion shape;
  for (int g = 0; g < path_.giftCount(); ++g) {
    Point p = path_.pointAt(g, frame);
    shape += giftShape_.translated(p.x, p.y);
  }
  if (!card_.isNull()) shape += cardShape_;
  // An empty mask would mean "no mask" and catch every click: keep one pixel off-window.
  setMask(shape.isEmpty() ? QRegion(-1, -1, 1, 1) : shape);
  update();
}

void AnimeWindow::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // Source mode wipes the buffer to full transparency so the previous frame's copies vanish;
  // SourceOver then blends the copies and the card.
  painter.setCompositionMode(QPainter::CompositionMode_Source);
  painter.fillRect(rect(), Qt::transparent);
  painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
  for (int g = 0; g < path_.giftCount(); ++g) {
    Point p = path_.pointAt(g, frame_);
    painter.drawImage(p.x, p.y, gift_);
  }
  if (!card_.isNull()) painter.drawImage(cardAt_, card_);
}

void AnimeWindow::moveEvent(QMoveEvent*) {
  if (!following_) background_.followAnime(pos());
}

void AnimeWindow::mousePressEvent(QMouseEvent* event) { drag_.press(*this, *event); }
void AnimeWindow::mouseMoveEvent(QMouseEvent* event) { drag_.move(*this, *event); }
void AnimeWindow::mouseReleaseEvent(QMouseEvent*) { drag_.release(); }

void AnimeWindow::contextMenuEvent(QContextMenuEvent* event) {
  QMenu menu;
  menu.addAction(QStringLiteral("关闭"), [] { QApplication::quit(); });
  menu.exec(event->globalPos());
}

// Closing this window by any means ends the program.
void AnimeWindow::closeEvent(QCloseEvent*) { QApplication::quit(); }

}  // namespace player
