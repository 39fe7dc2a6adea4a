#pragma once
// LoginDialog (form TfrmLogin, object name "frmLogin"): shown before the hall when the
// program was not given credentials on its command line.

#include <QDialog>
#include <cstdint>
#include <string>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace config {
class ChatCfg;
class SkinSettings;
}  // namespace config

namespace net {
class PacketCipher;
}

namespace gui {

struct LoginResult {
  std::int32_t userId = 0;
  std::string passwordDigest;  // 32 lowercase hex digits, or empty for a guest
};

class LoginDialog : public QDialog {
  Q_OBJECT
 public:
  LoginDialog(config::ChatCfg& cfg, const config::SkinSettings& skin, const net::PacketCipher& cipher);

  const LoginResult& result() const { return result_; }

  // Controls by their names, for the program's tests.
  QComboBox* userIdBox() const { return edtUserID_; }
  QLineEdit* passwordBox() const { return edtUserPwd_; }
  QPushButton* loginButton() const { return btnLogin_; }
  QPushButton* guestButton() const { return btnTourist_; }

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;

 private:
  void placeControls();
  void fillPasswordFor(const QString& idText);
  void btnLoginClick();
  void btnTouristUserClick();
  void llbRegisterClick();
  void labDelUserClick();
  void showError(const QString& text);

  config::ChatCfg& cfg_;
  const config::SkinSettings& skin_;
  const net::PacketCipher& cipher_;
  LoginResult result_;
  QLabel* background_ = nullptr;
  QLabel* lblId_ = nullptr;
  QLabel* lblPwd_ = nullptr;
  QComboBox* edtUserID_ = nullptr;
  QLineEdit* edtUserPwd_ = nullptr;
  QCheckBox* cbMemPwd_ = nullptr;
  QPushButton* btnLogin_ = nullptr;
  QPushButton* btnCancel_ = nullptr;
  QPushButton* btnTourist_ = nullptr;
  QLabel* labDelUser_ = nullptr;
  QLabel* lblForgotPassword_ = nullptr;
  QLabel* llbRegister_ = nullptr;
  QPoint dragFrom_;
  bool shownOnce_ = false;
};

}  // namespace gui
