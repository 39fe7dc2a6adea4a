#pragma once
// GiftWordsDialog: the dedication asked before a runway gift leaves. "赠言" asks only for
// the words ("请输入赠言（限制20字）："); "送礼", for a site-wide runway gift, asks first for
// the receiver's id ("请输入赠送用户的ID：", default 0). The words are cut to 40 bytes of the
// client's code page.

#include <QDialog>
#include <cstdint>
#include <optional>
#include <string>

class QLineEdit;

namespace gui::room {

class GiftWordsDialog : public QDialog {
  Q_OBJECT
 public:
  struct Words {
    std::uint32_t receiver = 0;
    std::string words;
  };

  // `askReceiver`: the "送礼" form with the id field.
  GiftWordsDialog(QWidget* parent, bool askReceiver);
  Words words() const;
  QLineEdit* receiverEdit() const { return receiver_; }
  QLineEdit* wordsEdit() const { return words_; }

  // Runs the dialog; nullopt when cancelled.
  static std::optional<Words> ask(QWidget* parent, bool askReceiver);

 private:
  QLineEdit* receiver_ = nullptr;
  QLineEdit* words_ = nullptr;
};

}  // namespace gui::room
