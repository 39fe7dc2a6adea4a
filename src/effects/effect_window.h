#pragma once
// The effect's window: borderless, translucent, top-most, never focused and letting every
// click through, centred on the screen. It paints the frame the renderer finished, each for
// its own duration, and ends the program when the animation has played through or when the
// cap runs out, whichever comes first.

#include <QElapsedTimer>
#include <QImage>
#include <QTimer>
#include <QWidget>

#include <cstdint>
#include <vector>

#include "effects/frame_ahead.h"

namespace effects {

inline constexpr int kEffectCapMs = 15000;

class EffectWindow : public QWidget {
  Q_OBJECT
 public:
  EffectWindow(FrameAhead& frames, int capMs);
  void start();
  // Milliseconds since start() at which each frame was painted, for the benchmark.
  const std::vector<std::int64_t>& paintTimesMs() const { return paintTimes_; }
  int framesShown() const { return framesShown_; }

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  void showNextFrame();

  FrameAhead& frames_;
  int capMs_;
  QImage current_;
  QElapsedTimer clock_;
  std::int64_t dueMs_ = 0;  // when the next frame should go up
  QTimer next_;
  QTimer cap_;
  std::vector<std::int64_t> paintTimes_;
  int framesShown_ = 0;
};

}  // namespace effects
