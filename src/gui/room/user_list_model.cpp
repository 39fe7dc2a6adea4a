/*
 * Adapts one headless user list to Qt's list model. The constructor hooks the list's row and count
 * notices, and rowCount and data read the list's row pointers on demand. The destructor unhooks
 * both notices so the list cannot call into a destroyed model. A row change resets every view and
 * then emits rowsRebuilt; a count change only calls the caller's handler.
 */
#include "gui/room/user_list_model.h"

#include <QString>
#include <utility>

#include "session/users/user_rules.h"

namespace gui::room {

UserListModel::UserListModel(session::UserViewModel& list, std::function<void()> onCountChanged,
                             QObject* parent)
    : QAbstractListModel(parent), list_(list) {
  // The headless list tells after its rows changed, so the model starts over: a list of a
  // few thousand pointers is cheap to show again, and no row can point at a departed user.
  list_.setOnRowsChanged([this] {
    beginResetModel();
    endResetModel();
    Q_EMIT rowsRebuilt();
  });
  list_.setOnCountChanged(
      [handler = std::move(onCountChanged)](std::size_t) {
        if (handler) handler();
      });
}

UserListModel::~UserListModel() {
  list_.setOnRowsChanged(nullptr);
  list_.setOnCountChanged(nullptr);
}

int UserListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(list_.count());
}

const proto::RoomUser* UserListModel::userAt(int row) const {
  // A negative row, or one past the end after the list shrank, gives null instead of reading the
  // vector.
  if (row < 0 || static_cast<std::size_t>(row) >= list_.count()) return nullptr;
  return list_.rows()[static_cast<std::size_t>(row)];
}

std::optional<int> UserListModel::rowOf(std::uint32_t userId) const {
  const auto row = list_.rowOf(userId);
  if (!row) return std::nullopt;
  return static_cast<int>(*row);
}

QVariant UserListModel::data(const QModelIndex& index, int role) const {
  const proto::RoomUser* user = userAt(index.row());
  if (!index.isValid() || user == nullptr) return {};
  switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
      return QString::fromStdString(session::rowText(*user));
    case kUserIdRole:
      return QVariant::fromValue(user->userId);
    case kUserRole:
      return QVariant::fromValue(static_cast<const void*>(user));
    default:
      return {};
  }
}

void UserListModel::repaintAll() {
  // An empty list has no valid index to bound the range, so nothing is signalled; with 5 rows the
  // range is 0 to 4.
  if (list_.count() == 0) return;
  Q_EMIT dataChanged(index(0), index(static_cast<int>(list_.count()) - 1));
}

}  // namespace gui::room
