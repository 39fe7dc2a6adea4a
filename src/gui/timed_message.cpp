/*
 * Shows a non-modal, stay-on-top message sized to its text, whose button counts down and then
 * presses itself. The countdown object holds the timing and the button text; a 100 ms timer calls
 * step() to advance it with the system tick. Every route to closing (the button, the title-bar
 * close, expiry) ends in closeEvent, which stops the timer and runs the close callback. The dialog
 * then deletes itself because of WA_DeleteOnClose.
 */
#include "gui/timed_message.h"

#include <QCloseEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

#include "gui/plain_label.h"
#include "gui/tick.h"

namespace gui {
namespace {
constexpr int kDesignWidth = 288;
constexpr int kDesignHeight = 88;
constexpr int kMinimumWidth = kDesignWidth;
}  // namespace

TimedMessage* TimedMessage::showMessage(QWidget* mainWindow, const QString& title,
                                              const QString& text, std::function<void()> onClose) {
  // Qt owns the dialog through its parent and WA_DeleteOnClose, so the returned pointer is valid
  // only until the window closes.
  auto* w = new TimedMessage(mainWindow, title, text, std::move(onClose));
  w->show();
  return w;
}

TimedMessage::TimedMessage(QWidget* mainWindow, const QString& title, const QString& text,
                                 std::function<void()> onClose)
    : QDialog(mainWindow, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint |
                              Qt::WindowCloseButtonHint),
      onClose_(std::move(onClose)) {
  setAttribute(Qt::WA_DeleteOnClose);
  setObjectName("frmShowMessage");
  setWindowTitle(title);
  setModal(false);

  // Texts may come from a server: they are shown as they are, never as markup.
  lblMessage_ = plainLabel(text, this);
  lblMessage_->setObjectName("lblMessage");
  lblMessage_->adjustSize();
  // The width is the label's natural width plus 20 px on each side, never below the 288 px design
  // width. For example, a 300 px label gives 340, and a 100 px label gives 288.
  const int width = std::max(kMinimumWidth, lblMessage_->width() + 40);
  setFixedSize(width, kDesignHeight);
  lblMessage_->move((width - lblMessage_->width()) / 2, 18);

  btnOK_ = new QPushButton(this);
  btnOK_->setObjectName("btnOK");
  btnOK_->resize(80, 25);
  btnOK_->move((width - btnOK_->width()) / 2, kDesignHeight - btnOK_->height() - 12);
  connect(btnOK_, &QPushButton::clicked, this, &QDialog::close);

  // The countdown starts before the button text is first read, so the button shows its starting
  // text at once instead of after the first 100 ms tick.
  countdown_.start(nowMs());
  btnOK_->setText(QString::fromStdString(countdown_.buttonText()));
  timer_ = new QTimer(this);
  timer_->setInterval(100);
  connect(timer_, &QTimer::timeout, this, &TimedMessage::step);
  timer_->start();

  // Centred on the main window, or on the screen when there is none yet.
  const QRect area = mainWindow && mainWindow->isVisible() ? mainWindow->frameGeometry()
                                                           : screen()->availableGeometry();
  move(area.center() - QPoint(width / 2, kDesignHeight / 2));
}

void TimedMessage::step() {
  const bool expired = countdown_.tick(nowMs());
  btnOK_->setText(QString::fromStdString(countdown_.buttonText()));
  if (expired) {
    timer_->stop();
    // Expiry presses the button instead of closing directly, so timeout and a user click take the
    // same close path.
    btnOK_->click();
  }
}

QString TimedMessage::buttonText() const { return btnOK_->text(); }
QString TimedMessage::messageText() const { return lblMessage_->text(); }

void TimedMessage::closeEvent(QCloseEvent* event) {
  // The flag limits the timer stop and onClose_ to a single run, even when a close is delivered
  // more than once before deletion.
  if (!closed_) {
    closed_ = true;
    timer_->stop();
    if (onClose_) onClose_();
  }
  event->accept();
}

}  // namespace gui
