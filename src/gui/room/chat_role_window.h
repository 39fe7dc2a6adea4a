#pragma once
// The role-description window (TfrmRoleInstruction, caption "等级说明"): the picture
// "Picture/Room/Role.png" of the program folder at its own size, on top of other windows;
// a click on it closes the window, which then deletes itself. The chat frame keeps at most
// one open.

#include <QLabel>

namespace gui::room {

class ChatRoleWindow : public QLabel {
  Q_OBJECT
 public:
  ChatRoleWindow(QWidget* parent, const QString& programFolder);

 protected:
  void mousePressEvent(QMouseEvent* event) override;
};

}  // namespace gui::room
