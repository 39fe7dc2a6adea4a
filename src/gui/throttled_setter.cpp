#include "gui/throttled_setter.h"

#include <QTimer>

namespace gui {

ThrottledSetter::ThrottledSetter(QObject* parent, const base::Clock& clock, std::function<void(int)> apply,
                                 base::TickMs intervalMs)
    : QObject(parent), clock_(clock), apply_(std::move(apply)), throttle_(intervalMs) {
  timer_ = new QTimer(this);
  // A fifth of the interval: the waiting value goes out soon after it may.
  timer_->setInterval(static_cast<int>(intervalMs / 5 + 1));
  connect(timer_, &QTimer::timeout, this, [this] {
    if (auto value = throttle_.tick(clock_.now())) apply_(*value);
    if (!throttle_.pending()) timer_->stop();
  });
}

void ThrottledSetter::set(int value) {
  if (auto now = throttle_.offer(value, clock_.now())) apply_(*now);
  if (throttle_.pending() && !timer_->isActive()) timer_->start();
}

}  // namespace gui
