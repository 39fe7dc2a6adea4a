#pragma once
// Dragging a frameless window with the left button: the system's move when the window
// manager offers one, otherwise the window follows the mouse itself.

#include <QMouseEvent>
#include <QPoint>
#include <QWidget>
#include <QWindow>

namespace player {

class WindowDrag {
 public:
  void press(QWidget& window, QMouseEvent& event) {
    if (event.button() != Qt::LeftButton) return;
    if (window.windowHandle() && window.windowHandle()->startSystemMove()) {
      dragging_ = false;
      return;
    }
    dragging_ = true;
    offset_ = event.globalPosition().toPoint() - window.pos();
  }
  void move(QWidget& window, QMouseEvent& event) {
    if (dragging_ && (event.buttons() & Qt::LeftButton)) window.move(event.globalPosition().toPoint() - offset_);
  }
  void release() { dragging_ = false; }

 private:
  bool dragging_ = false;
  QPoint offset_;
};

}  // namespace player
