#pragma once
// The room's user lists: three tabs, "朋友(%d)" (everybody), "管理(%d)" (managers) and
// "麦序(%d)" (the mic queue), each a view over the room's headless list; the search bar
// and the "定位" button; the user menu on a right click; the hover tip over everybody's list.
//
// How the window sets it up, after RoomSession::enterRoom:
//   auto* users = new gui::room::UserListFrame(this, room, appPath);
//   users->setSealPictures([&](std::int32_t id) { return "Picture/Seal/" + ...; });
//   connect(users, &UserListFrame::chatUserChosen, chatFrame, ...);   // and the others
// and forwards RoomView::usersChanged() to users->usersChanged(). Requests the menu sends go
// through the room session; what only another frame can do comes out as a signal. The frame
// reads the session's lists while it lives, so it goes before the session does.

#include <QWidget>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "base/clock.h"
#include "session/users/room_users.h"
#include "session/users/user_menu.h"

class QLabel;
class QLineEdit;
class QListView;
class QMenu;
class QTabWidget;
class QToolButton;

namespace session {
class RoomSession;
}

namespace gui::room {

class UserListModel;
class UserMenuPopup;
class UserPictures;
class UserRowPainter;
class UserTipWindow;

class UserListFrame final : public QWidget {
  Q_OBJECT

 public:
  // `appPath` is the program folder (with its trailing "/"); `clock` stamps the requests the
  // menu sends.
  UserListFrame(QWidget* parent, session::RoomSession& room, const std::string& appPath,
                const base::Clock& clock = base::SystemClock::instance());
  ~UserListFrame() override;

  // The lists changed (users came or went, fields changed, castle holders): redraw.
  void usersChanged();
  // The picture of a seal id below the program folder, from the seal catalogue.
  void setSealPictures(std::function<std::string(std::int32_t sealId)> sealPicture);

  // "定位": selects and shows the own row (or the user the search found) in the current tab.
  void locate();
  // The search bar; hiding it clears the filter.
  void setSearchBarVisible(bool visible);
  bool searchBarVisible() const;

  // The user menu over a user named elsewhere (a name clicked on a chat screen), the same
  // popup as a right click on his row. Nothing over oneself; a user who has gone is reported.
  void openUserMenu(std::uint32_t userId, const QPoint& globalPos);

  QTabWidget* tabs() const { return tabs_; }
  QListView* view(session::UserTab tab) const;
  QLineEdit* searchEdit() const { return search_; }
  QToolButton* locateButton() const { return locateButton_; }
  QToolButton* searchButton() const { return searchButton_; }
  QMenu& userMenu();
  UserTipWindow& tip() { return *tip_; }

 Q_SIGNALS:
  // A left click, a right click on somebody else, or the menu's first two items.
  void chatUserChosen(std::uint32_t userId);
  void giftUserChosen(std::uint32_t userId);
  // Menu items the window's other frames carry out.
  void sealDialogRequested(std::uint32_t userId);
  void privateMicRequested(std::uint32_t userId);
  void queueMoveRequested(std::uint32_t userId, session::MoveDirection direction);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void attach();
  void updateCaptions();
  void rowClicked(session::UserTab tab, const QModelIndex& index);
  void rowMenuRequested(session::UserTab tab, const QPoint& pos);
  void rowHovered(const QModelIndex& index);
  void menuItemChosen(std::uint32_t userId, session::SubMenuEnum item);
  void selectUser(session::UserTab tab, std::uint32_t userId);

  session::RoomSession& room_;
  const base::Clock& clock_;
  std::unique_ptr<UserPictures> pictures_;
  std::function<std::string(std::int32_t)> sealPicture_;
  QTabWidget* tabs_;
  QLineEdit* search_;
  QToolButton* locateButton_;
  QToolButton* searchButton_;
  std::array<QListView*, 3> views_{};
  std::array<UserListModel*, 3> models_{};
  std::array<std::uint32_t, 3> selected_{};
  UserRowPainter* painter_ = nullptr;
  UserMenuPopup* menu_;
  UserTipWindow* tip_;
};

}  // namespace gui::room
