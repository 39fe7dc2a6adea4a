#pragma once
// BatchGiftDialog (form of unit uBatchGift, object name "frmBatchGift", caption "批量送礼"):
// one gift for many users at once. The room's users with check boxes (gifts::BatchGiftList
// decides who is offered and what the group switches "全选", "嘉宾", "会员", "管理" and
// "注册用户" mark), a category and a gift with its name, price and picture, a count from 1
// to 9,999,999, and the lines "已经选中：" and "总额：". "送礼" reports the checked users in
// list order; the room sends one request each.

#include <QDialog>
#include <cstdint>
#include <vector>

#include "gifts/batch_gift.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;
class QSpinBox;

namespace gifts {
class GiftCatalogue;
struct GiftItem;
}  // namespace gifts

namespace gui::room {

class BatchGiftDialog : public QDialog {
  Q_OBJECT
 public:
  struct Choice {
    std::vector<std::uint32_t> receivers;
    std::int32_t giftId = 0;
    std::int32_t count = 0;
  };

  BatchGiftDialog(QWidget* parent, const gifts::GiftCatalogue& gifts, gifts::BatchGiftList users,
                  const QString& programFolder);

  QListWidget* userList() const { return users_; }
  QComboBox* typeBox() const { return type_; }
  QComboBox* giftBox() const { return gift_; }
  QSpinBox* countBox() const { return count_; }
  QCheckBox* groupBox(gifts::BatchGroup group) const;
  QLabel* checkedLabel() const { return checked_; }
  QLabel* totalLabel() const { return total_; }
  QPushButton* sendButton() const { return send_; }
  const gifts::BatchGiftList& list() const { return list_; }

 Q_SIGNALS:
  // "送礼" with at least one user and a gift.
  void sendRequested(const BatchGiftDialog::Choice& choice);

 private:
  void fillGifts();
  void showGift();
  void showTotals();
  void showMarks();
  const gifts::GiftItem* chosenGift() const;

  const gifts::GiftCatalogue& gifts_;
  gifts::BatchGiftList list_;
  QString programFolder_;
  QListWidget* users_ = nullptr;
  QComboBox* type_ = nullptr;
  QComboBox* gift_ = nullptr;
  QLabel* name_ = nullptr;
  QLabel* price_ = nullptr;
  QLabel* picture_ = nullptr;
  QSpinBox* count_ = nullptr;
  std::vector<std::pair<gifts::BatchGroup, QCheckBox*>> groups_;
  QLabel* checked_ = nullptr;
  QLabel* total_ = nullptr;
  QPushButton* send_ = nullptr;
  bool marking_ = false;
};

}  // namespace gui::room
