#pragma once
// ContentShake: the shake of a site-wide gift. It moves the window's content, never the
// window, so it works where the desktop does not let a program move its windows: five
// rounds of up 3, left 3, down 3, right 3 pixels, 40 ms a move (0.8 s), ending where it
// began. The moves run on a timer, so the room goes on while it shakes; a shake asked for
// during one starts again from the resting place.

#include <QObject>
#include <QPoint>

class QTimer;
class QWidget;

namespace gui::room {

class ContentShake : public QObject {
  Q_OBJECT
 public:
  static constexpr int kRounds = 5;
  static constexpr int kStepPixels = 3;
  static constexpr int kStepMs = 40;

  explicit ContentShake(QWidget* content);

  void start();
  bool shaking() const;
  // Every position the content took in the last shake, for whoever watches it.
  int movesMade() const { return moves_; }

 private:
  void step();

  QWidget* content_;
  QTimer* timer_ = nullptr;
  QPoint rest_;
  int stepIndex_ = 0;
  int moves_ = 0;
};

}  // namespace gui::room
