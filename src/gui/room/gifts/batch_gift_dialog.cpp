/*
 * Builds the batch gift dialog and keeps its widgets in step with the gifts::BatchGiftList it
 * owns, which holds the checked marks while the widgets show them. User check boxes and group
 * switches change the list; showMarks then copies the list's marks back to the boxes, and
 * showTotals redraws the checked count and the sum. The category box refills the gift box, and the
 * chosen gift drives the name, price, picture and total. "送礼" emits the receivers taken from the
 * list and closes the dialog.
 */
#include "gui/room/gifts/batch_gift_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "gifts/gift_catalogue.h"
#include "gui/plain_label.h"

namespace gui::room {

BatchGiftDialog::BatchGiftDialog(QWidget* parent, const gifts::GiftCatalogue& gifts, gifts::BatchGiftList users,
                                 const QString& programFolder)
    : QDialog(parent), gifts_(gifts), list_(std::move(users)), programFolder_(programFolder) {
  setObjectName("frmBatchGift");
  setWindowTitle("批量送礼");
  setWindowFlag(Qt::WindowStaysOnTopHint);
  setModal(true);
  auto* row = new QHBoxLayout(this);

  auto* left = new QVBoxLayout;
  users_ = new QListWidget(this);
  users_->setObjectName("lvUsers");
  // Rows are added in list order, so a row of users_ has the same index as its user in list_;
  // setChecked and checked rely on that.
  for (const gifts::BatchUser& user : list_.rows()) {
    auto* item = new QListWidgetItem(QString::fromStdString(user.nick) + "(" + QString::number(user.userId) + ")");
    // Checkable but not selectable, so a click only toggles the mark.
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
    item->setCheckState(Qt::Unchecked);
    users_->addItem(item);
  }
  left->addWidget(users_, 1);
  auto* groupRow = new QHBoxLayout;
  const std::pair<gifts::BatchGroup, const char*> groups[] = {
      {gifts::BatchGroup::kAll, "全选"},      {gifts::BatchGroup::kGuests, "嘉宾"},
      {gifts::BatchGroup::kMembers, "会员"},  {gifts::BatchGroup::kManagers, "管理"},
      {gifts::BatchGroup::kRegistered, "注册用户"}};
  for (const auto& [group, caption] : groups) {
    auto* box = new QCheckBox(caption, this);
    groupRow->addWidget(box);
    groups_.emplace_back(group, box);
    // The init-capture copies the group into the lambda. After setGroup, showMarks redraws every
    // box, because one switch can mark or unmark many users.
    connect(box, &QCheckBox::toggled, this, [this, group = group](bool on) {
      list_.setGroup(group, on);
      showMarks();
    });
  }
  left->addLayout(groupRow);
  row->addLayout(left, 1);

  auto* right = new QGridLayout;
  type_ = new QComboBox(this);
  type_->setObjectName("cbbType");
  // The category box is filled before its signal is connected, so this fill does not run
  // fillGifts; the constructor calls it once at the end instead.
  for (std::size_t i = 0; i < gifts_.categoryCount(); ++i) type_->addItem(QString::fromStdString(gifts_.categoryName(i)));
  gift_ = new QComboBox(this);
  gift_->setObjectName("cbbGift");
  picture_ = plainLabel(QString(), this);
  picture_->setObjectName("imgGift");
  picture_->setFixedSize(48, 48);
  picture_->setScaledContents(true);
  name_ = plainLabel(QString(), this);
  name_->setObjectName("lblGiftName");
  price_ = plainLabel(QString(), this);
  price_->setObjectName("lblPrice");
  count_ = new QSpinBox(this);
  count_->setObjectName("spnCount");
  // The count can never be below 1, so the total is never computed for zero gifts.
  count_->setRange(1, gifts::BatchGiftList::kMaxCount);
  count_->setValue(1);
  checked_ = plainLabel("0人", this);
  checked_->setObjectName("lblChecked");
  total_ = plainLabel("0", this);
  total_->setObjectName("lblTotal");
  send_ = new QPushButton("送礼", this);
  send_->setObjectName("btnSend");
  auto* cancel = new QPushButton("取消", this);
  int r = 0;
  right->addWidget(plainLabel("类型：", this), r, 0);
  right->addWidget(type_, r++, 1);
  right->addWidget(plainLabel("礼品：", this), r, 0);
  right->addWidget(gift_, r++, 1);
  right->addWidget(picture_, r, 0);
  auto* about = new QVBoxLayout;
  about->addWidget(name_);
  about->addWidget(price_);
  right->addLayout(about, r++, 1);
  right->addWidget(plainLabel("数量：", this), r, 0);
  right->addWidget(count_, r++, 1);
  right->addWidget(plainLabel("已经选中：", this), r, 0);
  right->addWidget(checked_, r++, 1);
  right->addWidget(plainLabel("总额：", this), r, 0);
  right->addWidget(total_, r++, 1);
  // Carriage returns are stripped so that CR LF line breaks in the note become single newlines in
  // the label.
  auto* note = plainLabel(QString::fromUtf8(gifts::BatchGiftList::kNote).remove('\r'), this);
  note->setObjectName("lblNote");
  right->addWidget(note, r++, 0, 1, 2);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(send_);
  buttons->addWidget(cancel);
  right->addLayout(buttons, r++, 0, 1, 2);
  row->addLayout(right);

  connect(type_, &QComboBox::currentIndexChanged, this, &BatchGiftDialog::fillGifts);
  connect(gift_, &QComboBox::currentIndexChanged, this, &BatchGiftDialog::showGift);
  connect(count_, &QSpinBox::valueChanged, this, &BatchGiftDialog::showTotals);
  connect(users_, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
    // showMarks sets check states itself. Without this guard, each of its changes would be written
    // back into list_ one user at a time and undo a group mark while it is being drawn.
    if (marking_) return;
    list_.setChecked(static_cast<std::size_t>(users_->row(item)), item->checkState() == Qt::Checked);
    showTotals();
  });
  connect(send_, &QPushButton::clicked, this, [this] {
    const gifts::GiftItem* gift = chosenGift();
    // With no gift chosen the id is 0, and the send is refused just like an empty receiver list.
    // In both cases the dialog stays open and nothing is emitted.
    Choice choice{list_.receivers(), gift ? gift->giftId : 0, count_->value()};
    if (choice.receivers.empty() || choice.giftId == 0) return;
    Q_EMIT sendRequested(choice);
    accept();
  });
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  // Fills the gift box for the first category. Through showGift and showTotals this also sets the
  // name, price, picture and total labels before the dialog is shown.
  fillGifts();
}

