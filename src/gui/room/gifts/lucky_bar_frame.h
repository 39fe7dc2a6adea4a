#pragma once
// LuckyBarFrame (frame TframeLuckGift): the lucky-gift bar laid over the top of the private
// screen, 547 x 42, hidden until a lucky-gift result comes. It keeps ten lines, scrolls down
// a line two seconds after each and hides fifteen seconds after it was last used; the up
// and down buttons and a click on it count as use. The timing is chat::LuckyBarClock's; the
// frame only asks it on a short timer what is due.

#include <QWidget>
#include <functional>

#include "base/clock.h"
#include "chat/lucky_bar.h"
#include "chat/screen_model.h"

class QTimer;
class QToolButton;

namespace gui::room {

class ChatScreen;

class LuckyBarFrame : public QWidget {
  Q_OBJECT
 public:
  static constexpr QSize kSize{547, 42};
  static constexpr int kStepPixels = 4;
  static constexpr int kSteps = 10;
  static constexpr int kStepMs = 10;

  LuckyBarFrame(QWidget* parent, const QString& programFolder, const base::Clock& clock);
  ~LuckyBarFrame() override;

  // `ShowLuckInfo`: a line the room's gift desk made (safe HTML) appended, the bar brought up
  // over the screen.
  void showLuckLine(const std::string& html);
  ChatScreen* screen() const { return screen_; }
  const chat::ScreenModel& model() const { return model_; }
  QToolButton* upButton() const { return up_; }
  QToolButton* downButton() const { return down_; }

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void checkTimers();
  // Scrolls by 4 pixels ten times, 10 ms apart (one line of 40 pixels); negative: up.
  void scrollLine(int direction);
  void touched();

  const base::Clock& clock_;
  chat::LuckyBarClock timers_;
  chat::ScreenModel model_{chat::LuckyBarClock::kMaxRow};
  ChatScreen* screen_ = nullptr;
  QToolButton* up_ = nullptr;
  QToolButton* down_ = nullptr;
  QTimer* check_ = nullptr;
  QTimer* scroll_ = nullptr;
  int scrollStepsLeft_ = 0;
  int scrollDirection_ = 1;
};

}  // namespace gui::room
