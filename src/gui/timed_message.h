#pragma once
// TimedMessage (form TfrmShowMessage, object name "frmShowMessage"): a message that does not
// block. It stays on top, centred on the main window, and presses its own button after
// counting down from 5.

#include <QDialog>
#include <functional>

#include "session/message_countdown.h"

class QLabel;
class QPushButton;
class QTimer;

namespace gui {

class TimedMessage : public QDialog {
  Q_OBJECT
 public:
  // Creates, shows and forgets the window: it frees itself when closed, after `onClose` ran.
  static TimedMessage* showMessage(QWidget* mainWindow, const QString& title, const QString& text,
                                      std::function<void()> onClose = {});

  TimedMessage(QWidget* mainWindow, const QString& title, const QString& text,
                  std::function<void()> onClose);

  QString buttonText() const;
  QString messageText() const;

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void step();

  QLabel* lblMessage_ = nullptr;
  QPushButton* btnOK_ = nullptr;
  QTimer* timer_ = nullptr;
  session::MessageCountdown countdown_;
  std::function<void()> onClose_;
  bool closed_ = false;
};

}  // namespace gui
