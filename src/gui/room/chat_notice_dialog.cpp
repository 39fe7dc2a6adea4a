/*
 * The dialog holds an editor in which Enter does not send, plus an emotion button, "确定" and "取消".
 * Accepting turns the editor's HTML into a chat message with the given emotion table and emits it
 * only when the result is not empty.
 */
#include "gui/room/chat_notice_dialog.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "chat/chat_input.h"
#include "gui/room/chat_editor.h"
#include "gui/room/chat_emotion_picker.h"

namespace gui::room {

ChatNoticeDialog::ChatNoticeDialog(QWidget* parent, const chat::EmotionTable& emotions)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint), emotions_(emotions) {
  setWindowTitle("房间公告");
  setAttribute(Qt::WA_DeleteOnClose);
  setModal(true);
  resize(279, 196);
  auto* layout = new QVBoxLayout(this);
  editor_ = new ChatEditor(this);
  // The notice may span several lines, so Enter here must not act as a send.
  editor_->setEnterSend(false);
  layout->addWidget(editor_, 1);
  auto* buttons = new QHBoxLayout;
  auto* emotion = new QPushButton("表情", this);
  auto* ok = new QPushButton("确定", this);
  auto* cancel = new QPushButton("取消", this);
  buttons->addWidget(emotion);
  buttons->addStretch(1);
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  layout->addLayout(buttons);
  connect(ok, &QPushButton::clicked, this, &ChatNoticeDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &ChatNoticeDialog::reject);
  // Each click makes a new picker that deletes itself on close; it pops up under the button's
  // bottom-left corner, and each chosen emotion goes into the editor as a picture.
  connect(emotion, &QPushButton::clicked, this, [this, emotion] {
    auto* picker = new ChatEmotionPicker(this, emotions_);
    picker->setAttribute(Qt::WA_DeleteOnClose);
    connect(picker, &ChatEmotionPicker::emotionChosen, editor_, &ChatEditor::insertPicture);
    picker->popup(emotion->mapToGlobal(QPoint(0, emotion->height())));
  });
}

void ChatNoticeDialog::accept() {
  // Uses an empty word mask. When the cleaned text comes out empty, no notice is emitted, but the
  // dialog still closes as accepted.
  const std::string text = chat::chatMessage(editor_->bodyHtml(), emotions_, chat::WordMask());
  if (!text.empty()) Q_EMIT noticeAccepted(QString::fromStdString(text));
  QDialog::accept();
}

}  // namespace gui::room
