/*
 * Shows the background picture at its own size, centred on the primary screen, and keeps the
 * animation window given by setAnimeWindow lying over it. Showing this window also shows that one.
 * Moves and resizes pass the geometry on, and followAnime moves this window after the other is
 * dragged; following_ keeps that from echoing back.
 */
#include "player/background_window.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QPainter>
#include <QScreen>

#include "player/anime_window.h"

namespace player {

BackgroundWindow::BackgroundWindow(QImage background) : background_(std::move(background)) {
  setObjectName(QStringLiteral("frmBackGround"));
  setWindowTitle(QStringLiteral("GiftPlayer"));
  // A tool window has no task-bar button, as the player never had one.
  setWindowFlags(Qt::FramelessWindowHint | Qt::Tool | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus);
  setAttribute(Qt::WA_TranslucentBackground);
  setAttribute(Qt::WA_ShowWithoutActivating);
  setFixedSize(background_.size());
  QRect screen = QGuiApplication::primaryScreen()->geometry();
  // Example: a 1920×1080 screen at (0, 0) and a 400×300 picture give a top-left corner of (760,
  // 390).
  move(screen.x() + screen.width() / 2 - width() / 2, screen.y() + screen.height() / 2 - height() / 2);
}

void BackgroundWindow::followAnime(QPoint topLeft) {
  following_ = true;
  move(topLeft);
  following_ = false;
}

void BackgroundWindow::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setCompositionMode(QPainter::CompositionMode_Source);
  // Source mode copies the picture's alpha unchanged, so its transparent pixels stay see-through.
  painter.drawImage(0, 0, background_);
}

void BackgroundWindow::showEvent(QShowEvent*) {
  // setAnimeWindow must come before show, or only this window appears.
  if (!anime_) return;
  anime_->followBackground(geometry());
  anime_->show();
}

void BackgroundWindow::moveEvent(QMoveEvent*) {
  if (anime_ && !following_) anime_->followBackground(geometry());
}

void BackgroundWindow::resizeEvent(QResizeEvent*) {
  // No following_ check is needed: followAnime only moves this window and never resizes it.
  if (anime_) anime_->followBackground(geometry());
}

void BackgroundWindow::mousePressEvent(QMouseEvent* event) { drag_.press(*this, *event); }
void BackgroundWindow::mouseMoveEvent(QMouseEvent* event) { drag_.move(*this, *event); }
void BackgroundWindow::mouseReleaseEvent(QMouseEvent*) { drag_.release(); }

void BackgroundWindow::contextMenuEvent(QContextMenuEvent* event) {
  QMenu menu;
  menu.addAction(QStringLiteral("关闭"), this, &QWidget::close);
  menu.exec(event->globalPos());
}

}  // namespace player
