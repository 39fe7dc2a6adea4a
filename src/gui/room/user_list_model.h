#pragma once
// A Qt item model over one headless user list (session::UserViewModel). It only reads: the
// rows, their order and which users they hold are the headless list's; this adapter turns
// them into rows for a view and resets when the list says its rows changed.

#include <QAbstractListModel>
#include <cstdint>
#include <functional>
#include <optional>

#include "proto/room_types.h"
#include "session/users/user_view_model.h"

namespace gui::room {

class UserListModel final : public QAbstractListModel {
  Q_OBJECT

 public:
  // The record of a row, for the painter: a pointer to the store's record.
  static constexpr int kUserRole = Qt::UserRole + 1;
  static constexpr int kUserIdRole = Qt::UserRole + 2;

  // Takes over the list's change notices; `onCountChanged` hears the new row count (tab
  // captions).
  UserListModel(session::UserViewModel& list, std::function<void()> onCountChanged,
                QObject* parent = nullptr);
  ~UserListModel() override;

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;

  const proto::RoomUser* userAt(int row) const;
  std::optional<int> rowOf(std::uint32_t userId) const;
  // The rows were redrawn in place (fields of listed users changed).
  void repaintAll();

 Q_SIGNALS:
  // After the rows were rebuilt: views restore their selection.
  void rowsRebuilt();

 private:
  session::UserViewModel& list_;
};

}  // namespace gui::room
