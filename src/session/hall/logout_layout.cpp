/*
 * Sizes the logout dialog from its picture and button.
 */
#include "session/hall/logout_layout.h"

namespace session {

LogoutLayout logoutLayout(int pictureWidth, int pictureHeight, int buttonWidth, int buttonHeight) {
  LogoutLayout l;
  if (pictureWidth < kLogoutDesignWidth) {
    l.dialogWidth = kLogoutDesignWidth;
    // 175 is the middle of the 351-pixel design, so a 200-pixel picture starts at 75.
    l.pictureLeft = 175 - pictureWidth / 2;
  } else {
    l.dialogWidth = pictureWidth;
    l.pictureLeft = 0;
    l.leaveButtonLeft = (pictureWidth - buttonWidth) / 2;
  }
  // Height is picture plus button plus a 20-pixel margin.
  l.dialogHeight = pictureHeight + buttonHeight + 20;
  return l;
}

}  // namespace session
