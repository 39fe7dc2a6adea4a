/*
 * Runs the room's gift panel. The constructor builds a caption strip for the folded state and a
 * tool area. Each category tab refills the icon list through showCategory, and every item keeps
 * its gift id under kGiftIdRole. A click looks the gift up again and asks gifts::giftClickReceiver
 * whether and to whom it is sent. Hovering shows the tip window. Event filters on the count editor
 * and on the list viewport filter keystrokes and hide the tip. setFolded swaps the two areas and
 * the fixed height, with signals before and after.
 */
#include "gui/room/gifts/gift_panel.h"

#include <algorithm>

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFile>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "gifts/count_box.h"
#include "gifts/gift_catalogue.h"
#include "gifts/gift_tip.h"
#include "gui/plain_label.h"
#include "gui/room/gifts/gift_tip_window.h"

namespace gui::room {
namespace {

// Item data role that holds the gift id, read back by click and hover.
constexpr int kGiftIdRole = Qt::UserRole + 1;
constexpr std::size_t kNickCut = 30;
// The tip is placed this many pixels below the panel's top-left corner, not at the mouse.
constexpr int kTipBelowTop = 20;

// Returns a transparent 30 x 30 pixmap when the file name is empty, the file is missing or
// unreadable, so every item gets an icon. A loaded picture is scaled to fit 30 x 30 with its
// aspect ratio kept, so one side may come out shorter.
QPixmap iconOf(const QString& folder, const std::string& file) {
  const QString path = folder + QString::fromStdString(file);
  QPixmap icon(GiftPanel::kIconSize);
  icon.fill(Qt::transparent);
  if (!file.empty() && QFile::exists(path)) {
    const QPixmap picture(path);
    if (!picture.isNull()) icon = picture.scaled(GiftPanel::kIconSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
  }
  return icon;
}

}  // namespace

GiftPanel::GiftPanel(QWidget* parent, const gifts::GiftCatalogue& gifts, const QString& programFolder)
    : QWidget(parent), gifts_(gifts), programFolder_(programFolder) {
  setObjectName("frmGift");
  setFixedHeight(kUnfoldedHeight);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(2);

  // Folded, only this caption shows.
  caption_ = new QWidget(this);
  caption_->setObjectName("pnlGiftCaption");
  caption_->setFixedHeight(kFoldedHeight);
  auto* captionRow = new QHBoxLayout(caption_);
  captionRow->setContentsMargins(4, 0, 4, 0);
  captionRow->addWidget(plainLabel("礼物", caption_), 1);
  unfold_ = new QToolButton(caption_);
  unfold_->setObjectName("btnUnfold");
  unfold_->setAutoRaise(true);
  unfold_->setIcon(QIcon(programFolder + "Picture/Room/up.png"));
  unfold_->setToolTip("展开");
  captionRow->addWidget(unfold_);
  // The panel starts unfolded, matching folded_ being false and the fixed height of
  // kUnfoldedHeight.
  caption_->hide();
  column->addWidget(caption_);

  tools_ = new QWidget(this);
  tools_->setObjectName("pnlGiftTools");
  auto* toolsColumn = new QVBoxLayout(tools_);
  toolsColumn->setContentsMargins(2, 2, 2, 2);
  toolsColumn->setSpacing(2);
  auto* first = new QHBoxLayout;
  first->addWidget(plainLabel("赠送给:", tools_));
  recipients_ = new QComboBox(tools_);
  recipients_->setObjectName("cbbUser");
  recipients_->setMinimumWidth(110);
  first->addWidget(recipients_, 1);
  first->addWidget(plainLabel("数量:", tools_));
  count_ = new QComboBox(tools_);
  count_->setObjectName("cbbCount");
  count_->setEditable(true);
  count_->addItem("1");
  for (const char* preset : gifts::kCountPresets) count_->addItem(preset);
  count_->setCurrentIndex(0);
  // Typed counts are not added to the preset list.
  count_->setInsertPolicy(QComboBox::NoInsert);
  count_->setMinimumWidth(70);
  // Key presses on the count editor go through eventFilter to be checked and rewritten.
  count_->lineEdit()->installEventFilter(this);
  first->addWidget(count_);
  fold_ = new QToolButton(tools_);
  fold_->setObjectName("btnFold");
  fold_->setAutoRaise(true);
  fold_->setIcon(QIcon(programFolder + "Picture/Room/down.png"));
  fold_->setToolTip("收起");
  first->addWidget(fold_);
  toolsColumn->addLayout(first);

  auto* second = new QHBoxLayout;
  anonymous_ = new QCheckBox("匿名", tools_);
  anonymous_->setObjectName("chkAnonymous");
  lock_ = new QCheckBox("锁定", tools_);
  lock_->setObjectName("chkLock");
  second->addWidget(anonymous_);
  second->addWidget(lock_);
  second->addWidget(plainLabel("金币:", tools_));
  coins_ = plainLabel("0", tools_);
  coins_->setObjectName("lblCoins");
  second->addWidget(coins_);
  second->addWidget(plainLabel("积分:", tools_));
  points_ = plainLabel("0", tools_);
  points_->setObjectName("lblPoints");
  second->addWidget(points_);
  second->addStretch(1);
  toolsColumn->addLayout(second);
  auto* third = new QHBoxLayout;
  auto button = [this](const char* name, const QString& text) {
    auto* b = new QToolButton(tools_);
    b->setObjectName(name);
    b->setText(text);
    b->setAutoRaise(true);
    return b;
  };
  batch_ = button("btnBatchGift", "批量送礼");
  auto* exchange = button("btnExchange", "礼品兑换");
  auto* history = button("btnGiftDetail", "消费明细");
  third->addWidget(batch_);
  third->addWidget(exchange);
  third->addWidget(history);
  third->addStretch(1);
  toolsColumn->addLayout(third);

  tabs_ = new QTabBar(tools_);
  tabs_->setObjectName("tabGift");
  tabs_->setDrawBase(false);
  tabs_->setUsesScrollButtons(false);
  tabs_->setElideMode(Qt::ElideNone);
  for (std::size_t i = 0; i < gifts_.categoryCount(); ++i) tabs_->addTab(QString::fromStdString(gifts_.categoryName(i)));
  toolsColumn->addWidget(tabs_);
  list_ = new QListWidget(tools_);
  list_->setObjectName("lvGift");
  list_->setViewMode(QListView::IconMode);
  list_->setIconSize(kIconSize);
  list_->setGridSize(kIconSpacing);
  list_->setMovement(QListView::Static);
  list_->setResizeMode(QListView::Adjust);
  list_->setWordWrap(false);
  // Mouse tracking is needed for itemEntered to fire without a button held, which drives the gift
  // tip.
  list_->setMouseTracking(true);
  // The viewport receives the Leave and MouseMove events that hide or time out the tip.
  list_->viewport()->installEventFilter(this);
  list_->setStyleSheet("QListWidget::item:selected{border:1px solid palette(highlight);border-radius:4px;}");
  toolsColumn->addWidget(list_, 1);
  column->addWidget(tools_, 1);

  tip_ = new GiftTipWindow(this, programFolder);

  connect(tabs_, &QTabBar::currentChanged, this, &GiftPanel::showCategory);
  connect(list_, &QListWidget::itemClicked, this, &GiftPanel::giftClicked);
  connect(list_, &QListWidget::itemEntered, this, &GiftPanel::giftHovered);
  // A locked count cannot be edited and is kept after a gift is sent.
  connect(lock_, &QCheckBox::toggled, this, [this](bool locked) { count_->setEnabled(!locked); });
  connect(batch_, &QToolButton::clicked, this, &GiftPanel::batchGiftRequested);
  connect(exchange, &QToolButton::clicked, this, &GiftPanel::exchangeRequested);
  connect(history, &QToolButton::clicked, this, &GiftPanel::historyRequested);
  connect(fold_, &QToolButton::clicked, this, [this] { setFolded(true); });
  connect(unfold_, &QToolButton::clicked, this, [this] { setFolded(false); });
  // The first tab exists before currentChanged is connected, so its gifts are loaded by hand.
  showCategory(0);
}

void GiftPanel::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // Every category's tab has its share of the panel's width.
  if (tabs_->count() == 0) return;
  // Example: width 300 and 4 tabs give (300 - 20) / 4 - 3 = 67 pixels a tab. With 20 tabs the
  // result would be 11, so the floor of 24 applies.
  const int tabWidth = std::max(24, (width() - 20) / tabs_->count() - 3);
  tabs_->setStyleSheet(QString("QTabBar::tab{width:%1px;padding:2px 0px;}").arg(tabWidth));
}

void GiftPanel::showCategory(int tab) {
  list_->clear();
  // QTabBar reports -1 when no tab is current; the list is then left empty.
  if (tab < 0) return;
  const QString folder = programFolder_ + "Picture/Gift/";
  for (const gifts::GiftItem* gift : gifts_.giftsInCategory(gifts_.categoryName(static_cast<std::size_t>(tab)))) {
    auto* item = new QListWidgetItem(QIcon(iconOf(folder, gift->iconFile)), QString::fromStdString(gift->giftName));
    item->setData(kGiftIdRole, gift->giftId);
    item->setTextAlignment(Qt::AlignHCenter | Qt::AlignTop);
    item->setSizeHint(kIconSpacing);
    list_->addItem(item);
  }
}

void GiftPanel::giftClicked(QListWidgetItem* item) {
  const gifts::GiftItem* gift = item ? gifts_.findGift(item->data(kGiftIdRole).toInt()) : nullptr;
  // The selection is cleared so that no gift stays highlighted after the click.
  list_->clearSelection();
  list_->setCurrentItem(nullptr);
  if (!gift) return;
  const auto receiver = gifts::giftClickReceiver(gift->giftKind, recipient());
  // No receiver means the gift kind and the chosen recipient do not allow a send, and nothing is
  // emitted.
  if (!receiver) return;
  Q_EMIT sendGiftRequested(*receiver, gifts::countOf(count_->currentText().toStdString()), gift->giftId);
  // Unless locked, the count goes back to "1" after each send.
  if (!lock_->isChecked()) count_->setEditText("1");
}

void GiftPanel::giftHovered(QListWidgetItem* item) {
  const gifts::GiftItem* gift = item ? gifts_.findGift(item->data(kGiftIdRole).toInt()) : nullptr;
  // An item without a known gift hides the tip. The return just ends the function.
  if (!gift) return tip_->hide();
  const QPoint topLeft = mapToGlobal(QPoint(0, 0));
  tip_->showGift(*gift, topLeft.x(), topLeft.y() + kTipBelowTop);
}

bool GiftPanel::eventFilter(QObject* watched, QEvent* event) {
  if (watched == count_->lineEdit()) {
    if (event->type() == QEvent::KeyPress) {
      auto* key = static_cast<QKeyEvent*>(event);
      const QString text = key->text();
      // Editing and cursor keys, and keys without text such as modifiers, pass through. Any other
      // key must be one character that countKeyAllowed accepts, or it is swallowed.
      const bool editing = key->key() == Qt::Key_Backspace || key->key() == Qt::Key_Delete ||
                           key->key() == Qt::Key_Left || key->key() == Qt::Key_Right || text.isEmpty();
      if (!editing && (text.size() != 1 || !gifts::countKeyAllowed(text.at(0).unicode()))) return true;
      // The text is normalised before the key takes effect, and again on release. It is only
      // written back when it differs, so unchanged text is not rewritten.
      const std::string before = gifts::countBeforeKey(count_->currentText().toStdString());
      if (before != count_->currentText().toStdString()) count_->setEditText(QString::fromStdString(before));
    } else if (event->type() == QEvent::KeyRelease) {
      const std::string after = gifts::countAfterKey(count_->currentText().toStdString());
      if (after != count_->currentText().toStdString()) count_->setEditText(QString::fromStdString(after));
    }
  } else if (watched == list_->viewport()) {
    // Leaving the list starts the tip's close timer. Moving over empty space between items hides
    // it at once.
    if (event->type() == QEvent::Leave) {
      tip_->startCloseTimer();
    } else if (event->type() == QEvent::MouseMove && !list_->itemAt(static_cast<QMouseEvent*>(event)->position().toPoint())) {
      tip_->hide();
    }
  }
  // Events that were not swallowed go on to the base class.
  return QWidget::eventFilter(watched, event);
}

void GiftPanel::selectGiftTarget(std::uint32_t userId, const std::string& nick) {
  for (int i = 0; i < recipients_->count(); ++i) {
    // A user already in the list is only selected, so no id appears twice.
    if (recipients_->itemData(i).toUInt() == userId) {
      recipients_->setCurrentIndex(i);
      return;
    }
  }
  recipients_->addItem(QString::fromStdString(gifts::cutChars(nick, kNickCut)), userId);
  recipients_->setCurrentIndex(recipients_->count() - 1);
}

std::uint32_t GiftPanel::recipient() const {
  return recipients_->currentIndex() < 0 ? 0 : recipients_->currentData().toUInt();
}

void GiftPanel::setCoins(std::int32_t coins) { coins_->setText(QString::number(coins)); }
void GiftPanel::setPoints(std::int32_t points) { points_->setText(QString::number(points)); }
bool GiftPanel::anonymous() const { return anonymous_->isChecked(); }

void GiftPanel::setFolded(bool folded) {
  // Repeating the current state does nothing and emits no signals.
  if (folded == folded_) return;
  Q_EMIT foldChanging();
  folded_ = folded;
  tools_->setVisible(!folded);
  caption_->setVisible(folded);
  setFixedHeight(folded ? kFoldedHeight : kUnfoldedHeight);
  Q_EMIT foldChanged();
}

}  // namespace gui::room
