/*
 * Builds the user menu once from the session's entry table and reuses it for every user. Before
 * showing the menu, popup stores the target user id and sets each item's visibility by the session
 * rule. Each triggered action emits with the id stored by the latest popup.
 */
#include "gui/room/user_menu_popup.h"

namespace gui::room {

UserMenuPopup::UserMenuPopup(QWidget* parent) : QObject(parent), menu_(parent) {
  menu_.setObjectName(QStringLiteral("userMenu"));
  for (const session::MenuEntry& entry : session::userMenuEntries()) {
    QAction* action = nullptr;
    if (entry.item == session::SubMenuEnum::Separator) {
      action = menu_.addSeparator();
    } else if (entry.item == session::SubMenuEnum::SetMicOrder) {
      QMenu* moves = menu_.addMenu(QString::fromUtf8(entry.caption));
      for (const session::MicOrderEntry& move : session::micOrderSubEntries()) {
        const session::MoveDirection direction = move.direction;
        connect(moves->addAction(QString::fromUtf8(move.caption)), &QAction::triggered, this,
                [this, direction] { Q_EMIT micOrderChosen(userId_, direction); });
      }
      // The submenu's own action is recorded so the whole submenu is shown or hidden like any
      // other item.
      action = moves->menuAction();
    } else {
      action = menu_.addAction(QString::fromUtf8(entry.caption));
      const session::SubMenuEnum item = entry.item;
      connect(action, &QAction::triggered, this, [this, item] { Q_EMIT itemChosen(userId_, item); });
    }
    entries_.push_back(Entry{entry.item, action});
  }
}

void UserMenuPopup::popup(std::uint32_t userId, const session::MenuContext& context,
                          const QPoint& globalPos) {
  userId_ = userId;
  for (const Entry& entry : entries_) {
    entry.action->setVisible(session::menuItemShown(entry.item, context));
  }
  menu_.popup(globalPos);
}

}  // namespace gui::room
