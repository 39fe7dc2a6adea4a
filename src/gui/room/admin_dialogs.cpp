#include "gui/room/admin_dialogs.h"

#include <algorithm>

#include <QButtonGroup>
#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "chat/welcome_style.h"
#include "gui/plain_label.h"
#include "session/admin_forms.h"

namespace gui::room {

namespace {

QDialogButtonBox* okCancel(QDialog* dialog) {
  auto* box = new QDialogButtonBox(dialog);
  box->addButton("确定", QDialogButtonBox::AcceptRole)->setObjectName("btnOK");
  box->addButton("取消", QDialogButtonBox::RejectRole)->setObjectName("btnCancel");
  QObject::connect(box, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
  QObject::connect(box, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
  return box;
}

}  // namespace

AddUserDialog::AddUserDialog(QWidget* parent, const QString& caption) : QDialog(parent) {
  setObjectName("frmAddUser");
  setWindowTitle(caption);
  setWindowFlag(Qt::WindowStaysOnTopHint);
  auto* column = new QVBoxLayout(this);
  edit_ = new QLineEdit(this);
  edit_->setObjectName("edtUserID");
  column->addWidget(plainLabel("用户号码:", this));
  column->addWidget(edit_);
  column->addWidget(okCancel(this));
}

void AddUserDialog::accept() {
  auto id = session::acceptUserIdText(edit_->text().toStdString());
  if (!id) return;
  userId_ = *id;
  QDialog::accept();
}

AddBlackIPDialog::AddBlackIPDialog(QWidget* parent) : QDialog(parent) {
  setObjectName("frmAddBlackIP");
  setWindowTitle("添加黑IP");
  setWindowFlag(Qt::WindowStaysOnTopHint);
  auto* column = new QVBoxLayout(this);
  single_ = new QRadioButton("单个IP地址", this);
  single_->setObjectName("rbSingle");
  range_ = new QRadioButton("连续IP地址", this);
  range_->setObjectName("rbRange");
  auto* group = new QButtonGroup(this);
  group->addButton(single_);
  group->addButton(range_);
  single_->setChecked(true);
  edtIP_ = new QLineEdit(this);
  edtIP_->setObjectName("edtIP");
  edtStart_ = new QLineEdit(this);
  edtStart_->setObjectName("edtStartIP");
  edtEnd_ = new QLineEdit(this);
  edtEnd_->setObjectName("edtEndIP");
  auto* form = new QFormLayout;
  form->addRow(single_);
  form->addRow("IP地址:", edtIP_);
  form->addRow(range_);
  form->addRow("开始IP:", edtStart_);
  form->addRow("结束IP:", edtEnd_);
  column->addLayout(form);
  error_ = plainLabel(QString(), this);
  error_->setObjectName("lblError");
  error_->setStyleSheet("color:#c00000;");
  column->addWidget(error_);
  column->addWidget(okCancel(this));
  connect(single_, &QRadioButton::toggled, this, &AddBlackIPDialog::modeChanged);
  connect(range_, &QRadioButton::toggled, this, &AddBlackIPDialog::modeChanged);
  modeChanged();
}

void AddBlackIPDialog::modeChanged() {
  const bool single = single_->isChecked();
  edtIP_->setEnabled(single);
  edtStart_->setEnabled(!single);
  edtEnd_->setEnabled(!single);
}

void AddBlackIPDialog::accept() {
  session::BlackIPInput input;
  input.mode = single_->isChecked() ? session::BlackIPMode::Single : session::BlackIPMode::Range;
  input.single = edtIP_->text().toStdString();
  input.first = edtStart_->text().toStdString();
  input.last = edtEnd_->text().toStdString();
  const session::BlackIPOutcome out = session::acceptBlackIP(input);
  if (!out.accepted) {
    error_->setText(QString::fromStdString(out.error));
    return;
  }
  ipStart_ = out.first;
  ipEnd_ = out.last;
  QDialog::accept();
}

WelcomeStyleDialog::WelcomeStyleDialog(QWidget* parent, const QString& style) : QDialog(parent) {
  setObjectName("frmWelcomeStyle");
  setWindowTitle("字体");
  const chat::WelcomeStyle current = chat::parseWelcomeStyle(style.toStdString());
  color_ = current.color;
  auto* form = new QFormLayout(this);
  font_ = new QComboBox(this);
  for (auto name : chat::kWelcomeFonts) font_->addItem(QString::fromUtf8(name.data(), static_cast<int>(name.size())));
  font_->setCurrentIndex(std::max(0, chat::welcomeFontIndex(current.fontName)));
  shape_ = new QComboBox(this);
  for (auto name : chat::kWelcomeShapes) shape_->addItem(QString::fromUtf8(name.data(), static_cast<int>(name.size())));
  shape_->setCurrentIndex(current.shape);
  size_ = new QComboBox(this);
  for (int size : chat::kWelcomeSizes) size_->addItem(QString::number(size));
  size_->setCurrentIndex(chat::welcomeSizeIndex(current.size));
  auto* color = new QPushButton("颜色", this);
  form->addRow("字体:", font_);
  form->addRow("字形:", shape_);
  form->addRow("大小:", size_);
  form->addRow(color);
  form->addRow(okCancel(this));
  auto preview = [this] { Q_EMIT previewed(this->style()); };
  for (QComboBox* box : {font_, shape_, size_}) {
    connect(box, &QComboBox::currentIndexChanged, this, preview);
  }
  connect(color, &QPushButton::clicked, this, [this, preview] {
    // The style keeps 0x00BBGGRR; the colour dialog speaks RGB.
    const QColor start(color_ & 0xFF, (color_ >> 8) & 0xFF, (color_ >> 16) & 0xFF);
    const QColor chosen = QColorDialog::getColor(start, this);
    if (!chosen.isValid()) return;
    color_ = static_cast<std::uint32_t>(chosen.red()) | (static_cast<std::uint32_t>(chosen.green()) << 8) |
             (static_cast<std::uint32_t>(chosen.blue()) << 16);
    preview();
  });
}

QString WelcomeStyleDialog::style() const {
  chat::WelcomeStyle s;
  s.fontName = font_->currentText().toStdString();
  s.shape = shape_->currentIndex();
  s.size = size_->currentText().toInt();
  s.color = color_;
  return QString::fromStdString(chat::composeWelcomeStyle(s));
}

bool confirmForceClear(QWidget* parent, const QString& question) {
  QMessageBox box(QMessageBox::Question, "提示", question, QMessageBox::NoButton, parent);
  box.setObjectName("frmReqAllclear");
  box.setTextFormat(Qt::PlainText);
  QPushButton* yes = box.addButton("确认", QMessageBox::AcceptRole);
  box.addButton("取消", QMessageBox::RejectRole);
  box.exec();
  return box.clickedButton() == yes;
}

}  // namespace gui::room
