/*
 * Runs the points exchange dialog. confirm asks gifts::exchangeRefusal whether the typed amount
 * may be exchanged against the points given at construction. A refusal is kept in refusal_ and
 * shown in a timed message, and the dialog stays open. Otherwise exchangeRequested carries the
 * amount and the password, and the dialog is accepted.
 */
#include "gui/room/gifts/exchange_dialog.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>

#include "gifts/gift_forms.h"
#include "gui/plain_label.h"
#include "gui/timed_message.h"

namespace gui::room {

ExchangeDialog::ExchangeDialog(QWidget* parent, std::int32_t points) : QDialog(parent), points_(points) {
  setObjectName("frmExchange");
  setWindowTitle("兑礼");
  setWindowFlag(Qt::WindowStaysOnTopHint);
  auto* form = new QFormLayout(this);
  auto* held = plainLabel(QString::number(points), this);
  held->setObjectName("lblPoints");
  form->addRow(plainLabel("拥有积分数", this), held);
  amount_ = new QLineEdit(this);
  amount_->setObjectName("edtAmount");
  // Digits only, at most nine, so toLongLong always succeeds. Empty text reads as 0.
  amount_->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]{0,9}"), amount_));
  form->addRow(plainLabel("兑换积分数", this), amount_);
  password_ = new QLineEdit(this);
  password_->setObjectName("edtPassword");
  password_->setEchoMode(QLineEdit::Password);
  // Input beyond gifts::kExchangePasswordMaxChars is cut off by the edit itself.
  password_->setMaxLength(gifts::kExchangePasswordMaxChars);
  form->addRow(plainLabel("兑换密码", this), password_);
  form->addRow(plainLabel("兑换比率咨询客服或管理", this));
  auto* buttons = new QHBoxLayout;
  ok_ = new QPushButton("确定", this);
  ok_->setObjectName("btnOK");
  auto* cancel = new QPushButton("取消", this);
  buttons->addWidget(ok_);
  buttons->addWidget(cancel);
  form->addRow(buttons);
  connect(ok_, &QPushButton::clicked, this, &ExchangeDialog::confirm);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void ExchangeDialog::confirm() {
  const std::int64_t amount = amount_->text().toLongLong();
  // An empty string means the amount is allowed. Any other text is the message to show.
  const std::string refusal = gifts::exchangeRefusal(amount, points_);
  if (!refusal.empty()) {
    refusal_ = QString::fromStdString(refusal);
    TimedMessage::showMessage(this, gifts::kExchangeTitle, refusal_);
    return;
  }
  Q_EMIT exchangeRequested(amount, password_->text().toStdString());
  accept();
}

}  // namespace gui::room
