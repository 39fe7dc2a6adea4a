#pragma once
// MicFeeGiftDialog (form TfrmFeeMicGift, caption "设置密麦条件"): before the own user goes on
// a paid private mic he names what each viewer must give: a gift type, a gift of that type
// (its picture, name and price shown) and a count. "确定" hands back the choice; "取消"
// sends nothing.
//
//   if (auto price = MicFeeGiftDialog::ask(window, catalogue, folder))
//     desk.requestMic(5, price->giftId, price->count);

#include <QDialog>
#include <QString>
#include <cstdint>
#include <optional>

class QComboBox;
class QLabel;
class QPushButton;
class QSpinBox;

namespace gifts {
class GiftCatalogue;
struct GiftItem;
}  // namespace gifts

namespace gui::room {

class MicFeeGiftDialog final : public QDialog {
  Q_OBJECT
 public:
  static constexpr int kMaxCount = 9999;
  struct Price {
    std::int32_t giftId = 0;
    std::uint32_t count = 0;
  };

  // `programFolder` with a trailing '/': the gift pictures are under Picture/Gift/.
  MicFeeGiftDialog(QWidget* parent, const gifts::GiftCatalogue& gifts, QString programFolder);
  // Runs the dialog; the price, or nothing when it was cancelled or there is no gift to ask.
  static std::optional<Price> ask(QWidget* parent, const gifts::GiftCatalogue& gifts, const QString& programFolder);

  // The price chosen so far (gift 0 while the catalogue is empty).
  Price price() const;

  QComboBox* typeBox() const { return type_; }
  QComboBox* giftBox() const { return gift_; }
  QSpinBox* countBox() const { return count_; }
  QLabel* nameLabel() const { return name_; }
  QLabel* priceLabel() const { return priceText_; }
  QLabel* pictureLabel() const { return picture_; }
  QPushButton* okButton() const { return ok_; }
  QPushButton* cancelButton() const { return cancel_; }

 private:
  void fillGifts();
  void showGift();
  const gifts::GiftItem* chosenGift() const;

  const gifts::GiftCatalogue& gifts_;
  QString programFolder_;
  QComboBox* type_;
  QComboBox* gift_;
  QLabel* picture_;
  QLabel* name_;
  QLabel* priceText_;
  QSpinBox* count_;
  QPushButton* ok_;
  QPushButton* cancel_;
};

}  // namespace gui::room
