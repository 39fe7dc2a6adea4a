/*
 * A plain window titled with the room id and nick that shows the room name in enlarged type. It
 * holds the exit callback and runs it at most once, whether the window is closed or exitRoom is
 * called first.
 */
#include "gui/room_placeholder.h"

#include <QCloseEvent>
#include <QLabel>
#include <QVBoxLayout>

#include "gui/plain_label.h"

namespace gui {

RoomPlaceholder::RoomPlaceholder(std::int32_t roomId, const QString& nick, const QString& roomName,
                                 std::function<void(std::int32_t, const QString&)> onExitRoom)
    : QWidget(nullptr, Qt::Window), roomId_(roomId), onExitRoom_(std::move(onExitRoom)) {
  setObjectName("frmChatMulti");
  setWindowTitle("(" + QString::number(roomId) + ")" + nick);
  auto* layout = new QVBoxLayout(this);
  auto* name = plainLabel(roomName, this);
  name->setObjectName("lblRoomName");
  name->setAlignment(Qt::AlignCenter);
  QFont f = name->font();
  f.setPointSize(f.pointSize() + 6);
  name->setFont(f);
  layout->addWidget(name);
  resize(480, 240);
}

void RoomPlaceholder::exitRoom(const QString& message) {
  if (!onExitRoom_) return;
  // The callback is cleared before it runs, so a close or exitRoom arriving during or after it
  // finds nothing to call.
  auto exit = std::move(onExitRoom_);
  onExitRoom_ = nullptr;
  exit(roomId_, message);
}

void RoomPlaceholder::closeEvent(QCloseEvent* event) {
  // The close always goes ahead; the hall only hears of it through the callback, with an empty
  // message.
  event->accept();
  exitRoom(QString());
}

}  // namespace gui
