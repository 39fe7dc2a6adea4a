#pragma once
// Where the logout dialog puts its advertisement picture and buttons. The dialog is designed
// 351 pixels wide; a wider picture widens the dialog.

namespace session {

struct LogoutLayout {
  int dialogWidth = 0;
  int dialogHeight = 0;
  int pictureLeft = 0;
  // Left edge of the centred "退出大厅" button when the picture widened the dialog; -1 keeps
  // the designed place.
  int leaveButtonLeft = -1;
};

constexpr int kLogoutDesignWidth = 351;

LogoutLayout logoutLayout(int pictureWidth, int pictureHeight, int buttonWidth, int buttonHeight);

}  // namespace session
