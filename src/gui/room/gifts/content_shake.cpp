/*
 * Runs the content shake as a timer-driven walk. start records the resting position, and each tick
 * of step moves the content one entry of kMoves relative to where it is. After kRounds rounds the
 * timer stops and the content is put back on rest_. moves_ counts the moves taken.
 */
#include "gui/room/gifts/content_shake.h"

#include <QTimer>
#include <QWidget>

namespace gui::room {
namespace {

// Up, left, down, right: each round returns to where it started.
constexpr QPoint kMoves[] = {{0, -ContentShake::kStepPixels},
                             {-ContentShake::kStepPixels, 0},
                             {0, ContentShake::kStepPixels},
                             {ContentShake::kStepPixels, 0}};
constexpr int kMovesPerRound = 4;

}  // namespace

// The shake is a child of the content widget, so it is destroyed with it.
ContentShake::ContentShake(QWidget* content) : QObject(content), content_(content) {
  timer_ = new QTimer(this);
  timer_->setInterval(kStepMs);
  connect(timer_, &QTimer::timeout, this, &ContentShake::step);
}

void ContentShake::start() {
  if (timer_->isActive()) {
    // A restart during a shake first snaps back to the old resting place, so rest_ is not
    // overwritten with an offset position.
    content_->move(rest_);
  } else {
    rest_ = content_->pos();
  }
  stepIndex_ = 0;
  moves_ = 0;
  timer_->start();
}

bool ContentShake::shaking() const { return timer_->isActive(); }

void ContentShake::step() {
  // With 5 rounds of 4 moves, ticks 1 to 20 move and tick 21 stops and restores the position.
  if (stepIndex_ >= kRounds * kMovesPerRound) {
    timer_->stop();
    content_->move(rest_);
    return;
  }
  content_->move(content_->pos() + kMoves[stepIndex_ % kMovesPerRound]);
  ++stepIndex_;
  ++moves_;
}

}  // namespace gui::room
