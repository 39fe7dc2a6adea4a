#pragma once
// "房间公告": a small top-most dialog with its own chat editor; "确定" hands the cleaned
// message on when it is not empty. The chat frame opens it; it deletes itself on close.

#include <QDialog>

namespace chat {
class EmotionTable;
}

namespace gui::room {

class ChatEditor;

class ChatNoticeDialog : public QDialog {
  Q_OBJECT
 public:
  ChatNoticeDialog(QWidget* parent, const chat::EmotionTable& emotions);
  ChatEditor* editor() const { return editor_; }

 Q_SIGNALS:
  void noticeAccepted(const QString& text);

 private:
  void accept() override;

  const chat::EmotionTable& emotions_;
  ChatEditor* editor_ = nullptr;
};

}  // namespace gui::room
