/*
 * Builds the dedication dialog and returns its answer. The receiver field is always created so
 * words() can read it; in the words-only form it is hidden and keeps its "0". The words are cut
 * with gifts::cutWords as they are typed and again when read, so ask returns text within the
 * limit.
 */
#include "gui/room/gifts/gift_words_dialog.h"

#include <QDialogButtonBox>
#include <QIntValidator>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "gifts/gift_forms.h"
#include "gui/plain_label.h"

namespace gui::room {

GiftWordsDialog::GiftWordsDialog(QWidget* parent, bool askReceiver) : QDialog(parent) {
  setObjectName("frmGiftWords");
  setWindowTitle(askReceiver ? "送礼" : "赠言");
  setModal(true);
  auto* column = new QVBoxLayout(this);
  receiver_ = new QLineEdit("0", this);
  receiver_->setObjectName("edtReceiver");
  // Only digits from 0 to INT32_MAX are accepted, so toUInt in words() fits. An emptied field
  // reads as 0.
  receiver_->setValidator(new QIntValidator(0, 2147483647, receiver_));
  if (askReceiver) {
    column->addWidget(plainLabel("请输入赠送用户的ID：", this));
    column->addWidget(receiver_);
  } else {
    receiver_->hide();
  }
  column->addWidget(plainLabel("请输入赠言（限制20字）：", this));
  words_ = new QLineEdit(this);
  words_->setObjectName("edtWords");
  column->addWidget(words_);
  connect(words_, &QLineEdit::textEdited, this, [this](const QString& text) {
    const QString cut = QString::fromStdString(gifts::cutWords(text.toStdString()));
    // The text is set back only when the cut changed it. setText does not emit textEdited, so this
    // does not loop.
    if (cut != text) words_->setText(cut);
  });
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons->button(QDialogButtonBox::Ok)->setText("确定");
  buttons->button(QDialogButtonBox::Cancel)->setText("取消");
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  column->addWidget(buttons);
}

GiftWordsDialog::Words GiftWordsDialog::words() const {
  return Words{receiver_->text().toUInt(), gifts::cutWords(words_->text().toStdString())};
}

std::optional<GiftWordsDialog::Words> GiftWordsDialog::ask(QWidget* parent, bool askReceiver) {
  // The dialog lives on the stack for the nested exec loop and is gone when ask returns.
  GiftWordsDialog dialog(parent, askReceiver);
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return dialog.words();
}

}  // namespace gui::room
