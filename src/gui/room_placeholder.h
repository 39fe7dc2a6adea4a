#pragma once
// RoomPlaceholder (form TfrmChatMulti, object name "frmChatMulti"): stands in for the room
// window until it arrives. It shows which room was entered and hands its end back to the
// hall like a room window does; the hall's RoomWindows destroys it.

#include <QWidget>
#include <cstdint>
#include <functional>

namespace gui {

class RoomPlaceholder : public QWidget {
  Q_OBJECT
 public:
  // `onExitRoom(roomId, message)` runs once, when the window closes or the room ends itself.
  RoomPlaceholder(std::int32_t roomId, const QString& nick, const QString& roomName,
                  std::function<void(std::int32_t, const QString&)> onExitRoom);

  std::int32_t roomId() const { return roomId_; }
  // The room ends itself (its server put the user out); `message` says why.
  void exitRoom(const QString& message);

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  std::int32_t roomId_;
  std::function<void(std::int32_t, const QString&)> onExitRoom_;
};

}  // namespace gui
