#pragma once
// ExchangeDialog (object name "frmExchange", caption "兑礼"): exchanging points for coins.
// It shows "拥有积分数" (the points held) and asks "兑换积分数" and "兑换密码"; "确定" refuses
// an amount of 0 or less, or above the points, in the timed message titled "兑换积分", and
// otherwise reports the amount and the password and closes.

#include <QDialog>
#include <cstdint>
#include <string>

class QLabel;
class QLineEdit;
class QPushButton;

namespace gui::room {

class ExchangeDialog : public QDialog {
  Q_OBJECT
 public:
  ExchangeDialog(QWidget* parent, std::int32_t points);
  QLineEdit* amountEdit() const { return amount_; }
  QLineEdit* passwordEdit() const { return password_; }
  QPushButton* okButton() const { return ok_; }
  // The last refusal shown, for whoever watches the dialog.
  const QString& refusal() const { return refusal_; }

 Q_SIGNALS:
  void exchangeRequested(std::int64_t amount, const std::string& password);

 private:
  void confirm();

  std::int32_t points_;
  QLineEdit* amount_ = nullptr;
  QLineEdit* password_ = nullptr;
  QPushButton* ok_ = nullptr;
  QString refusal_;
};

}  // namespace gui::room
