#pragma once
// Applies a stream of values (a dragged slider) through base::LatestValueThrottle: at most
// one value per interval reaches `apply`, and the last one always does.

#include <QObject>
#include <functional>

#include "base/latest_value_throttle.h"

class QTimer;

namespace gui {

class ThrottledSetter : public QObject {
  Q_OBJECT
 public:
  static constexpr base::TickMs kDefaultIntervalMs = 50;

  ThrottledSetter(QObject* parent, const base::Clock& clock, std::function<void(int)> apply,
                  base::TickMs intervalMs = kDefaultIntervalMs);

  void set(int value);
  bool pending() const { return throttle_.pending(); }

 private:
  const base::Clock& clock_;
  std::function<void(int)> apply_;
  base::LatestValueThrottle throttle_;
  QTimer* timer_ = nullptr;
};

}  // namespace gui
