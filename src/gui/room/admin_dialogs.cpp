/*
 * Builds the small dialogs of room administration and the force-clear question. The two input
 * dialogs override accept: they hand the typed text to a session-side check, stay open when it is
 * refused, and otherwise keep the parsed result for the caller to read after the dialog closes.
 * The welcome style dialog turns a style text into four list selections (setStyle) and back
 * (style). Colours travel as item data with red in the low byte and blue in bits 16 to 23. A final
 * sentinel item opens a colour picker, and lastColour_ remembers the selection to go back to when
 * the picker is cancelled.
 */
#include "gui/room/admin_dialogs.h"

#include <algorithm>

#include <QButtonGroup>
#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QPixmap>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "base/text.h"
#include "chat/welcome_style.h"
#include "gui/plain_label.h"
#include "session/admin/admin_forms.h"

namespace gui::room {

namespace {

// The box's accepted and rejected signals are routed to the dialog's accept and reject. Calling
// through the member pointer dispatches virtually, so a subclass that overrides accept gets its
// check run when "确定" is pressed.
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

// When the text is refused, the dialog stays open and userId_ keeps its earlier value, which is 0
// before any success.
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
  // The group is exclusive by default, so from here on exactly one of the two modes is checked.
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
  // A switch toggles both buttons, so modeChanged runs twice. It reads the current state each
  // time, so the second run gives the same result.
  connect(single_, &QRadioButton::toggled, this, &AddBlackIPDialog::modeChanged);
  connect(range_, &QRadioButton::toggled, this, &AddBlackIPDialog::modeChanged);
  // setChecked ran before these connections, so this call sets the first enabled state of the
  // fields.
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
  // All three fields are copied whatever the mode, the disabled ones included.
  input.single = edtIP_->text().toStdString();
  input.first = edtStart_->text().toStdString();
  input.last = edtEnd_->text().toStdString();
  const session::BlackIPOutcome out = session::acceptBlackIP(input);
  // On refusal the message goes to the red label and the dialog stays open. ipStart_ and ipEnd_
  // are left unchanged.
  if (!out.accepted) {
    error_->setText(QString::fromStdString(out.error));
    return;
  }
  ipStart_ = out.first;
  ipEnd_ = out.last;
  QDialog::accept();
}

namespace {

constexpr QSize kWelcomeStyleSize(270, 220);
// The last item of the colour list asks for any other colour.
constexpr std::uint32_t kOtherColour = 0xFFFFFFFF;

// A string_view need not end in a null, so its length is passed explicitly.
QString fromView(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<int>(text.size())); }

// Unpacks the low byte as red. For example, 0x0000FF fills the 14-pixel square with pure red.
QIcon swatch(std::uint32_t bgr) {
  QPixmap square(14, 14);
  square.fill(QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF));
  return QIcon(square);
}

}  // namespace

WelcomeStyleDialog::WelcomeStyleDialog(QWidget* parent, const QString& style) : QDialog(parent) {
  setObjectName("frmWelcomeStyle");
  setWindowTitle("字体设置");
  setWindowFlag(Qt::WindowStaysOnTopHint);
  resize(kWelcomeStyleSize);
  auto* form = new QFormLayout;
  font_ = new QComboBox(this);
  font_->setObjectName("cbbFont");
  // Font and shape names come as string_views; size items hold the number as text, which style()
  // reads back with toInt.
  for (auto name : chat::kWelcomeFonts) font_->addItem(fromView(name));
  shape_ = new QComboBox(this);
  shape_->setObjectName("cbbShape");
  for (auto name : chat::kWelcomeShapes) shape_->addItem(fromView(name));
  size_ = new QComboBox(this);
  size_->setObjectName("cbbSize");
  for (int size : chat::kWelcomeSizes) size_->addItem(QString::number(size));
  colour_ = new QComboBox(this);
  colour_->setObjectName("cbbColour");
  for (const chat::NamedColour& c : chat::kWelcomeColours) colour_->addItem(swatch(c.value), fromView(c.name), c.value);
  colour_->addItem("其他颜色...", kOtherColour);
  form->addRow("字体：", font_);
  form->addRow("字形：", shape_);
  form->addRow("大小：", size_);
  form->addRow("颜色：", colour_);

  default_ = new QPushButton("默认", this);
  default_->setObjectName("btnDefault");
  preview_ = new QPushButton("预览", this);
  preview_->setObjectName("btnPreview");
  auto* ok = new QPushButton("确定", this);
  ok->setObjectName("btnOK");
  auto* cancel = new QPushButton("取消", this);
  cancel->setObjectName("btnCancel");
  auto* buttons = new QHBoxLayout;
  for (QPushButton* b : {default_, preview_, ok, cancel}) buttons->addWidget(b);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addStretch(1);
  layout->addLayout(buttons);

  // "默认" resets the lists and emits previewed at once, so the preview follows without pressing
  // "预览".
  connect(default_, &QPushButton::clicked, this, [this] {
    setStyle(QString::fromUtf8(chat::kDefaultWelcomeStyle));
    Q_EMIT previewed(this->style());
  });
  connect(preview_, &QPushButton::clicked, this, [this] { Q_EMIT previewed(this->style()); });
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  // activated fires only on a user's choice, not on setCurrentIndex, so selectColour's own index
  // changes do not come back into colourChosen.
  connect(colour_, &QComboBox::activated, this, &WelcomeStyleDialog::colourChosen);
  // Runs last, once every list is filled, so the indices it sets exist.
  setStyle(style);
}

