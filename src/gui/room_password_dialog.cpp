/*
 * A modal dialog with one masked line edit for a room password and OK and Cancel buttons. The
 * caller runs it and reads password() after acceptance, and may prefill the field with setPassword
 * first.
 */
#include "gui/room_password_dialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "gui/plain_label.h"

namespace gui {

// The room password travels in a 20-byte field.
constexpr int kRoomPasswordMax = 20;

RoomPasswordDialog::RoomPasswordDialog(QWidget* parent) : QDialog(parent) {
  setObjectName("DlgPwd");
  setWindowTitle("进入房间");
  setModal(true);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(plainLabel("请输入房间密码：", this));
  edit_ = new QLineEdit(this);
  edit_->setObjectName("edtRoomPwd");
  edit_->setEchoMode(QLineEdit::Password);
  // Typing stops at 20 characters, and QLineEdit also truncates a longer text given to
  // setPassword.
  edit_->setMaxLength(kRoomPasswordMax);
  layout->addWidget(edit_);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons->button(QDialogButtonBox::Ok)->setText("确定");
  buttons->button(QDialogButtonBox::Cancel)->setText("取消");
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);
  setFixedWidth(280);
}

QString RoomPasswordDialog::password() const { return edit_->text(); }
void RoomPasswordDialog::setPassword(const QString& text) { edit_->setText(text); }

}  // namespace gui
