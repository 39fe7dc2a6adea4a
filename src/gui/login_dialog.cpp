/*
 * Builds the frameless login form, fills the id box from the saved logins and the password box
 * from the config for the chosen id, and turns a valid entry into a LoginResult of user id and
 * password digest before accepting. The constructor makes and wires the controls. The first show
 * places them from the skin's layout values and centres the dialog. The event filter limits the
 * keys typed into the id box and turns releases on the three link labels into their actions. Guest
 * login accepts with an empty result, and registration and record removal refill the boxes
 * afterwards. With no frame, the dialog is dragged by pressing anywhere on it.
 */
#include "gui/login_dialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainterPath>
#include <QPixmap>
#include <QProcess>
#include <QPushButton>
#include <QRegion>
#include <QScreen>
#include <QUrl>

#include "base/digest.h"
#include "base/gbk.h"
#include "base/hex.h"
#include "config/chat_cfg.h"
#include "config/saved_logins.h"
#include "config/skin_settings.h"
#include "gui/plain_label.h"
#include "gui/register_dialog.h"
#include "session/hall/login_form.h"
#include "session/hall/saved_login_removal.h"

namespace gui {
namespace {
constexpr int kPasswordMax = 32;
constexpr int kCornerRadius = 5;

// Makes a plain-text label that looks like a link through the "link" property and a hand cursor.
// Clicking it does nothing by itself, so each such label also needs the dialog's event filter,
// which the constructor installs.
QLabel* linkLabel(QWidget* parent, const char* name, const QString& text) {
  auto* l = plainLabel(text, parent);
  l->setObjectName(name);
  l->setProperty("link", true);
  l->setCursor(Qt::PointingHandCursor);
  return l;
}
}  // namespace

LoginDialog::LoginDialog(config::ChatCfg& cfg, const config::SkinSettings& skin,
                     const net::PacketCipher& cipher)
    : QDialog(nullptr, Qt::Dialog | Qt::FramelessWindowHint), cfg_(cfg), skin_(skin), cipher_(cipher) {
  setObjectName("frmLogin");
  setWindowTitle("登录");
  QApplication::setApplicationName("登录");

  background_ = plainLabel(QString(), this);
  background_->setObjectName("imgBackground");
  // The dialog takes the picture's size, or 380 by 300 when the picture cannot be loaded. The
  // background label covers the whole dialog either way.
  QPixmap picture(QString::fromStdString(cfg_.appPath) + "Picture/Login.png");
  if (!picture.isNull()) {
    background_->setPixmap(picture);
    setFixedSize(picture.size());
  } else {
    setFixedSize(380, 300);
  }
  background_->setGeometry(0, 0, width(), height());

  lblId_ = plainLabel("号码：", this);
  lblPwd_ = plainLabel("密码：", this);
  edtUserID_ = new QComboBox(this);
  edtUserID_->setObjectName("edtUserID");
  edtUserID_->setEditable(true);
  edtUserID_->setInsertPolicy(QComboBox::NoInsert);
  // The filter goes on the combo's line edit, not on the combo, because key presses go to the
  // edit.
  edtUserID_->lineEdit()->installEventFilter(this);
  edtUserPwd_ = new QLineEdit(this);
  edtUserPwd_->setObjectName("edtUserPwd");
  edtUserPwd_->setEchoMode(QLineEdit::Password);
  edtUserPwd_->setMaxLength(kPasswordMax);
  cbMemPwd_ = new QCheckBox("记住密码", this);
  cbMemPwd_->setObjectName("CBMemPwd");
  btnLogin_ = new QPushButton("登录", this);
  btnLogin_->setObjectName("btnLogin");
  btnLogin_->setDefault(true);
  btnCancel_ = new QPushButton("取消", this);
  btnCancel_->setObjectName("btnCancel");
  btnTourist_ = new QPushButton("游客登录", this);
  btnTourist_->setObjectName("btn_TouristUser");
  labDelUser_ = linkLabel(this, "LabDelUser", "删除记录");
  lblForgotPassword_ = linkLabel(this, "lblForgotPassword", "忘记密码?");
  llbRegister_ = linkLabel(this, "llbRegister", "申请号码");
  for (QLabel* l : {labDelUser_, lblForgotPassword_, llbRegister_}) l->installEventFilter(this);

  // FormCreate: the saved ids, the first selected, and the remembered switch.
  for (const auto& id : config::readSavedLogins(cfg_.appPath)) {
    edtUserID_->addItem(QString::fromStdString(id));
  }
  cbMemPwd_->setChecked(cfg_.savePwd);
  // Connected before the first selection, so any change of the id text loads that id's saved
  // password. The explicit call below fills the first id's password directly after it is selected.
  connect(edtUserID_, &QComboBox::editTextChanged, this, &LoginDialog::fillPasswordFor);
  if (edtUserID_->count() > 0) {
    edtUserID_->setCurrentIndex(0);
    fillPasswordFor(edtUserID_->currentText());
  }

  connect(btnLogin_, &QPushButton::clicked, this, &LoginDialog::btnLoginClick);
  connect(btnCancel_, &QPushButton::clicked, this, &QDialog::reject);
  connect(btnTourist_, &QPushButton::clicked, this, &LoginDialog::btnTouristUserClick);

  // Rounded corners.
  QPainterPath path;
  // The mask is cut from rect(), so it must come after the fixed size is set. A later size change
  // would not reshape it.
  path.addRoundedRect(QRectF(rect()), kCornerRadius, kCornerRadius);
  setMask(QRegion(path.toFillPolygon().toPolygon()));
}

void LoginDialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Placement, focus, centring and the updater run only on the first show. The guest button's
  // visibility also depends on clientId being 0 at that moment.
  if (shownOnce_) return;
  shownOnce_ = true;
  btnTourist_->setVisible(cfg_.clientId == 0);
  placeControls();
  edtUserID_->setFocus();
  move(screen()->availableGeometry().center() - rect().center());
  // The updater runs beside the program when it is installed; the dialog does not wait.
  const QString updater = QString::fromStdString(cfg_.appPath) + "Refrex";
  // Started detached with "/s" only if that file exists and is executable. Its result is not
  // checked.
  if (QFileInfo(updater).isExecutable()) QProcess::startDetached(updater, {"/s"});
}

