#pragma once
// MicPrivateManagerDialog (form TfrmPriMicMng, caption "私麦管理"): the owner of a private
// mic sees who may watch it ("我的私麦", each row the id, a blank and the nickname) and
// forbids a viewer with "删除" (the last selected row goes). On a friends-only mic a second
// group "好友管理" lists the room's other visible users with a check box each, checked for
// friends; the dialog is then 430 wide, else 215. The dialog only reports the user's
// choices; the room sends them and answers back through setFriend().

#include <QDialog>
#include <QString>
#include <cstdint>
#include <vector>

class QGroupBox;
class QListWidget;
class QListWidgetItem;
class QPushButton;

namespace gui::room {

class MicPrivateManagerDialog final : public QDialog {
  Q_OBJECT
 public:
  static constexpr int kFriendsOnlyKind = 3;
  static constexpr int kWideWidth = 430;
  static constexpr int kNarrowWidth = 215;
  static constexpr int kRowHeight = 20;

  struct Person {
    std::uint32_t userId = 0;
    QString nick;
    bool isFriend = false;  // the friends group only
  };

  // `candidates`: the room's visible users; the own id and id 0 are left out here.
  MicPrivateManagerDialog(QWidget* parent, int ownKind, std::uint32_t ownId, const std::vector<Person>& viewers,
                          const std::vector<Person>& candidates);

  // The room's answer about a friend (accepted, refused, removed): the box follows it
  // without reporting a new choice.
  void setFriend(std::uint32_t userId, bool isFriend);
  void removeViewer(std::uint32_t userId);

  std::vector<std::uint32_t> viewerIds() const;
  bool friendChecked(std::uint32_t userId) const;
  QListWidget* viewerList() const { return viewers_; }
  QListWidget* friendList() const { return friends_; }
  QGroupBox* friendGroup() const { return friendGroup_; }
  QPushButton* deleteButton() const { return delete_; }

 Q_SIGNALS:
  void forbidViewer(std::uint32_t userId);
  void friendToggled(std::uint32_t userId, bool isFriend);

 private:
  QListWidgetItem* friendItem(std::uint32_t userId) const;
  void deleteLastSelected();

  QListWidget* viewers_;
  QGroupBox* friendGroup_;
  QListWidget* friends_;
  QPushButton* delete_;
  bool quiet_ = false;
  std::uint32_t lastSelected_ = 0;
};

}  // namespace gui::room
