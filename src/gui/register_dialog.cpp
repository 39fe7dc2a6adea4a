/*
 * Collects a registration form and sends it to the configured login servers through the dialog's
 * own session endpoint, waiting for the answer without blocking the dialog. The constructor makes
 * a SessionDriver that accepts records only from addresses the RegisterExchange asked, and passes
 * each accepted record to that exchange. A 100 ms timer drives both. When the driver offers a wake
 * descriptor, a socket notifier also handles arrivals at once. The exchange reports back through
 * registrationFailed, which re-enables the button, or registered, which stores the new id and
 * accepts.
 */
#include "gui/register_dialog.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QSocketNotifier>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidgetAction>

#include "base/digest.h"
#include "base/gbk.h"
#include "base/hex.h"
#include "base/net_address.h"
#include "config/chat_cfg.h"
#include "gui/plain_label.h"
#include "gui/tick.h"
#include "net/packet_cipher.h"
#include "session/hall/login_form.h"

namespace gui {
namespace {
constexpr int kDispatchMs = 100;
constexpr int kHeadSize = 32;
constexpr int kHeadColumns = 10;

QLineEdit* edit(QWidget* parent, const char* name, int maxLength) {
  auto* e = new QLineEdit(parent);
  e->setObjectName(name);
  e->setMaxLength(maxLength);
  return e;
}

// Required fields get a leading asterisk and the "required" property for styling.
QLabel* label(QWidget* parent, const QString& text, bool required) {
  auto* l = plainLabel(required ? "* " + text : text, parent);
  if (required) l->setProperty("required", true);
  return l;
}
}  // namespace

RegisterDialog::RegisterDialog(config::ChatCfg& cfg, const net::PacketCipher& cipher,
                           QWidget* loginDialog)
    : QDialog(loginDialog), cfg_(cfg), cipher_(cipher) {
  setObjectName("frmRegister");
  setWindowTitle("用户注册");
  setModal(true);

  edtNickName_ = edit(this, "edt_NickName", 30);
  edtPwd_ = edit(this, "edt_Pwd", 32);
  edtPwd_->setEchoMode(QLineEdit::Password);
  edtPwds_ = edit(this, "edt_Pwds", 32);
  edtPwds_->setEchoMode(QLineEdit::Password);
  edtAge_ = new QSpinBox(this);
  edtAge_->setObjectName("edt_Age");
  edtAge_->setRange(18, 99);
  edtAge_->setValue(18);
  cbbSex_ = new QComboBox(this);
  cbbSex_->setObjectName("cbb_Sex");
  cbbSex_->addItems({"男", "女"});
  edtCountry_ = edit(this, "edt_Country", 50);
  edtProvince_ = edit(this, "edt_Province", 50);
  edtPhone_ = edit(this, "edt_Phone", 30);
  edtMobile_ = edit(this, "edt_Mobile", 30);
  edtQQ_ = edit(this, "edt_QQ", 30);
  edtEmail_ = edit(this, "edt_Email", 50);
  mmoNote_ = new QPlainTextEdit(this);
  mmoNote_->setObjectName("mmo_Note");
  mmoNote_->setFixedHeight(60);
  btnHead_ = new QToolButton(this);
  btnHead_->setObjectName("btn_Head");
  btnHead_->setIconSize(QSize(kHeadSize, kHeadSize));

  auto* form = new QFormLayout;
  form->addRow(label(this, "昵称：", true), edtNickName_);
  form->addRow(label(this, "密码：", true), edtPwd_);
  form->addRow(label(this, "确认密码：", true), edtPwds_);
  form->addRow(label(this, "头像：", false), btnHead_);
  form->addRow(label(this, "性别：", false), cbbSex_);
  form->addRow(label(this, "年龄：", false), edtAge_);
  form->addRow(label(this, "国家：", false), edtCountry_);
  form->addRow(label(this, "省份：", false), edtProvince_);
  form->addRow(label(this, "电话：", false), edtPhone_);
  form->addRow(label(this, "手机：", false), edtMobile_);
  form->addRow(label(this, "QQ：", false), edtQQ_);
  form->addRow(label(this, "电子邮件：", false), edtEmail_);
  form->addRow(label(this, "个人说明：", false), mmoNote_);
  btnRegister_ = new QPushButton("注册", this);
  btnRegister_->setObjectName("btn_Register");
  auto* btnCancel = new QPushButton("取消", this);
  btnCancel->setObjectName("btn_Cancel");
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(btnRegister_);
  buttons->addWidget(btnCancel);
  auto* column = new QVBoxLayout(this);
  column->addLayout(form);
  column->addLayout(buttons);
  connect(btnRegister_, &QPushButton::clicked, this, &RegisterDialog::btnRegisterClick);
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

  // FormCreate: the dialog's own endpoint, its 100 ms timer and the arrival signal that
  // hands it each answer as it comes. Only an answer from a login server the form went to
  // is believed.
  driver_ = std::make_unique<session::SessionDriver>(
      cipher_, base::SystemClock::instance(),
      [this](std::uint32_t ip, std::uint16_t port, std::span<const std::uint8_t>) {
        // Until exchange_ exists, no record is accepted. The exchange is created after the driver
        // because it needs the driver's sender.
        return exchange_ && exchange_->wasAsked(ip, port);
      },
      [this](base::TickMs, std::uint32_t, std::uint16_t, std::span<const std::uint8_t> record) {
        exchange_->dispatch(record);
      });
  exchange_ = std::make_unique<session::RegisterExchange>(cfg_.loginServers, base::adapterAddress(),
                                                          *this, driver_->sender());
  driver_->start(nowMs());
  dispatchTimer_ = new QTimer(this);
  dispatchTimer_->setInterval(kDispatchMs);
  connect(dispatchTimer_, &QTimer::timeout, this, &RegisterDialog::tick);
  // Without a wake descriptor, arrivals_ stays null and tick calls step on the driver instead of
  // tick.
  if (driver_->wakeFd() >= 0) {
    arrivals_ = new QSocketNotifier(driver_->wakeFd(), QSocketNotifier::Read, this);
    connect(arrivals_, &QSocketNotifier::activated, this, [this] { driver_->handleMessages(nowMs()); });
  }
  dispatchTimer_->start();
}

RegisterDialog::~RegisterDialog() {
  // The timer stops first, so no tick reaches the driver while it is stopping.
  dispatchTimer_->stop();
  driver_->stop();
}

void RegisterDialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Every show empties the text fields and the note and reloads the head menu. Age and sex keep
  // their values.
  for (QLineEdit* e : {edtNickName_, edtPwd_, edtPwds_, edtCountry_, edtProvince_, edtPhone_,
                       edtMobile_, edtQQ_, edtEmail_}) {
    e->clear();
  }
  mmoNote_->clear();
  loadHeads();
  if (parentWidget()) move(parentWidget()->geometry().center() - rect().center());
}

