#include "gui/room_windows.h"

#include <QMetaObject>

#include "gui/room_placeholder.h"

namespace gui {

RoomWindows::RoomWindows(std::function<void(std::int32_t)> roomEnded)
    : roomEnded_(std::move(roomEnded)) {}

RoomWindows::~RoomWindows() {
  closeAll();
}

void RoomWindows::open(std::int32_t roomId, const QString& nick, const QString& roomName) {
  auto window = std::make_unique<RoomPlaceholder>(
      roomId, nick, roomName, [this](std::int32_t id, const QString&) { endLater(id); });
  RoomPlaceholder* shown = window.get();
  windows_.emplace_back(roomId, std::move(window));
  shown->show();
}

void RoomWindows::endLater(std::int32_t roomId) {
  // Queued: the window asking is still inside its own event handler.
  QMetaObject::invokeMethod(
      this,
      [this, roomId] {
        if (roomEnded_) roomEnded_(roomId);
      },
      Qt::QueuedConnection);
}

QWidget* RoomWindows::find(std::int32_t roomId) const {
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
    std::unique_ptr<RoomPlaceholder> window = std::move(it->second);
    windows_.erase(it);
    window.reset();
    return;
  }
}

void RoomWindows::closeAll() {
  while (!windows_.empty()) close(windows_.back().first);
}

}  // namespace gui
