#pragma once
// RoomPasswordDialog (the hall's DlgPwd, object name "DlgPwd"): asks for a room's password
// when the room server refused the entry without one.

#include <QDialog>

class QLineEdit;

namespace gui {

class RoomPasswordDialog : public QDialog {
  Q_OBJECT
 public:
  explicit RoomPasswordDialog(QWidget* parent);
  QString password() const;
  void setPassword(const QString& text);

 private:
  QLineEdit* edit_ = nullptr;
};

}  // namespace gui
