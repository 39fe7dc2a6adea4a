#include "gui/room_placeholder.h"

#include <QCloseEvent>
#include <QLabel>
#include <QVBoxLayout>

namespace gui {

RoomPlaceholder::RoomPlaceholder(std::int32_t roomId, const QString& nick, const QString& roomName,
                                 std::function<void(std::int32_t, const QString&)> onExitRoom)
    : QWidget(nullptr, Qt::Window), roomId_(roomId), onExitRoom_(std::move(onExitRoom)) {
  setObjectName("frmChatMulti");
  setWindowTitle("(" + QString::number(roomId) + ")" + nick);
  auto* layout = new QVBoxLayout(this);
  auto* name = new QLabel(roomName, this);
  name->setObjectName("lblRoomName");
  name->setAlignment(Qt::AlignCenter);
  QFont f = name->font();
  f.setPointSize(f.pointSize() + 6);
  name->setFont(f);
  layout->addWidget(name);
  resize(480, 240);
}

void RoomPlaceholder::closeEvent(QCloseEvent* event) {
  event->accept();
  // The hall destroys this window later, from its own event loop turn.
  if (onExitRoom_) {
    auto exit = std::move(onExitRoom_);
    exit(roomId_, QString());
  }
}

}  // namespace gui
