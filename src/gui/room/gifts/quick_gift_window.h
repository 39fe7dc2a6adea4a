#pragma once
// QuickGiftWindow (form TfrmShortGift, object name "frmShortGift"): the small borderless
// 250 x 150 window at the cursor that chooses the quick gift of the video panels: up to ten
// short gifts as 24 x 24 pictures ("imgGift1".."imgGift10") with radio buttons
// ("rdbGift1".."rdbGift10"), the count "批量:" and "确定". It closes when it loses the
// focus or by its close picture; one is open at a time.

#include <QWidget>
#include <cstdint>
#include <vector>

class QComboBox;
class QRadioButton;

namespace gifts {
class GiftCatalogue;
}

namespace gui::room {

class QuickGiftWindow : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kMaxGifts = 10;

  // `giftId` and `count`: the settings' ShortGiftID and ShortGiftCount.
  QuickGiftWindow(QWidget* parent, const gifts::GiftCatalogue& gifts, const QString& programFolder,
                  std::int32_t giftId, std::int32_t count);
  QRadioButton* radio(int index) const;
  QComboBox* countBox() const { return count_; }

 Q_SIGNALS:
  // "确定": the chosen gift (0 when none holds a gift) and the count (0 when not a number).
  void chosen(std::int32_t giftId, std::int32_t count);

 protected:
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  std::vector<std::int32_t> giftIds_;
  std::vector<QRadioButton*> radios_;
  QComboBox* count_ = nullptr;
};

}  // namespace gui::room
