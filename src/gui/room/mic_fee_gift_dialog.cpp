/*
 * Asks which gift, chosen by category, and how many of it a paid private mic costs. Choosing a
 * category refills the gift box, and that in turn refreshes the picture, name, price and OK
 * button. price() reads the current gift and count. ask runs the dialog modally and turns a cancel
 * or an empty choice into no value.
 */
#include "gui/room/mic_fee_gift_dialog.h"

#include <QComboBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "gifts/gift_catalogue.h"
#include "gui/plain_label.h"

namespace gui::room {

MicFeeGiftDialog::MicFeeGiftDialog(QWidget* parent, const gifts::GiftCatalogue& gifts, QString programFolder)
    : QDialog(parent), gifts_(gifts), programFolder_(std::move(programFolder)) {
  setObjectName("frmFeeMicGift");
  setWindowTitle(tr("设置密麦条件"));
  type_ = new QComboBox(this);
  type_->setObjectName("cbType");
  gift_ = new QComboBox(this);
  gift_->setObjectName("cbGift");
  picture_ = plainLabel(QString(), this);
  picture_->setObjectName("imgGift");
  picture_->setFixedSize(64, 64);
  picture_->setAlignment(Qt::AlignCenter);
  name_ = plainLabel(QString(), this);
  name_->setObjectName("lblName");
  priceText_ = plainLabel(QString(), this);
  priceText_->setObjectName("lblPrice");
  count_ = new QSpinBox(this);
  count_->setObjectName("seCount");
  // The count is kept between 1 and 9999, so the unsigned cast in price() always gets a positive
  // value.
  count_->setRange(1, kMaxCount);
  count_->setValue(1);
  ok_ = new QPushButton(tr("确定"), this);
  ok_->setObjectName("btnOk");
  ok_->setDefault(true);
  cancel_ = new QPushButton(tr("取消"), this);
  cancel_->setObjectName("btnCancel");

  auto* form = new QFormLayout;
  form->addRow(plainLabel(tr("类型："), this), type_);
  form->addRow(plainLabel(tr("礼品："), this), gift_);
  auto* facts = new QVBoxLayout;
  facts->addWidget(name_);
  facts->addWidget(priceText_);
  auto* shown = new QHBoxLayout;
  shown->addWidget(picture_);
  shown->addLayout(facts, 1);
  form->addRow(shown);
  form->addRow(plainLabel(tr("数量："), this), count_);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(ok_);
  buttons->addWidget(cancel_);
  auto* column = new QVBoxLayout(this);
  column->addLayout(form);
  column->addLayout(buttons);

  for (std::size_t i = 0; i < gifts_.categoryCount(); ++i) type_->addItem(QString::fromStdString(gifts_.categoryName(i)));
  // Connected after type_ was filled, so the index change from adding its first item caused no
  // refill; the explicit fillGifts below does the first fill.
  connect(type_, &QComboBox::currentIndexChanged, this, &MicFeeGiftDialog::fillGifts);
  connect(gift_, &QComboBox::currentIndexChanged, this, &MicFeeGiftDialog::showGift);
  connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
  fillGifts();
}

std::optional<MicFeeGiftDialog::Price> MicFeeGiftDialog::ask(QWidget* parent, const gifts::GiftCatalogue& gifts,
                                                             const QString& programFolder) {
  MicFeeGiftDialog dialog(parent, gifts, programFolder);
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  const Price price = dialog.price();
  // An accepted dialog with no gift chosen still yields no value; OK is disabled in that state,
  // but the price is checked here anyway.
  if (price.giftId == 0) return std::nullopt;
  return price;
}

void MicFeeGiftDialog::fillGifts() {
  // Clearing a filled box and adding its first item both emit currentIndexChanged, so showGift
  // already runs during the fill. The call after the loop covers a category with no gifts.
  gift_->clear();
  for (const gifts::GiftItem* item : gifts_.giftsInCategory(type_->currentText().toStdString())) {
    gift_->addItem(QString::fromStdString(item->giftName), item->giftId);
  }
  showGift();
}

const gifts::GiftItem* MicFeeGiftDialog::chosenGift() const {
  // The gift is looked up by the id stored as item data, not by position, so null comes back for
  // an empty box or an id the catalogue does not find.
  return gift_->currentIndex() < 0 ? nullptr : gifts_.findGift(gift_->currentData().toInt());
}

void MicFeeGiftDialog::showGift() {
  const gifts::GiftItem* item = chosenGift();
  // The old picture is cleared first, so a gift without a picture file does not keep showing the
  // previous one.
  picture_->clear();
  ok_->setEnabled(item != nullptr);
  if (!item) {
    name_->setText(tr("名称："));
    priceText_->setText(tr("价格："));
    return;
  }
  name_->setText(tr("名称：") + QString::fromStdString(item->giftName));
  priceText_->setText(tr("价格：") + QString::number(item->price));
  const QString file = programFolder_ + "Picture/Gift/" + QString::fromStdString(item->pictureFile);
  if (!item->pictureFile.empty() && QFileInfo::exists(file)) {
    picture_->setPixmap(QPixmap(file).scaled(picture_->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
  }
}

MicFeeGiftDialog::Price MicFeeGiftDialog::price() const {
  const gifts::GiftItem* item = chosenGift();
  // With no gift the price has id 0, which ask treats as nothing chosen.
  return Price{item ? item->giftId : 0, static_cast<std::uint32_t>(count_->value())};
}

}  // namespace gui::room
