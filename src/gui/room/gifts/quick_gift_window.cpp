/*
 * A popup that lets the user pick one of the catalogue's short gifts and a count, then reports
 * both through chosen and closes. The gift cells fill a two-row grid whose radios_ and giftIds_
 * stay index-aligned, hidden empty slots included. An event filter on the count editor screens
 * keystrokes through the gifts count helpers, and one on each shown picture checks that picture's
 * radio. The window deletes itself on close and closes when it loses activation.
 */
#include "gui/room/gifts/quick_gift_window.h"

#include <QComboBox>
#include <QEvent>
#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "gifts/count_box.h"
#include "gifts/gift_catalogue.h"
#include "gui/plain_label.h"

namespace gui::room {
namespace {

constexpr const char* kPresets[] = {"11", "38", "99", "438", "520", "999", "1314", "3344", "5920", "9999"};

}  // namespace

QuickGiftWindow::QuickGiftWindow(QWidget* parent, const gifts::GiftCatalogue& gifts, const QString& programFolder,
                                 std::int32_t giftId, std::int32_t count)
    : QWidget(parent, Qt::Popup | Qt::FramelessWindowHint) {
  setObjectName("frmShortGift");
  // Closing deletes the window, so a caller must not use the pointer once it has closed, whether
  // by OK, the close picture or deactivation.
  setAttribute(Qt::WA_DeleteOnClose);
  setFixedSize(250, 150);
  setAttribute(Qt::WA_StyledBackground);
  setStyleSheet("#frmShortGift{background:#f4f8fc;border:1px solid #2a5f99;}");
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(4, 2, 4, 4);
  auto* top = new QHBoxLayout;
  top->addWidget(plainLabel("快捷礼物", this), 1);
  auto* closer = new QToolButton(this);
  closer->setObjectName("imgClose");
  closer->setAutoRaise(true);
  closer->setIcon(QIcon(programFolder + "Picture/Room/Close.png"));
  top->addWidget(closer);
  column->addLayout(top);
  auto* grid = new QGridLayout;
  const std::vector<const gifts::GiftItem*> shortGifts = gifts.shortGifts();
  // Slots beyond the catalogue's short gifts are still created, but hidden and with id 0, so
  // radios_ and giftIds_ always hold kMaxGifts entries in the same order.
  for (int i = 0; i < kMaxGifts; ++i) {
    const gifts::GiftItem* gift = i < static_cast<int>(shortGifts.size()) ? shortGifts[static_cast<std::size_t>(i)] : nullptr;
    auto* picture = plainLabel(QString(), this);
    picture->setObjectName("imgGift" + QString::number(i + 1));
    picture->setFixedSize(24, 24);
    picture->setScaledContents(true);
    auto* radio = new QRadioButton(this);
    radio->setObjectName("rdbGift" + QString::number(i + 1));
    if (gift) {
      const QString file = programFolder + "Picture/Gift/" + QString::fromStdString(gift->iconFile);
      if (QFile::exists(file)) picture->setPixmap(QPixmap(file));
      picture->setToolTip(QString::fromStdString(gift->giftName));
      picture->installEventFilter(this);
      // Radios with the same parent are auto-exclusive, so at most one stays checked; none is
      // checked when giftId matches no short gift.
      radio->setChecked(gift->giftId == giftId);
    } else {
      picture->hide();
      radio->hide();
    }
    giftIds_.push_back(gift ? gift->giftId : 0);
    radios_.push_back(radio);
    auto* cell = new QHBoxLayout;
    cell->setSpacing(0);
    cell->addWidget(radio);
    cell->addWidget(picture);
    // Five slots per row: slot 7 goes to row 1, column 2.
    grid->addLayout(cell, i / 5, i % 5);
  }
  column->addLayout(grid);
  auto* bottom = new QHBoxLayout;
  bottom->addWidget(plainLabel("批量:", this));
  count_ = new QComboBox(this);
  count_->setObjectName("cbbCount");
  count_->setEditable(true);
  for (const char* preset : kPresets) count_->addItem(preset);
  // The saved count is shown as typed text even when it is not one of the presets.
  count_->setEditText(QString::number(count));
  count_->lineEdit()->installEventFilter(this);
  bottom->addWidget(count_, 1);
  auto* ok = new QPushButton("确定", this);
  ok->setObjectName("btnOK");
  bottom->addWidget(ok);
  column->addLayout(bottom);
  connect(closer, &QToolButton::clicked, this, &QWidget::close);
  connect(ok, &QPushButton::clicked, this, [this] {
    std::int32_t chosenId = 0;
    for (std::size_t i = 0; i < radios_.size(); ++i) {
      // A checked radio on an empty slot is ignored; with no gift checked, 0 is sent.
      if (radios_[i]->isChecked() && giftIds_[i] != 0) chosenId = giftIds_[i];
    }
    // The signal goes out before close, while the window and its widgets still exist.
    Q_EMIT chosen(chosenId, gifts::countOf(count_->currentText().toStdString()));
    QWidget::close();
  });
}

QRadioButton* QuickGiftWindow::radio(int index) const {
  return index >= 0 && index < static_cast<int>(radios_.size()) ? radios_[static_cast<std::size_t>(index)] : nullptr;
}

bool QuickGiftWindow::event(QEvent* event) {
  // Losing activation, as when another window is clicked, closes the popup and, with
  // WA_DeleteOnClose, deletes it.
  if (event->type() == QEvent::WindowDeactivate) close();
  return QWidget::event(event);
}

bool QuickGiftWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == count_->lineEdit()) {
    if (event->type() == QEvent::KeyPress) {
      auto* key = static_cast<QKeyEvent*>(event);
      const QString text = key->text();
      const bool editing = key->key() == Qt::Key_Backspace || text.isEmpty();
      // Returning true swallows a printable key unless it is a single character that
      // countKeyAllowed accepts; Backspace and keys with no text pass through.
      if (!editing && (text.size() != 1 || !gifts::countKeyAllowed(text.at(0).unicode()))) return true;
      // Before the key is applied, the text is replaced with countBeforeKey's form of it when that
      // differs; after the key is released, countAfterKey's form is applied the same way.
      const std::string before = gifts::countBeforeKey(count_->currentText().toStdString());
      if (before != count_->currentText().toStdString()) count_->setEditText(QString::fromStdString(before));
    } else if (event->type() == QEvent::KeyRelease) {
      const std::string after = gifts::countAfterKey(count_->currentText().toStdString());
      if (after != count_->currentText().toStdString()) count_->setEditText(QString::fromStdString(after));
    }
    return QWidget::eventFilter(watched, event);
  }
  // A click on a picture chooses its gift.
  if (event->type() == QEvent::MouseButtonRelease) {
    for (std::size_t i = 0; i < radios_.size(); ++i) {
      // Pictures are matched by object name, so the picture named "imgGift3" checks radios_[2];
      // only pictures of real gifts carry this filter.
      if (watched->objectName() == "imgGift" + QString::number(i + 1)) radios_[i]->setChecked(true);
    }
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace gui::room
