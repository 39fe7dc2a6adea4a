/*
 * Builds the two non-modal request prompts shown over the room. Each has a label and a centered
 * pair of buttons. Both override done() so that every way of closing, whether button, timer, title
 * bar or Escape, emits answered exactly once. The friend prompt also runs a countdown that refuses
 * by itself.
 */
#include "gui/room/mic_prompts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "gui/plain_label.h"

namespace gui::room {
namespace {

// A top-most prompt that leaves the room usable and goes away once closed.
void makePrompt(QDialog& dialog, const char* objectName) {
  dialog.setObjectName(objectName);
  dialog.setWindowTitle(QDialog::tr("提示"));
  dialog.setWindowFlag(Qt::WindowStaysOnTopHint);
  dialog.setModal(false);
  dialog.setAttribute(Qt::WA_DeleteOnClose);
}

// Formats a user as the nickname followed by the id in parentheses, e.g. "nick(42)".
QString who(const QString& nick, std::uint32_t id) { return nick + "(" + QString::number(id) + ")"; }

void layOut(QDialog& dialog, std::initializer_list<QWidget*> lines, QPushButton* accept, QPushButton* refuse) {
  auto* buttons = new QHBoxLayout;
  // Stretches on both sides center the two buttons.
  buttons->addStretch(1);
  buttons->addWidget(accept);
  buttons->addWidget(refuse);
  buttons->addStretch(1);
  // Giving the dialog as parent installs the column as its layout.
  auto* column = new QVBoxLayout(&dialog);
  for (QWidget* line : lines) column->addWidget(line);
  column->addLayout(buttons);
}

}  // namespace

MicWatchRequestDialog::MicWatchRequestDialog(QWidget* parent, std::uint32_t requesterId, const QString& requesterNick)
    : QDialog(parent), requesterId_(requesterId) {
  makePrompt(*this, "frmReqVideo");
  text_ = plainLabel(who(requesterNick, requesterId) + tr("请求连接你的视频"), this);
  accept_ = new QPushButton(tr("确认"), this);
  refuse_ = new QPushButton(tr("取消"), this);
  layOut(*this, {text_}, accept_, refuse_);
  connect(accept_, &QPushButton::clicked, this, &QDialog::accept);
  connect(refuse_, &QPushButton::clicked, this, &QDialog::reject);
}

void MicWatchRequestDialog::done(int result) {
  // Closing by the title bar or Escape counts as "取消"; the answer goes once.
  if (!answered_) {
    answered_ = true;
    // Only QDialog::Accepted counts as acceptance; every other result code is a refusal.
    Q_EMIT answered(requesterId_, result == QDialog::Accepted);
  }
  QDialog::done(result);
}

MicFriendRequestDialog::MicFriendRequestDialog(QWidget* parent, std::uint32_t requesterId, const QString& requesterNick)
    : QDialog(parent), requesterId_(requesterId), nick_(requesterNick) {
  makePrompt(*this, "frmAddfriend");
  text_ = plainLabel(who(requesterNick, requesterId) + tr("请求添加您为好友"), this);
  countdown_ = plainLabel(QString(), this);
  accept_ = new QPushButton(tr("同意"), this);
  refuse_ = new QPushButton(tr("不同意"), this);
  layOut(*this, {text_, countdown_}, accept_, refuse_);
  connect(accept_, &QPushButton::clicked, this, &QDialog::accept);
  connect(refuse_, &QPushButton::clicked, this, &QDialog::reject);
  // The label reads 20 before the first tick, and the tick after it shows 0 closes the prompt, so
  // with a one-second interval it lasts about 21 seconds.
  showCount();
  timer_.setInterval(1000);
  connect(&timer_, &QTimer::timeout, this, &MicFriendRequestDialog::tick);
  timer_.start();
}

void MicFriendRequestDialog::tick() {
  // The tick that finds nothing left refuses; the one before shows "0".
  if (left_ <= 0) {
    reject();
    return;
  }
  --left_;
  showCount();
}

void MicFriendRequestDialog::showCount() { countdown_->setText(tr("剩余时间:%1秒").arg(left_)); }

void MicFriendRequestDialog::done(int result) {
  // Stopping the timer first keeps a late tick from calling reject() on a dialog that is already
  // closing.
  timer_.stop();
  if (!answered_) {
    answered_ = true;
    Q_EMIT answered(requesterId_, nick_, result == QDialog::Accepted);
  }
  QDialog::done(result);
}

}  // namespace gui::room