// The strip is cut into 32-pixel squares from left to right. For example, a 320-pixel strip gives
// 10 heads, filling one row of the 10-column grid. If the picture cannot be loaded, the head
// button gets no menu or icon.
void RegisterDialog::loadHeads() {
  QPixmap strip(QString::fromStdString(cfg_.appPath) + "Picture/User/UserHead_32.bmp");
  if (strip.isNull()) return;
  auto* menu = new QMenu(btnHead_);
  auto* grid = new QWidget(menu);
  auto* layout = new QGridLayout(grid);
  layout->setSpacing(2);
  const int count = strip.width() / kHeadSize;
  for (int i = 0; i < count; ++i) {
    auto* b = new QToolButton(grid);
    const QIcon icon(strip.copy(i * kHeadSize, 0, kHeadSize, kHeadSize));
    b->setIcon(icon);
    b->setIconSize(QSize(kHeadSize, kHeadSize));
    b->setAutoRaise(true);
    layout->addWidget(b, i / kHeadColumns, i % kHeadColumns);
    // The chosen index is the head's position in the strip, and it is sent as the picture number.
    connect(b, &QToolButton::clicked, this, [this, i, icon, menu] {
      headIndex_ = i;
      btnHead_->setIcon(icon);
      menu->close();
    });
    if (i == 0) btnHead_->setIcon(icon);
  }
  auto* action = new QWidgetAction(menu);
  action->setDefaultWidget(grid);
  menu->addAction(action);
  headIndex_ = 0;
  connect(btnHead_, &QToolButton::clicked, this, [menu] { menu->popup(QCursor::pos()); });
}

QString RegisterDialog::typedPassword() const { return edtPwd_->text(); }

void RegisterDialog::btnRegisterClick() {
  const std::string problem = session::checkRegistration(
      edtNickName_->text().toStdString(), edtPwd_->text().toStdString(), edtPwds_->text().toStdString());
  if (!problem.empty()) {
    QMessageBox::warning(this, "用户注册", QString::fromStdString(problem));
    return;
  }
  proto::Registration form;
  form.nick = edtNickName_->text().toStdString();
  // The password goes out as the hex MD5 of its GBK form, the same digest the login dialog makes.
  form.password = base::digestToHex(base::md5Text(base::utf8ToGbk(edtPwd_->text().toStdString())));
  form.picture = static_cast<std::int16_t>(headIndex_);
  form.sex = static_cast<std::int16_t>(cbbSex_->currentIndex());
  form.age = static_cast<std::int16_t>(edtAge_->value());
  form.country = edtCountry_->text().toStdString();
  form.province = edtProvince_->text().toStdString();
  form.phone = edtPhone_->text().toStdString();
  form.mobile = edtMobile_->text().toStdString();
  form.email = edtEmail_->text().toStdString();
  form.qq = edtQQ_->text().toStdString();
  form.note = mmoNote_->toPlainText().toStdString();
  // The button stays disabled while the exchange runs. Only registrationFailed re-enables it.
  btnRegister_->setEnabled(false);
  exchange_->start(nowMs(), std::move(form));
}

void RegisterDialog::tick() {
  // The driver runs the endpoint's resends every 500 ms, whatever this timer's rate.
  const auto now = nowMs();
  if (arrivals_) {
    driver_->tick(now);
  } else {
    driver_->step(now);
  }
  // The exchange is ticked after the driver, so it sees whatever the driver handled at this time.
  exchange_->tick(now);
}

void RegisterDialog::registrationFailed(const std::string& text) {
  btnRegister_->setEnabled(true);
  QMessageBox::warning(this, "用户注册", QString::fromStdString(text));
}

void RegisterDialog::registered(std::int32_t newUserId, const std::string& text) {
  newUserId_ = newUserId;
  QMessageBox::information(this, "用户注册", QString::fromStdString(text));
  // After acceptance, the login dialog reads newUserId and typedPassword to fill its boxes.
  accept();
}

}  // namespace gui
