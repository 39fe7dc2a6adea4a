#pragma once
// The pop-up menu over a user: built once from the headless entry table (captions, order,
// separators, the four queue moves), its items shown or hidden before each popup by the
// headless visibility rule, and each choice reported with the item's value.

#include <QMenu>
#include <QObject>
#include <cstdint>
#include <vector>

#include "session/users/user_menu.h"

namespace gui::room {

class UserMenuPopup final : public QObject {
  Q_OBJECT

 public:
  explicit UserMenuPopup(QWidget* parent);

  // Shows the items `context` allows and pops up at `globalPos` for `userId`.
  void popup(std::uint32_t userId, const session::MenuContext& context, const QPoint& globalPos);
  QMenu& menu() { return menu_; }
  std::uint32_t userId() const { return userId_; }

 Q_SIGNALS:
  void itemChosen(std::uint32_t userId, session::SubMenuEnum item);
  void micOrderChosen(std::uint32_t userId, session::MoveDirection direction);

 private:
  struct Entry {
    session::SubMenuEnum item;
    QAction* action;
  };
  QMenu menu_;
  std::vector<Entry> entries_;
  std::uint32_t userId_ = 0;
};

}  // namespace gui::room
