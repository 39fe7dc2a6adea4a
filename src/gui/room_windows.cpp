/*
 * Keeps the open room windows keyed by room id, plus one game centre that is made on first use and
 * shared by all of them. open builds a window for an entry, hands its room session to the caller,
 * then stores and shows the window. raise, close and castleNotice find windows by id. The
 * destructor closes every window that is still open.
 */
#include "gui/room_windows.h"

#include "gui/games/game_centre_window.h"
#include "gui/room/room_window.h"
#include "session/room/room.h"

namespace gui {

RoomWindows::RoomWindows(room::RoomContext context, Callbacks callbacks)
    : context_(std::move(context)), callbacks_(std::move(callbacks)) {}

RoomWindows::~RoomWindows() {
  closeAll();
}

void RoomWindows::openGameCentre() {
  // Without shared context no game centre is made or shown.
  if (!context_.shared) return;
  if (!gameCentre_) {
    gameCentre_ = std::make_unique<games::GameCentreWindow>(
        *context_.shared, [this](const std::string& game, std::int32_t a, std::int32_t b) {
          if (callbacks_.webGame) callbacks_.webGame(game, a, b);
        });
  }
  gameCentre_->showCentre();
}

std::unique_ptr<session::Room> RoomWindows::open(const session::RoomEntry& entry) {
  room::RoomWindow::Callbacks calls;
  const std::int32_t from = entry.roomId;
  // A window's request to open another room also passes the id of the room it came from.
  calls.openRoom = [this, from](std::int32_t id, std::uint8_t param) {
    if (callbacks_.openRoom) callbacks_.openRoom(id, param, from);
  };
  calls.openGameCentre = [this] { openGameCentre(); };
  auto window = std::make_unique<room::RoomWindow>(context_, entry, std::move(calls));
  room::RoomWindow* shown = window.get();
  // The session is taken out before the window is stored, and the caller owns it from here.
  std::unique_ptr<session::Room> room = shown->takeRoom();
  windows_[entry.roomId] = std::move(window);
  shown->show();
  return room;
}

room::RoomWindow* RoomWindows::find(proto::RoomId roomId) const {
  auto it = windows_.find(roomId);
  return it == windows_.end() ? nullptr : it->second.get();
}

void RoomWindows::raise(proto::RoomId roomId) {
  if (QWidget* w = find(roomId)) {
    w->showNormal();
    w->raise();
    w->activateWindow();
  }
}

void RoomWindows::close(proto::RoomId roomId) {
  auto it = windows_.find(roomId);
  if (it == windows_.end()) return;
  // Out of the map before it goes, so nothing reaches it while it is destroyed.
  std::unique_ptr<room::RoomWindow> window = std::move(it->second);
  windows_.erase(it);
  window.reset();
}

void RoomWindows::closeAll() {
  while (!windows_.empty()) close(windows_.rbegin()->first);
}

void RoomWindows::castleNotice(const session::CastleNotice& notice,
                               const proto::HallKingQueenRights* rights) {
  for (const auto& [id, window] : windows_) window->forwardCastleNotice(notice, rights);
}

}  // namespace gui
