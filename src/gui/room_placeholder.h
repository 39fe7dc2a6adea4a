#pragma once
// Stands in for the room window until it arrives: it shows which room was entered and hands
// its end back to the hall like a room window does.

#include <QWidget>
#include <cstdint>
#include <functional>

namespace gui {

class RoomPlaceholder : public QWidget {
  Q_OBJECT
 public:
  // `onExitRoom(roomId, message)` runs when the window closes; the hall then destroys it.
  RoomPlaceholder(std::int32_t roomId, const QString& nick, const QString& roomName,
                  std::function<void(std::int32_t, const QString&)> onExitRoom);

  std::int32_t roomId() const { return roomId_; }

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  std::int32_t roomId_;
  std::function<void(std::int32_t, const QString&)> onExitRoom_;
};

}  // namespace gui
