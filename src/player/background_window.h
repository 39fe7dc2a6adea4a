#pragma once
// TfrmBackGround: the main window, the background picture with its own per-pixel alpha,
// borderless, centred on the screen. The animation window lies exactly over it; moving either
// moves both. Context menu "关闭" ends the program.

#include <QImage>
#include <QWidget>

#include "player/window_drag.h"

namespace player {

class AnimeWindow;

class BackgroundWindow : public QWidget {
  Q_OBJECT
 public:
  explicit BackgroundWindow(QImage background);
  void setAnimeWindow(AnimeWindow* anime) { anime_ = anime; }
  // The animation window moved under the mouse: follow it without moving it back.
  void followAnime(QPoint topLeft);

 protected:
  void paintEvent(QPaintEvent*) override;
  void showEvent(QShowEvent*) override;
  void moveEvent(QMoveEvent*) override;
  void resizeEvent(QResizeEvent*) override;
  void mousePressEvent(QMouseEvent*) override;
  void mouseMoveEvent(QMouseEvent*) override;
  void mouseReleaseEvent(QMouseEvent*) override;
  void contextMenuEvent(QContextMenuEvent*) override;

 private:
  QImage background_;
  AnimeWindow* anime_ = nullptr;
  bool following_ = false;
  WindowDrag drag_;
};

}  // namespace player