// Linear search over the five switches; returns nullptr for a group without a switch.
QCheckBox* BatchGiftDialog::groupBox(gifts::BatchGroup group) const {
  for (const auto& [g, box] : groups_) {
    if (g == group) return box;
  }
  return nullptr;
}

void BatchGiftDialog::fillGifts() {
  // Clearing and adding emit currentIndexChanged, so showGift already runs during the fill. The
  // final call covers a category with no gifts, where the labels must still be emptied.
  gift_->clear();
  // Gifts are looked up by the category's caption text, and each gift's id is stored as its item
  // data for chosenGift.
  for (const gifts::GiftItem* item : gifts_.giftsInCategory(type_->currentText().toStdString())) {
    gift_->addItem(QString::fromStdString(item->giftName), item->giftId);
  }
  showGift();
}

const gifts::GiftItem* BatchGiftDialog::chosenGift() const {
  // An index of -1 (empty box) gives nullptr; otherwise the gift is looked up again in the
  // catalogue by the stored id.
  return gift_->currentIndex() < 0 ? nullptr : gifts_.findGift(gift_->currentData().toInt());
}

void BatchGiftDialog::showGift() {
  const gifts::GiftItem* gift = chosenGift();
  name_->setText(gift ? QString::fromStdString(gift->giftName) : QString());
  price_->setText(gift ? "价格：" + QString::number(gift->price) : QString());
  // The path is joined without a separator, so programFolder_ must end with one. A gift without an
  // icon name, or whose file is absent, shows an empty picture.
  const QString file = gift ? programFolder_ + "Picture/Gift/" + QString::fromStdString(gift->iconFile) : QString();
  picture_->setPixmap(gift && !gift->iconFile.empty() && QFile::exists(file) ? QPixmap(file) : QPixmap());
  showTotals();
}

void BatchGiftDialog::showMarks() {
  marking_ = true;
  for (int i = 0; i < users_->count(); ++i) {
    users_->item(i)->setCheckState(list_.checked(static_cast<std::size_t>(i)) ? Qt::Checked : Qt::Unchecked);
  }
  marking_ = false;
  showTotals();
}

void BatchGiftDialog::showTotals() {
  const gifts::GiftItem* gift = chosenGift();
  checked_->setText(QString::fromStdString(list_.checkedText()));
  // Without a gift the price is taken as 0, so the total comes from list_ with a zero price.
  total_->setText(QString::number(list_.total(count_->value(), gift ? gift->price : 0)));
}

}  // namespace gui::room
