#include "gui/room_windows.h"

#include <QMetaObject>

#include "gui/room/room_window.h"

namespace gui {

RoomWindows::RoomWindows(room::RoomContext context, Callbacks callbacks)
    : context_(std::move(context)), callbacks_(std::move(callbacks)) {}

RoomWindows::~RoomWindows() {
  closeAll();
}

void RoomWindows::open(const session::RoomEntry& entry) {
  room::RoomWindow::Callbacks calls;
  calls.exitRoom = [this](std::int32_t id, const QString& message) { endLater(id, message); };
  const std::int32_t from = entry.roomId;
  calls.openRoom = [this, from](std::int32_t id, std::uint8_t param) {
    if (callbacks_.openRoom) callbacks_.openRoom(id, param, from);
  };
  auto window = std::make_unique<room::RoomWindow>(context_, entry, std::move(calls));
  room::RoomWindow* shown = window.get();
  windows_.emplace_back(entry.roomId, std::move(window));
  shown->show();
}

void RoomWindows::endLater(std::int32_t roomId, const QString& message) {
  // Queued: the window asking is still inside its own event handler.
  QMetaObject::invokeMethod(
      this,
      [this, roomId, message] {
        if (callbacks_.roomEnded) callbacks_.roomEnded(roomId, message);
      },
      Qt::QueuedConnection);
}

room::RoomWindow* RoomWindows::find(std::int32_t roomId) const {
  for (const auto& [id, window] : windows_) {
    if (id == roomId) return window.get();
  }
  return nullptr;
}

void RoomWindows::raise(std::int32_t roomId) {
  if (QWidget* w = find(roomId)) {
    w->showNormal();
    w->raise();
    w->activateWindow();
  }
}

void RoomWindows::close(std::int32_t roomId) {
  for (auto it = windows_.begin(); it != windows_.end(); ++it) {
    if (it->first != roomId) continue;
    // Out of the list before it goes, so nothing reaches it while it is destroyed.
    std::unique_ptr<room::RoomWindow> window = std::move(it->second);
    windows_.erase(it);
    window.reset();
    return;
  }
}

void RoomWindows::closeAll() {
  while (!windows_.empty()) close(windows_.back().first);
}

void RoomWindows::castleNotice(const session::CastleNotice& notice,
                               const proto::HallKingQueenRights* rights) {
  for (const auto& [id, window] : windows_) window->forwardCastleNotice(notice, rights);
}

}  // namespace gui
