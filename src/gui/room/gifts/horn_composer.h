#pragma once
// HornComposer (form TFrmLaba, object name "frmLaba_Composer", caption "小喇叭"): the modal
// 446 x 304 dialog that writes a horn. Horn type ("小喇叭" / "大喇叭带背景动画"), the
// background list ("不带背景", "背景动画1", ...), the hidden repeat list, a preview screen
// that shows the horn as it will look whenever the text, the font, the type or the
// background change, the editor, and "字体", "表情", "确定", "取消". What it previews and
// sends is chat::HornDraft's; "确定" hands the parameters and the message to `send` when
// the message is not empty, and closes either way.

#include <QDialog>
#include <functional>
#include <string>

#include "chat/horn_show.h"

class QComboBox;
class QPushButton;
class QRadioButton;

namespace chat {
class ChatLines;
class EmotionTable;
}  // namespace chat

namespace gui::room {

class ChatEditor;
class HornFrame;

class HornComposer : public QDialog {
  Q_OBJECT
 public:
  struct Own {
    std::uint32_t userId = 0;
    std::string nick;
    std::uint32_t roomId = 0;
  };
  using Send = std::function<void(const proto::HornParams& params, const std::string& message)>;

  HornComposer(QWidget* parent, const chat::ChatLines& lines, const chat::EmotionTable& emotions,
               const QString& programFolder, const Own& own, Send send);

  HornFrame* preview() const { return preview_; }
  ChatEditor* editor() const { return editor_; }
  QRadioButton* smallHornButton() const { return small_; }
  QRadioButton* bigHornButton() const { return big_; }
  QComboBox* backgroundList() const { return backgrounds_; }
  QPushButton* okButton() const { return ok_; }
  const chat::HornDraft& draft() const { return draft_; }

 private:
  void showPreview();
  void chooseFont();
  void chooseEmotion();
  void accept() override;

  const chat::EmotionTable& emotions_;
  QString programFolder_;
  chat::HornDraft draft_;
  Send send_;
  QRadioButton* small_ = nullptr;
  QRadioButton* big_ = nullptr;
  QComboBox* backgrounds_ = nullptr;
  QComboBox* repeats_ = nullptr;
  HornFrame* preview_ = nullptr;
  ChatEditor* editor_ = nullptr;
  QPushButton* ok_ = nullptr;
};

}  // namespace gui::room
