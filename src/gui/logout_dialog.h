#pragma once
// LogoutDialog (form TfrmLogout, object name "frmLogout"): asked when the hall closes —
// switch account, leave the hall, or stay.

#include <QDialog>
#include <QString>

class QPushButton;

namespace gui {

class LogoutDialog : public QDialog {
  Q_OBJECT
 public:
  enum Choice { Cancel = 0, SwitchAccount = 10, Leave = 11 };

  // `appPath` is the program folder; `logoutAdvUrl` opens when the picture is clicked.
  LogoutDialog(QWidget* hall, const QString& appPath, const QString& logoutAdvUrl);

  Choice choice() const { return choice_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void finishWith(Choice choice);

  QString logoutAdvUrl_;
  Choice choice_ = Cancel;
  QWidget* picture_ = nullptr;
};

}  // namespace gui
