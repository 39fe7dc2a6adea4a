#pragma once
// RegisterDialog (form TfrmRegister, object name "frmRegister"): the registration form. It
// sends the form to the login servers one after the other through its own session driver
// until one answers.

#include <QDialog>
#include <memory>

#include "session/hall/register_exchange.h"
#include "session/session_driver.h"

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QSocketNotifier;
class QTimer;
class QToolButton;

namespace config {
class ChatCfg;
}
namespace net {
class PacketCipher;
}  // namespace net

namespace gui {

class RegisterDialog : public QDialog, public session::RegisterView {
  Q_OBJECT
 public:
  RegisterDialog(config::ChatCfg& cfg, const net::PacketCipher& cipher, QWidget* loginDialog);
  ~RegisterDialog() override;

  std::int32_t newUserId() const { return newUserId_; }
  QString typedPassword() const;

  void registrationFailed(const std::string& text) override;
  void registered(std::int32_t newUserId, const std::string& text) override;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void btnRegisterClick();
  void tick();
  void loadHeads();

  config::ChatCfg& cfg_;
  const net::PacketCipher& cipher_;
  std::unique_ptr<session::SessionDriver> driver_;
  // Readable when the dialog's channel has messages: they are handled at once.
  QSocketNotifier* arrivals_ = nullptr;
  std::unique_ptr<session::RegisterExchange> exchange_;
  QTimer* dispatchTimer_ = nullptr;
  QLineEdit *edtNickName_ = nullptr, *edtPwd_ = nullptr, *edtPwds_ = nullptr;
  QLineEdit *edtCountry_ = nullptr, *edtProvince_ = nullptr, *edtPhone_ = nullptr;
  QLineEdit *edtMobile_ = nullptr, *edtQQ_ = nullptr, *edtEmail_ = nullptr;
  QSpinBox* edtAge_ = nullptr;
  QComboBox* cbbSex_ = nullptr;
  QPlainTextEdit* mmoNote_ = nullptr;
  QToolButton* btnHead_ = nullptr;
  QPushButton* btnRegister_ = nullptr;
  int headIndex_ = 0;
  std::int32_t newUserId_ = 0;
};

}  // namespace gui
