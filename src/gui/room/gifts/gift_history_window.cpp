/*
 * Shows the gift history from a gifts::GiftDetail held by reference. refresh rebuilds both lists
 * from it, and the clear button empties the history list of the page shown and then refreshes. The
 * window title follows the current tab's caption.
 */
#include "gui/room/gifts/gift_history_window.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "gifts/gift_detail.h"

namespace gui::room {
namespace {

// Three flat columns; only the middle header (giver or receiver) differs between the two pages.
QTreeWidget* makeList(QWidget* parent, const QString& person) {
  auto* list = new QTreeWidget(parent);
  list->setHeaderLabels({"礼品名称", person, "数量"});
  list->setRootIsDecorated(false);
  return list;
}

// Shows a person as "nick(id)".
QString personOf(const std::string& nick, std::int32_t id) {
  return QString::fromStdString(nick) + "(" + QString::number(id) + ")";
}

}  // namespace

GiftHistoryWindow::GiftHistoryWindow(QWidget* parent, gifts::GiftDetail& history)
    : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint), history_(history) {
  setObjectName("frmGiftInfo");
  // The window deletes itself when closed. Because history_ is a reference, the GiftDetail must
  // outlive it.
  setAttribute(Qt::WA_DeleteOnClose);
  resize(420, 320);
  auto* column = new QVBoxLayout(this);
  pages_ = new QTabWidget(this);
  received_ = makeList(pages_, "送礼人");
  received_->setObjectName("lvReceived");
  sent_ = makeList(pages_, "收礼人");
  sent_->setObjectName("lvSent");
  pages_->addTab(received_, "收礼详情");
  pages_->addTab(sent_, "送礼详情");
  column->addWidget(pages_, 1);
  auto* row = new QHBoxLayout;
  row->addStretch(1);
  auto* clear = new QPushButton("清空记录", this);
  clear->setObjectName("btnClear");
  row->addWidget(clear);
  column->addLayout(row);
  // The tabs are added before this connection, so the first tab's title is set by hand below.
  connect(pages_, &QTabWidget::currentChanged, this, [this](int page) { setWindowTitle(pages_->tabText(page)); });
  connect(clear, &QPushButton::clicked, this, &GiftHistoryWindow::clearPage);
  setWindowTitle(pages_->tabText(0));
  refresh();
}

void GiftHistoryWindow::refresh() {
  received_->clear();
  for (const gifts::GiftDetailItem& g : history_.received()) {
    // The item is created with the list as parent, and the list owns it. clear() above removes the
    // previous rows.
    new QTreeWidgetItem(received_, {QString::fromStdString(g.giftName), personOf(g.senderNick, g.senderId),
                                    QString::number(g.count)});
  }
  sent_->clear();
  for (const gifts::GiftDetailItem& g : history_.sent()) {
    new QTreeWidgetItem(sent_, {QString::fromStdString(g.giftName), personOf(g.receiverNick, g.receiverId),
                                QString::number(g.count)});
  }
}

void GiftHistoryWindow::clearPage() {
  // Page 0 is the received page, by the order of addTab; any other page clears the sent list.
  if (pages_->currentIndex() == 0) {
    history_.clearReceived();
  } else {
    history_.clearSent();
  }
  refresh();
}

}  // namespace gui::room
