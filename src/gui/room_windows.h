#pragma once
// The hall's room windows and the one owner of their lifetime. Whichever way a room ends —
// its user closes it, the room puts the user out, the hall logs out or closes — its window is
// destroyed in one place, close(roomId). A window that ends itself only asks, through a
// queued call, so it is never destroyed inside its own event handler.

#include <QObject>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "gui/room/room_context.h"
#include "session/hall_view.h"
#include "session/room_view.h"

class QWidget;

namespace gui {

namespace room {
class RoomWindow;
}  // namespace room

class RoomWindows : public QObject {
  Q_OBJECT
 public:
  struct Callbacks {
    // Hears, on a later turn of the event loop, that a room window asked to end and why
    // (empty when its user closed it); the hall session then forgets the room and calls
    // close().
    std::function<void(std::int32_t roomId, const QString& message)> roomEnded;
    // A link inside a room names another room.
    std::function<void(std::int32_t roomId, std::uint8_t param, std::int32_t fromRoomId)> openRoom;
  };

  RoomWindows(room::RoomContext context, Callbacks callbacks);
  // Whatever is still open closes, last opened first.
  ~RoomWindows() override;

  // Creates the room's window, enters the room and shows the window.
  void open(const session::RoomEntry& entry);
  void raise(std::int32_t roomId);
  // The one place a room window is destroyed; an unknown id does nothing.
  void close(std::int32_t roomId);
  // Every window, last opened first (the hall closes).
  void closeAll();
  // A castle notice of the hall, to every open room.
  void castleNotice(const session::CastleNotice& notice, const proto::HallKingQueenRights* rights);

  room::RoomWindow* find(std::int32_t roomId) const;
  std::size_t count() const { return windows_.size(); }

 private:
  void endLater(std::int32_t roomId, const QString& message);

  room::RoomContext context_;
  Callbacks callbacks_;
  std::vector<std::pair<std::int32_t, std::unique_ptr<room::RoomWindow>>> windows_;  // oldest first
};

}  // namespace gui
