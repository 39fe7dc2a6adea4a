#pragma once
// GiftPanel (frame TFrameGift, object name "frmGift"): the room's gift panel. A recipient
// list, a count box ("1" and its presets) with "匿名" and "锁定", the coin and point
// balances, one tab per gift category over the category's gifts as 30 x 30 pictures with
// their names, the gift tip for the gift under the mouse, and the buttons "批量送礼",
// "礼品兑换" and "消费明细". A click on a gift asks the room to send it; the room checks
// and sends. The fold button shrinks the panel to its 20-pixel caption "礼物".

#include <QWidget>
#include <cstdint>
#include <string>

class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QTabBar;
class QToolButton;

namespace gifts {
class GiftCatalogue;
}

namespace gui::room {

class GiftTipWindow;

class GiftPanel : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kUnfoldedHeight = 240;
  static constexpr int kFoldedHeight = 20;
  static constexpr QSize kIconSize{30, 30};
  static constexpr QSize kIconSpacing{44, 49};

  GiftPanel(QWidget* parent, const gifts::GiftCatalogue& gifts, const QString& programFolder);

  // `SelectGiftTarget`: selects the recipient, adding him (nick cut to 30 characters).
  void selectGiftTarget(std::uint32_t userId, const std::string& nick);
  void setCoins(std::int32_t coins);
  void setPoints(std::int32_t points);
  bool anonymous() const;
  // The chosen recipient, 0 for none.
  std::uint32_t recipient() const;
  bool folded() const { return folded_; }
  void setFolded(bool folded);

  QComboBox* recipientBox() const { return recipients_; }
  QComboBox* countBox() const { return count_; }
  QCheckBox* anonymousBox() const { return anonymous_; }
  QCheckBox* lockBox() const { return lock_; }
  QTabBar* tabs() const { return tabs_; }
  QListWidget* giftList() const { return list_; }
  QLabel* coinsLabel() const { return coins_; }
  QLabel* pointsLabel() const { return points_; }
  GiftTipWindow* tipWindow() const { return tip_; }
  QToolButton* batchButton() const { return batch_; }
  // Shows the category's gifts (the tab of that caption).
  void showCategory(int tab);

 Q_SIGNALS:
  // A gift clicked: recipient 0 for gifts that go to nobody in particular.
  void sendGiftRequested(std::uint32_t recipient, std::int32_t count, std::int32_t giftId);
  void batchGiftRequested();
  void exchangeRequested();
  void historyRequested();
  // Before and after the panel folds or unfolds, for the room's layout.
  void foldChanging();
  void foldChanged();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void giftClicked(QListWidgetItem* item);
  void giftHovered(QListWidgetItem* item);

  const gifts::GiftCatalogue& gifts_;
  QString programFolder_;
  bool folded_ = false;
  QWidget* tools_ = nullptr;
  QWidget* caption_ = nullptr;
  QComboBox* recipients_ = nullptr;
  QComboBox* count_ = nullptr;
  QCheckBox* anonymous_ = nullptr;
  QCheckBox* lock_ = nullptr;
  QLabel* coins_ = nullptr;
  QLabel* points_ = nullptr;
  QTabBar* tabs_ = nullptr;
  QListWidget* list_ = nullptr;
  QToolButton* fold_ = nullptr;
  QToolButton* unfold_ = nullptr;
  QToolButton* batch_ = nullptr;
  GiftTipWindow* tip_ = nullptr;
};

}  // namespace gui::room