// Each control's rectangle comes from four skin values named after its stem. For example,
// "edit_id" reads edit_id_left, edit_id_top, edit_id_width and edit_id_height.
void LoginDialog::placeControls() {
  struct Place {
    const char* stem;
    QWidget* control;
  };
  const Place places[] = {{"lable_pwd", lblPwd_},        {"lable_id", lblId_},
                          {"edit_id", edtUserID_},       {"edit_pwd", edtUserPwd_},
                          {"lable_del", labDelUser_},    {"lable_forgotpwd", lblForgotPassword_},
                          {"check_pwd", cbMemPwd_},      {"lable_register", llbRegister_},
                          {"btn_tourist", btnTourist_},  {"btn_login", btnLogin_},
                          {"btn_cancel", btnCancel_}};
  for (const auto& p : places) {
    const std::string stem = p.stem;
    p.control->setGeometry(skin_.layoutValue(stem + "_left"), skin_.layoutValue(stem + "_top"),
                           skin_.layoutValue(stem + "_width"), skin_.layoutValue(stem + "_height"));
  }
}

void LoginDialog::fillPasswordFor(const QString& idText) {
  std::int32_t userId = 0;
  // Empty text, text that parseUserId rejects, or a negative id leaves the password box as it is.
  // Otherwise the config loads that id's saved password and the box shows it.
  if (idText.isEmpty() || !session::parseUserId(idText.toStdString(), userId) || userId < 0) return;
  cfg_.loadUserPassword(userId);
  edtUserPwd_->setText(QString::fromStdString(cfg_.savedPassword));
}

bool LoginDialog::eventFilter(QObject* watched, QEvent* event) {
  if (watched == edtUserID_->lineEdit() && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    const QString text = key->text();
    // Editing and moving keys pass; of the typed characters only digits and backspace do.
    if (!text.isEmpty() && text.at(0).isPrint() &&
        !session::acceptUserIdKey(static_cast<char32_t>(text.at(0).unicode()))) {
      return true;
    }
  }
  // A release on a link label runs its action, and the event still goes on to the base filter. The
  // forgot-password link does nothing when the config has no address.
  if (event->type() == QEvent::MouseButtonRelease) {
    if (watched == labDelUser_) labDelUserClick();
    if (watched == lblForgotPassword_ && !cfg_.forgotPassword.empty()) {
      QDesktopServices::openUrl(QUrl(QString::fromStdString(cfg_.forgotPassword)));
    }
    if (watched == llbRegister_) llbRegisterClick();
  }
  return QDialog::eventFilter(watched, event);
}

