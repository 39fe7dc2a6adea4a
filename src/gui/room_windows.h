#pragma once
// The hall's room windows, by room id. The rooms are the hall session's: a window is made
// with the room it draws (open() hands that room to the session) and destroyed when the
// session, having dropped the room, closes it (close()), on the session's tick, never inside
// one of the window's own handlers.

#include <QObject>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "gui/room/room_context.h"
#include "session/hall/hall_view.h"
#include "session/room/room_view.h"
#include "proto/room_id.h"

class QWidget;

namespace session {
class Room;
}  // namespace session

namespace gui {

namespace room {
class RoomWindow;
}  // namespace room
namespace games {
class GameCentreWindow;
}  // namespace games

class RoomWindows : public QObject {
  Q_OBJECT
 public:
  struct Callbacks {
    // A link inside a room names another room.
    std::function<void(proto::RoomId roomId, std::uint8_t param, proto::RoomId fromRoomId)> openRoom;
    // The hall's web-game callback: a game of the games window reported a result.
    std::function<void(const std::string& gameName, std::int32_t valueA, std::int32_t valueB)>
        webGame;
  };

  RoomWindows(room::RoomContext context, Callbacks callbacks);
  // Whatever is still open closes.
  ~RoomWindows() override;

  // Creates the room's window, which makes and enters the room, shows the window and
  // returns the room for the hall session to own.
  std::unique_ptr<session::Room> open(const session::RoomEntry& entry);
  void raise(proto::RoomId roomId);
  // Destroys the room's window; an unknown id does nothing.
  void close(proto::RoomId roomId);
  void closeAll();
  // A castle notice of the hall, to every open room.
  void castleNotice(const session::CastleNotice& notice, const proto::HallKingQueenRights* rights);

  room::RoomWindow* find(proto::RoomId roomId) const;
  // The process's one games window, made when a room first opens it; nullptr before.
  games::GameCentreWindow* gameCentre() const { return gameCentre_.get(); }
  // Makes the games window on first use and shows it.
  void openGameCentre();
  std::size_t count() const { return windows_.size(); }

 private:
  room::RoomContext context_;
  Callbacks callbacks_;
  std::map<proto::RoomId, std::unique_ptr<room::RoomWindow>> windows_;
  std::unique_ptr<games::GameCentreWindow> gameCentre_;
};

}  // namespace gui