void WelcomeStyleDialog::setStyle(const QString& style) {
  const chat::WelcomeStyle s = chat::parseWelcomeStyle(style.toStdString());
  const int font = chat::welcomeFontIndex(s.fontName);
  // Cleared whenever the font is listed, so an earlier unlisted name cannot leak into style().
  unlistedFont_ = font < 0 ? QString::fromStdString(s.fontName) : QString();
  // A font that is not listed gives index -1, which leaves the list with no selection.
  font_->setCurrentIndex(font);
  shape_->setCurrentIndex(s.shape);
  size_->setCurrentIndex(chat::welcomeSizeIndex(s.size));
  selectColour(s.color);
}

void WelcomeStyleDialog::selectColour(std::uint32_t color) {
  // Masking to 24 bits matches the stored item values and keeps a real colour from ever equalling
  // the 0xFFFFFFFF sentinel.
  color &= 0xFFFFFF;
  int index = colour_->findData(color);
  // With N listed colours plus the sentinel, count is N+1. The new colour goes in at N, and the
  // sentinel moves to N+1.
  if (index < 0) {
    // Before "其他颜色...", which stays last.
    index = colour_->count() - 1;
    colour_->insertItem(index, swatch(color), QString::fromStdString(base::colorToHtml(color)), color);
  }
  colour_->setCurrentIndex(index);
  // Recorded so that a cancelled picker can return to this entry.
  lastColour_ = index;
}

void WelcomeStyleDialog::colourChosen(int index) {
  // An ordinary entry only becomes the one to return to.
  if (colour_->itemData(index).toUInt() != kOtherColour) {
    lastColour_ = index;
    return;
  }
  const std::uint32_t was = colour_->itemData(lastColour_).toUInt();
  // The picker opens on the previously chosen colour, unpacked from its low-byte-red form.
  const QColor chosen = QColorDialog::getColor(QColor(was & 0xFF, (was >> 8) & 0xFF, (was >> 16) & 0xFF), this);
  // A cancelled picker gives an invalid colour. The list already shows the sentinel, so the
  // previous entry is put back.
  if (!chosen.isValid()) {
    colour_->setCurrentIndex(lastColour_);
    return;
  }
  // Repacks with red low. For example, RGB(0x12,0x34,0x56) becomes 0x563412, which selectColour
  // then finds or inserts.
  selectColour(static_cast<std::uint32_t>(chosen.red()) | (static_cast<std::uint32_t>(chosen.green()) << 8) |
               (static_cast<std::uint32_t>(chosen.blue()) << 16));
}

QString WelcomeStyleDialog::style() const {
  chat::WelcomeStyle s;
  // With no list selection, the remembered unlisted font is written back, so such a style keeps
  // its font through the dialog.
  s.fontName = font_->currentIndex() < 0 ? unlistedFont_.toStdString() : font_->currentText().toStdString();
  s.shape = shape_->currentIndex();
  s.size = size_->currentText().toInt();
  s.color = colour_->currentData().toUInt();
  return QString::fromStdString(chat::composeWelcomeStyle(s));
}

bool confirmForceClear(QWidget* parent, const QString& question) {
  QMessageBox box(QMessageBox::Question, "提示", question, QMessageBox::NoButton, parent);
  box.setObjectName("frmReqAllclear");
  // Plain text keeps the question from being read as rich text.
  box.setTextFormat(Qt::PlainText);
  QPushButton* yes = box.addButton("确认", QMessageBox::AcceptRole);
  box.addButton("取消", QMessageBox::RejectRole);
  box.exec();
  // Anything other than "确认", including closing the box, gives false.
  return box.clickedButton() == yes;
}

}  // namespace gui::room
