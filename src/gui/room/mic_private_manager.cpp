/*
 * Builds the private-mic manager: a list of allowed viewers with a delete button and, for the
 * friends-only kind, a checkable list of room users. Each row keeps its user id under kIdRole.
 * Clicks and checks are turned into forbidViewer and friendToggled signals. The quiet_ flag lets
 * the room set check boxes without those changes being reported back as choices.
 */
#include "gui/room/mic_private_manager.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <memory>

namespace gui::room {
namespace {
// A custom item role keeps each row's user id separate from the displayed text.
constexpr int kIdRole = Qt::UserRole + 1;
}  // namespace

MicPrivateManagerDialog::MicPrivateManagerDialog(QWidget* parent, int ownKind, std::uint32_t ownId,
                                                 const std::vector<Person>& viewers,
                                                 const std::vector<Person>& candidates)
    : QDialog(parent) {
  setObjectName("frmPriMicMng");
  setWindowTitle(tr("私麦管理"));
  setAttribute(Qt::WA_DeleteOnClose);

  auto* mine = new QGroupBox(tr("我的私麦"), this);
  viewers_ = new QListWidget(mine);
  viewers_->setObjectName("lbViewers");
  for (const Person& p : viewers) {
    // Nicknames are other users' text: list items show them as plain text.
    auto* item = new QListWidgetItem(QString::number(p.userId) + " " + p.nick, viewers_);
    item->setData(kIdRole, p.userId);
  }
  delete_ = new QPushButton(tr("删除"), mine);
  delete_->setObjectName("btnDelete");
  auto* mineColumn = new QVBoxLayout(mine);
  mineColumn->addWidget(viewers_, 1);
  mineColumn->addWidget(delete_);
  connect(viewers_, &QListWidget::itemClicked, this,
          [this](QListWidgetItem* item) { lastSelected_ = item->data(kIdRole).toUInt(); });
  connect(delete_, &QPushButton::clicked, this, &MicPrivateManagerDialog::deleteLastSelected);

  friendGroup_ = new QGroupBox(tr("好友管理"), this);
  friends_ = new QListWidget(friendGroup_);
  friends_->setObjectName("uvFriends");
  for (const Person& p : candidates) {
    // Id 0 and the own id never get a row, whatever the caller passes.
    if (p.userId == 0 || p.userId == ownId) continue;
    auto* item = new QListWidgetItem(p.nick + "(" + QString::number(p.userId) + ")", friends_);
    item->setData(kIdRole, p.userId);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(p.isFriend ? Qt::Checked : Qt::Unchecked);
    item->setSizeHint(QSize(0, kRowHeight));
  }
  auto* friendColumn = new QVBoxLayout(friendGroup_);
  friendColumn->addWidget(friends_);
  connect(friends_, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
    // A change made through setFriend arrives here with quiet_ set and is not reported.
    if (!quiet_) Q_EMIT friendToggled(item->data(kIdRole).toUInt(), item->checkState() == Qt::Checked);
  });

  auto* row = new QHBoxLayout(this);
  row->addWidget(mine, 1);
  row->addWidget(friendGroup_, 1);
  // Kind 3 shows the friends group at width 430; any other kind hides it at width 215, both 300
  // high.
  const bool friendsOnly = ownKind == kFriendsOnlyKind;
  friendGroup_->setVisible(friendsOnly);
  resize(friendsOnly ? kWideWidth : kNarrowWidth, 300);
}

void MicPrivateManagerDialog::deleteLastSelected() {
  const std::uint32_t id = lastSelected_;
  // Zero means nothing has been clicked since the last delete, so a second press does nothing.
  if (id == 0) return;
  lastSelected_ = 0;
  removeViewer(id);
  Q_EMIT forbidViewer(id);
}

void MicPrivateManagerDialog::removeViewer(std::uint32_t userId) {
  // Walking backwards keeps takeItem from shifting rows not yet visited, and every row with that
  // id goes.
  for (int i = viewers_->count() - 1; i >= 0; --i) {
    if (viewers_->item(i)->data(kIdRole).toUInt() != userId) continue;
    // A taken item belongs to the caller.
    const std::unique_ptr<QListWidgetItem> gone(viewers_->takeItem(i));
  }
}

std::vector<std::uint32_t> MicPrivateManagerDialog::viewerIds() const {
  std::vector<std::uint32_t> ids;
  for (int i = 0; i < viewers_->count(); ++i) ids.push_back(viewers_->item(i)->data(kIdRole).toUInt());
  return ids;
}

QListWidgetItem* MicPrivateManagerDialog::friendItem(std::uint32_t userId) const {
  for (int i = 0; i < friends_->count(); ++i) {
    // Linear search; the first row with the id wins.
    if (friends_->item(i)->data(kIdRole).toUInt() == userId) return friends_->item(i);
  }
  return nullptr;
}

void MicPrivateManagerDialog::setFriend(std::uint32_t userId, bool isFriend) {
  QListWidgetItem* item = friendItem(userId);
  if (!item) return;
  // The flag spans only the setCheckState call, during which itemChanged fires synchronously.
  quiet_ = true;
  item->setCheckState(isFriend ? Qt::Checked : Qt::Unchecked);
  quiet_ = false;
}

bool MicPrivateManagerDialog::friendChecked(std::uint32_t userId) const {
  const QListWidgetItem* item = friendItem(userId);
  return item && item->checkState() == Qt::Checked;
}

}  // namespace gui::room
