/*
 * Shows the role picture at its own fixed size, or a plain-text hint with a margin when the
 * picture is missing; any mouse press closes the window.
 */
#include "gui/room/chat_role_window.h"

#include <QFileInfo>
#include <QMouseEvent>
#include <QPixmap>

namespace gui::room {

ChatRoleWindow::ChatRoleWindow(QWidget* parent, const QString& programFolder)
    : QLabel(parent, Qt::Window | Qt::WindowStaysOnTopHint) {
  setObjectName("frmRoleInstruction");
  setWindowTitle("等级说明");
  setAttribute(Qt::WA_DeleteOnClose);
  setTextFormat(Qt::PlainText);
  const QString file = programFolder + "Picture/Room/Role.png";
  // A missing file gives a null pixmap, so the hint text is shown instead.
  const QPixmap picture = QFileInfo(file).isFile() ? QPixmap(file) : QPixmap();
  if (picture.isNull()) {
    setText("没有找到等级说明图片 Picture/Room/Role.png，请重新安装程序。\n点击关闭。");
    setMargin(12);
    adjustSize();
  } else {
    setPixmap(picture);
    setFixedSize(picture.size());
  }
}

void ChatRoleWindow::mousePressEvent(QMouseEvent* event) {
  // Accepting the press keeps it from reaching the parent; close then triggers the delete set up
  // in the constructor.
  event->accept();
  close();
}

}  // namespace gui::room
