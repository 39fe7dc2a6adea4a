#pragma once
// The profile dialog (TfrmUserInfo, caption "查看资料"): a 19002 answer on two pages,
// "基本信息" and "联系方式". It is not modal, frees itself when closed, and there is at most
// one per user: a second answer for a user whose dialog is open brings that one forward.

#include <QDialog>
#include <QPointer>
#include <cstdint>
#include <map>

#include "proto/room_admin_records.h"
#include "session/users/user_texts.h"

class QTabWidget;

namespace gui::room {

class UserInfoWindow : public QDialog {
  Q_OBJECT
 public:
  UserInfoWindow(QWidget* parent, const session::ProfileSheet& sheet);

  std::uint32_t userId() const { return userId_; }
  QTabWidget* pages() const { return pages_; }
  // The value shown beside a label ("昵称：") on either page; empty when there is none.
  QString valueOf(const QString& label) const;

 private:
  std::uint32_t userId_ = 0;
  QTabWidget* pages_ = nullptr;
};

// The room's open profile dialogs, one per user.
class UserInfoWindows {
 public:
  // The dialogs are `owner`'s child windows; those still open go with this object.
  explicit UserInfoWindows(QWidget& owner) : owner_(owner) {}
  ~UserInfoWindows();
  UserInfoWindows(const UserInfoWindows&) = delete;
  UserInfoWindows& operator=(const UserInfoWindows&) = delete;
  // Opens the dialog for the profile's user, or raises the one already open.
  UserInfoWindow* show(const proto::UserProfile& profile);
  UserInfoWindow* find(std::uint32_t userId) const;

 private:
  QWidget& owner_;
  session::OpenProfiles open_;
  std::map<std::uint32_t, QPointer<UserInfoWindow>> windows_;
};

}  // namespace gui::room