void LoginDialog::mousePressEvent(QMouseEvent* event) {
  // Keeps the press's offset from the window's corner, so the moves below keep the same point of
  // the dialog under the cursor.
  dragFrom_ = event->globalPosition().toPoint() - frameGeometry().topLeft();
}

void LoginDialog::mouseMoveEvent(QMouseEvent* event) {
  if (event->buttons() & Qt::LeftButton) move(event->globalPosition().toPoint() - dragFrom_);
}

void LoginDialog::showError(const QString& text) {
  QMessageBox box(QMessageBox::Critical, "登录", text, QMessageBox::Ok, this);
  box.setObjectName("loginMessage");
  // The text comes from checkLogin's message, so it is shown as plain text rather than guessed
  // markup.
  box.setTextFormat(Qt::PlainText);
  box.button(QMessageBox::Ok)->setText("确定");
  box.exec();
}

void LoginDialog::btnLoginClick() {
  const std::string idText = edtUserID_->currentText().toStdString();
  const std::string pwdText = edtUserPwd_->text().toStdString();
  // checkLogin decides the error message and the follow-up: whether both boxes are cleared and
  // whether focus goes back to the id box.
  const auto check = session::checkLogin(idText, pwdText);
  if (check.result != session::LoginCheck::Result::Ok) {
    showError(QString::fromStdString(check.message));
    if (check.clearBoxes) {
      edtUserID_->setEditText(QString());
      edtUserPwd_->clear();
    }
    if (check.focusUserId) edtUserID_->setFocus();
    return;
  }
  cfg_.rememberPassword = cbMemPwd_->isChecked();
  cfg_.typedPassword = std::string(session::trimmed(pwdText));
  result_.userId = check.userId;
  // The digest is the hex MD5 of the trimmed password after conversion from UTF-8 to GBK. The
  // trimmed plain text stays in the config as typedPassword.
  result_.passwordDigest = base::digestToHex(base::md5Text(base::utf8ToGbk(cfg_.typedPassword)));
  cfg_.storeSavePwd(cbMemPwd_->isChecked());
  accept();
}

void LoginDialog::btnTouristUserClick() {
  // A guest leaves with userId 0 and an empty digest.
  result_ = {};
  accept();
}

void LoginDialog::llbRegisterClick() {
  // On a successful registration, the new id and the typed password fill the boxes. The user still
  // has to press login.
  RegisterDialog dlg(cfg_, cipher_, this);
  if (dlg.exec() == QDialog::Accepted) {
    edtUserID_->setEditText(QString::number(dlg.newUserId()));
    edtUserPwd_->setText(dlg.typedPassword());
  }
}

void LoginDialog::labDelUserClick() {
  const QString idText = edtUserID_->currentText();
  if (idText.isEmpty()) return;
  QMessageBox ask(QMessageBox::Question, "删除记录", "此操作将删除该帐号的所有信息",
                  QMessageBox::Ok | QMessageBox::Cancel, this);
  ask.button(QMessageBox::Ok)->setText("确定");
  ask.button(QMessageBox::Cancel)->setText("取消");
  if (ask.exec() != QMessageBox::Ok) return;
  // The saved record is removed by the text as typed, but the list entry is searched with the text
  // trimmed. If ids remain, the first is selected and its password loaded; if none remain, both
  // boxes are emptied.
  session::removeSavedLogin(cfg_.appPath, idText.toStdString());
  const int at = edtUserID_->findText(idText.trimmed());
  if (at >= 0) edtUserID_->removeItem(at);
  if (edtUserID_->count() > 0) {
    edtUserID_->setCurrentIndex(0);
    fillPasswordFor(edtUserID_->currentText());
  } else {
    edtUserID_->setEditText(QString());
    edtUserPwd_->clear();
  }
}

}  // namespace gui
