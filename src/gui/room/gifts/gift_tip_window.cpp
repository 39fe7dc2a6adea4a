/*
 * Fills and places the floating gift tip. The constructor builds the labels and a single-shot
 * timer whose timeout hides the window. showGift stops that timer, refills the labels and picture
 * from gifts::makeGiftTip only when the gift changed or the tip was hidden, then moves and shows
 * it. startCloseTimer and the mouse leaving restart the timer, and the mouse entering stops it, so
 * the tip stays while the pointer travels from the panel onto it.
 */
#include "gui/room/gifts/gift_tip_window.h"

#include <QFile>
#include <QLabel>
#include <QTimer>

#include "gifts/gift_tip.h"
#include "gui/plain_label.h"

namespace gui::room {

GiftTipWindow::GiftTipWindow(QWidget* parent, const QString& programFolder)
    : QWidget(parent, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      programFolder_(programFolder) {
  setObjectName("frmGiftInfoTip");
  // With the ToolTip flag, this keeps the keyboard focus in the room window when the tip appears.
  setAttribute(Qt::WA_ShowWithoutActivating);
  // Without this attribute a plain QWidget does not paint the style sheet's background and border.
  setAttribute(Qt::WA_StyledBackground);
  setStyleSheet("#frmGiftInfoTip{background:#fffef0;border:1px solid #c8b46e;}");
  picture_ = plainLabel(QString(), this);
  picture_->setObjectName("imgGift");
  picture_->setScaledContents(true);
  name_ = plainLabel(QString(), this);
  name_->setObjectName("lblGiftName");
  name_->setStyleSheet("font-weight:bold;");
  price_ = plainLabel(QString(), this);
  price_->setObjectName("lblPrice");
  receiver_ = plainLabel(QString(), this);
  receiver_->setObjectName("lblReceiverValue");
  message_ = plainLabel(QString(), this);
  message_->setObjectName("lblMessage");
  message_->setStyleSheet("color:#c01c28;");
  close_ = new QTimer(this);
  close_->setSingleShot(true);
  close_->setInterval(kCloseAfterMs);
  // The timeout only hides the window, so the same labels are reused for the next gift.
  connect(close_, &QTimer::timeout, this, &QWidget::hide);
}

void GiftTipWindow::showGift(const gifts::GiftItem& gift, int rightX, int top) {
  close_->stop();
  // Same gift while the tip is visible: only the position is refreshed, so the picture is not
  // reloaded.
  if (gift.giftId != giftId_ || !isVisible()) {
    giftId_ = gift.giftId;
    const gifts::GiftTip tip = gifts::makeGiftTip(gift);
    name_->setText(QString::fromStdString(tip.name));
    price_->setText(QString::fromStdString(tip.priceText));
    receiver_->setText(QString::fromStdString(tip.receiverText));
    message_->setText(QString::fromStdString(tip.message));
    message_->setVisible(tip.messageVisible);
    const QString file = programFolder_ + "Picture/Gift/" + QString::fromStdString(gift.pictureFile);
    // An empty name or a missing file clears the picture, so the previous gift's picture never
    // shows.
    picture_->setPixmap(!gift.pictureFile.empty() && QFile::exists(file) ? QPixmap(file) : QPixmap());
    setFixedSize(tip.clientWidth, tip.clientHeight);
    // Labels are fitted to their new texts before placing them. The wide layout centres the name
    // with that width: a client width of 194 and a name of 60 put it at x 67.
    for (QLabel* l : {name_, price_, receiver_, message_}) l->adjustSize();
    if (tip.wideLayout) {
      name_->move((tip.clientWidth - name_->width()) / 2, 6);
      picture_->setGeometry(12, 27, 170, 55);
      price_->move(12, 92);
      receiver_->move(12, 115);
      message_->move(12, 138);
    } else {
      picture_->setGeometry(7, 7, 65, 65);
      name_->move(79, 12);
      price_->move(79, 33);
      receiver_->move(79, 54);
      message_->move(7, 79);
    }
  }
  // The left edge is rightX minus the fixed width: rightX 800 with width 194 gives x 606.
  move(rightX - width(), top);
  show();
}

void GiftTipWindow::startCloseTimer() { close_->start(); }

void GiftTipWindow::enterEvent(QEnterEvent* event) {
  close_->stop();
  QWidget::enterEvent(event);
}

void GiftTipWindow::leaveEvent(QEvent* event) {
  close_->start();
  QWidget::leaveEvent(event);
}

}  // namespace gui::room
