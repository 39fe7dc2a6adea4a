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

class QWidget;

namespace gui {

class RoomPlaceholder;

class RoomWindows : public QObject {
  Q_OBJECT
 public:
  // `roomEnded(roomId)` hears, on a later turn of the event loop, that a room window asked
  // to end; the hall session then forgets the room and calls close().
  explicit RoomWindows(std::function<void(std::int32_t roomId)> roomEnded);
  // Whatever is still open closes, last opened first.
  ~RoomWindows() override;

  void open(std::int32_t roomId, const QString& nick, const QString& roomName);
  void raise(std::int32_t roomId);
  // The one place a room window is destroyed; an unknown id does nothing.
  void close(std::int32_t roomId);
  // Every window, last opened first (the hall closes).
  void closeAll();

  QWidget* find(std::int32_t roomId) const;
  std::size_t count() const { return windows_.size(); }

 private:
  void endLater(std::int32_t roomId);

  std::function<void(std::int32_t)> roomEnded_;
  std::vector<std::pair<std::int32_t, std::unique_ptr<RoomPlaceholder>>> windows_;  // oldest first
};

}  // namespace gui
