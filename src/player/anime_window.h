#pragma once
// TfrmAnime: the flying gift copies and the card, in a borderless top-most tool window that is
// never activated, lying exactly over the background window. Everything it does not draw is
// see-through and lets the mouse through to the background window. A 100 ms timer moves the
// copies for 30 ticks, holds the last frame until tick 50 and then ends the program.

#include <QImage>
#include <QRegion>
#include <QTimer>
#include <QWidget>

#include "player/player_setup.h"
#include "player/window_drag.h"

namespace player {

class BackgroundWindow;

class AnimeWindow : public QWidget {
  Q_OBJECT
 public:
  AnimeWindow(const PlayerSetup& setup, QImage gift, BackgroundWindow& background);
  // The background window moved or changed size: lie over it again without moving it back.
  void followBackground(const QRect& geometry);
  int tick() const { return tick_; }

 protected:
  void paintEvent(QPaintEvent*) override;
  void showEvent(QShowEvent*) override;
  void moveEvent(QMoveEvent*) override;
  void mousePressEvent(QMouseEvent*) override;
  void mouseMoveEvent(QMouseEvent*) override;
  void mouseReleaseEvent(QMouseEvent*) override;
  void contextMenuEvent(QContextMenuEvent*) override;
  void closeEvent(QCloseEvent*) override;

 private:
  void tmrAnimeTimer();
  void showFrame(int frame);

  const PlayerSetup& setup_;
  FlightPath path_;
  QImage gift_;
  QRegion giftShape_;
  QImage card_;
  QPoint cardAt_;
  QRegion cardShape_;
  BackgroundWindow& background_;
  QTimer tmrAnime_;
  int tick_ = 0;
  int frame_ = 0;
  bool following_ = false;
  WindowDrag drag_;
};

}  // namespace player
