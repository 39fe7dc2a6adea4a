#pragma once
// The two prompts another user's request opens over the room, each a small top-most window
// that does not block the room and answers exactly once however it is closed:
//  - MicWatchRequestDialog (form TfrmReqVideo, caption "提示"): "%s(%d)请求连接你的视频"
//    with "确认" and "取消", for the owner of a confirm-first private mic;
//  - MicFriendRequestDialog (form TfrmAddfriend, caption "提示"): "%s(%d)请求添加您为好友"
//    with "同意", "不同意" and the countdown "剩余时间:%d秒" from 20, one a second; a tick
//    that finds 0 closes it as refused.
// Both free themselves once closed; the owner keeps a QPointer to know one is open.

#include <QDialog>
#include <QString>
#include <QTimer>
#include <cstdint>

class QLabel;
class QPushButton;

namespace gui::room {

class MicWatchRequestDialog final : public QDialog {
  Q_OBJECT
 public:
  MicWatchRequestDialog(QWidget* parent, std::uint32_t requesterId, const QString& requesterNick);
  std::uint32_t requesterId() const { return requesterId_; }
  QLabel* textLabel() const { return text_; }
  QPushButton* acceptButton() const { return accept_; }
  QPushButton* refuseButton() const { return refuse_; }

 Q_SIGNALS:
  void answered(std::uint32_t requesterId, bool accepted);

 protected:
  void done(int result) override;

 private:
  std::uint32_t requesterId_;
  bool answered_ = false;
  QLabel* text_;
  QPushButton* accept_;
  QPushButton* refuse_;
};

class MicFriendRequestDialog final : public QDialog {
  Q_OBJECT
 public:
  static constexpr int kStartSeconds = 20;

  MicFriendRequestDialog(QWidget* parent, std::uint32_t requesterId, const QString& requesterNick);
  std::uint32_t requesterId() const { return requesterId_; }
  const QString& requesterNick() const { return nick_; }
  int secondsLeft() const { return left_; }
  // The countdown's step; a second unless a test wants it sooner.
  void setTickIntervalMs(int ms) { timer_.setInterval(ms); }
  QLabel* textLabel() const { return text_; }
  QLabel* countdownLabel() const { return countdown_; }
  QPushButton* acceptButton() const { return accept_; }
  QPushButton* refuseButton() const { return refuse_; }

 Q_SIGNALS:
  void answered(std::uint32_t requesterId, const QString& nick, bool accepted);

 protected:
  void done(int result) override;

 private:
  void tick();
  void showCount();

  std::uint32_t requesterId_;
  QString nick_;
  int left_ = kStartSeconds;
  bool answered_ = false;
  QTimer timer_;
  QLabel* text_;
  QLabel* countdown_;
  QPushButton* accept_;
  QPushButton* refuse_;
};

}  // namespace gui::room
