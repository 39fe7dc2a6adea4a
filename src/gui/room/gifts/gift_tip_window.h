#pragma once
// GiftTipWindow (form TfrmGiftInfoTip, object name "frmGiftInfoTip"): the small top-most
// window that tells about the gift under the mouse in the gift panel: name, price, what the
// receiver gets and the kind's line, in the wide or the compact layout gifts::makeGiftTip
// chooses. It never takes the focus; leaving it starts its close timer.

#include <QWidget>

#include "gifts/gift_item.h"

class QLabel;
class QTimer;

namespace gui::room {

class GiftTipWindow : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kCloseAfterMs = 300;

  GiftTipWindow(QWidget* parent, const QString& programFolder);

  // Shows the gift with the window's right edge at `rightX` and its top at `top` (global).
  void showGift(const gifts::GiftItem& gift, int rightX, int top);
  // The panel's list lost the mouse: close soon unless the mouse comes here.
  void startCloseTimer();
  std::int32_t shownGiftId() const { return giftId_; }
  QLabel* nameLabel() const { return name_; }
  QLabel* messageLabel() const { return message_; }

 protected:
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  QString programFolder_;
  std::int32_t giftId_ = 0;
  QLabel* picture_ = nullptr;
  QLabel* name_ = nullptr;
  QLabel* price_ = nullptr;
  QLabel* receiver_ = nullptr;
  QLabel* message_ = nullptr;
  QTimer* close_ = nullptr;
};

}  // namespace gui::room
