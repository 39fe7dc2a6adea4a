/*
 * Builds the horn dialog and keeps a chat::HornDraft in step with its controls. Changes to type,
 * background and repeat are written into the draft. Changes to text, font, type and background
 * redraw the preview HornFrame from draft_.preview, clearing it first so it holds only the current
 * horn. accept hands draft_.params with the trimmed body to the send callback, then closes.
 */
#include "gui/room/gifts/horn_composer.h"

#include <QComboBox>
#include <QFontDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "base/text.h"
#include "gui/plain_label.h"
#include "gui/room/chat_editor.h"
#include "gui/room/chat_emotion_picker.h"
#include "gui/room/gifts/horn_frame.h"
#include "proto/room_chat_records.h"

namespace gui::room {

HornComposer::HornComposer(QWidget* parent, const chat::ChatLines& lines, const chat::EmotionTable& emotions,
                           const QString& programFolder, const Own& own, Send send)
    : QDialog(parent),
      emotions_(emotions),
      programFolder_(programFolder),
      draft_(own.userId, own.nick, own.roomId),
      send_(std::move(send)) {
  setObjectName("frmLabaComposer");
  setWindowTitle("小喇叭");
  setWindowFlag(Qt::WindowStaysOnTopHint);
  setModal(true);
  resize(446, 304);

  auto* column = new QVBoxLayout(this);
  auto* upper = new QHBoxLayout;
  auto* choices = new QVBoxLayout;
  auto* type = new QGroupBox("喇叭类型", this);
  type->setObjectName("grpLabaType");
  auto* typeRow = new QVBoxLayout(type);
  small_ = new QRadioButton("小喇叭", type);
  small_->setObjectName("rbSmallLaba");
  small_->setChecked(true);
  big_ = new QRadioButton("大喇叭带背景动画", type);
  big_->setObjectName("rbBigLaba");
  typeRow->addWidget(small_);
  typeRow->addWidget(big_);
  choices->addWidget(type);
  choices->addWidget(plainLabel("背景动画：", this));
  backgrounds_ = new QComboBox(this);
  backgrounds_->setObjectName("cbbBackground");
  // The number of background choices comes from counting the pictures found in Picture/Laba/, so
  // the list matches the files present.
  const int count = chat::countHornBackgrounds((programFolder.toStdString() + "Picture/Laba/"));
  for (const std::string& choice : chat::hornBackgroundChoices(count)) backgrounds_->addItem(QString::fromStdString(choice));
  choices->addWidget(backgrounds_);
  // The repeat count is sent with every horn; its list stays hidden, at its first entry.
  repeats_ = new QComboBox(this);
  repeats_->setObjectName("cbbRepeat");
  // Each entry carries its number as item data, which the lambda below reads back.
  for (std::int32_t n : chat::hornRepeatChoices()) repeats_->addItem(QString::number(n), n);
  repeats_->hide();
  choices->addStretch(1);
  upper->addLayout(choices);
  // The preview is an ordinary HornFrame with its caption hidden, so the horn looks as it will in
  // the room's horn screen.
  preview_ = new HornFrame(this, lines, programFolder);
  preview_->setObjectName("LabaPriview");
  preview_->setCaptionShown(false);
  upper->addWidget(preview_, 1);
  column->addLayout(upper, 1);

  editor_ = new ChatEditor(this);
  editor_->setObjectName("edtLaba");
  // Enter adds a line instead of sending; only "确定" sends.
  editor_->setEnterSend(false);
  editor_->setFixedHeight(60);
  column->addWidget(editor_);

  auto* buttons = new QHBoxLayout;
  auto* font = new QPushButton("字体", this);
  font->setObjectName("btnFont");
  auto* emotion = new QPushButton("表情", this);
  emotion->setObjectName("btnEmotion");
  ok_ = new QPushButton("确定", this);
  ok_->setObjectName("btnOK");
  auto* cancel = new QPushButton("取消", this);
  cancel->setObjectName("btnCancel");
  buttons->addWidget(font);
  buttons->addWidget(emotion);
  buttons->addStretch(1);
  buttons->addWidget(ok_);
  buttons->addWidget(cancel);
  column->addLayout(buttons);

  connect(font, &QPushButton::clicked, this, &HornComposer::chooseFont);
  connect(emotion, &QPushButton::clicked, this, &HornComposer::chooseEmotion);
  connect(ok_, &QPushButton::clicked, this, &HornComposer::accept);
  connect(cancel, &QPushButton::clicked, this, &HornComposer::reject);
  connect(editor_, &ChatEditor::textChanged, this, &HornComposer::showPreview);
  connect(big_, &QRadioButton::toggled, this, [this](bool on) {
    // Only big_ is watched. The two radio buttons are exclusive, so choosing the small horn also
    // toggles big_ off.
    draft_.setBigHorn(on);
    showPreview();
  });
  connect(backgrounds_, &QComboBox::currentIndexChanged, this, [this](int index) {
    // The combo's index goes to the draft unchanged; index 0 is the first entry.
    draft_.setBackgroundChoice(index);
    showPreview();
  });
  connect(repeats_, &QComboBox::currentIndexChanged, this,
          [this](int) { draft_.setRepeat(repeats_->currentData().toInt()); });
}

void HornComposer::showPreview() {
  // true clears the preview, so each redraw replaces the previous horn.
  preview_->showHorn(draft_.preview(editor_->fontDesc(), editor_->bodyHtml()), true);
}

void HornComposer::chooseFont() {
  const chat::FontDesc current = editor_->fontDesc();
  // A size of 0 or less opens the font dialog at 12 points.
  QFont start(QString::fromStdString(current.name), current.size > 0 ? current.size : 12);
  start.setBold(current.styles & chat::kFontBold);
  start.setItalic(current.styles & chat::kFontItalic);
  start.setUnderline(current.styles & chat::kFontUnderline);
  start.setStrikeOut(current.styles & chat::kFontStrikeOut);
  bool ok = false;
  const QFont f = QFontDialog::getFont(&ok, start, this, "设置字体");
  // Cancelling leaves the font as it was.
  if (!ok) return;
  // Starts from the current description, so fields other than name, size and styles are kept.
  chat::FontDesc font = current;
  font.name = f.family().toStdString();
  font.size = proto::clampChatFontSize(f.pointSize());
  // The style bits are rebuilt from the chosen font, so turning bold off clears kFontBold.
  font.styles = static_cast<std::uint8_t>((f.bold() ? chat::kFontBold : 0) | (f.italic() ? chat::kFontItalic : 0) |
                                          (f.underline() ? chat::kFontUnderline : 0) |
                                          (f.strikeOut() ? chat::kFontStrikeOut : 0));
  editor_->setFontDesc(font);
  showPreview();
}

void HornComposer::chooseEmotion() {
  // The picker deletes itself when closed. Its choice is inserted into the editor at the cursor.
  auto* picker = new ChatEmotionPicker(this, emotions_);
  picker->setObjectName("emotionPicker");
  picker->setAttribute(Qt::WA_DeleteOnClose);
  connect(picker, &ChatEmotionPicker::emotionChosen, this, [this](const QString& file) { editor_->insertPicture(file); });
  picker->popup(QCursor::pos());
}

void HornComposer::accept() {
  // An empty horn is not sent; the composer closes all the same.
  if (!editor_->isBlank() && send_) {
    // The draft's parameters take the editor's current font, and the body is trimmed of blanks
    // before sending.
    send_(draft_.params(editor_->fontDesc()), std::string(base::trimBlanks(editor_->bodyHtml())));
  }
  QDialog::accept();
}

}  // namespace gui::room
