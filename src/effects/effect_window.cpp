#include "effects/effect_window.h"

#include <QApplication>
#include <QPainter>
#include <QScreen>
#include <algorithm>

namespace effects {

// How soon to look again when the worker has not finished the next frame yet.
constexpr int kBehindRetryMs = 2;

EffectWindow::EffectWindow(FrameAhead& frames, int capMs) : frames_(frames), capMs_(capMs) {
  setObjectName(QStringLiteral("frmEffect"));
  setWindowTitle(QStringLiteral("EffectPlayer"));
  setWindowFlags(Qt::FramelessWindowHint | Qt::Tool | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus |
                 Qt::WindowTransparentForInput);
  setAttribute(Qt::WA_TranslucentBackground);
  setAttribute(Qt::WA_ShowWithoutActivating);
  setFixedSize(frames_.size());
  QRect screen = QGuiApplication::primaryScreen()->geometry();
  move(screen.center() - QPoint(width() / 2, height() / 2));
  next_.setSingleShot(true);
  next_.setTimerType(Qt::PreciseTimer);
  connect(&next_, &QTimer::timeout, this, &EffectWindow::showNextFrame);
  cap_.setSingleShot(true);
  connect(&cap_, &QTimer::timeout, qApp, &QCoreApplication::quit);
}

void EffectWindow::start() {
  clock_.start();
  cap_.start(capMs_);
  showNextFrame();
}

void EffectWindow::showNextFrame() {
  std::optional<Frame> frame = frames_.take();
  if (!frame) {
    if (frames_.finished()) {
      QCoreApplication::quit();
      return;
    }
    next_.start(kBehindRetryMs);
    return;
  }
  current_ = std::move(frame->image);
  ++framesShown_;
  repaint();
  // Deadlines from the start, not from now: a late frame shortens the next wait instead of
  // pushing the whole animation later.
  dueMs_ += frame->durationMs;
  std::int64_t wait = dueMs_ - clock_.elapsed();
  next_.start(static_cast<int>(std::max<std::int64_t>(wait, 0)));
}

void EffectWindow::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setCompositionMode(QPainter::CompositionMode_Source);
  painter.drawImage(0, 0, current_);
  if (clock_.isValid()) paintTimes_.push_back(clock_.elapsed());
}

}  // namespace effects
