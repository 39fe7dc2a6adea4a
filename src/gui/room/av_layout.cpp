/*
 * Helpers without widgets or state for the AV panel's zoom sizes, caption texts, role picture path
 * and album file names; each result depends only on its arguments.
 */
#include "gui/room/av_layout.h"

#include "session/users/user_rules.h"

namespace gui::room {

AvZoomResult zoomPanel(int panelWidth, bool zoomIn) {
  // Works in 48-pixel steps. For example, width 222 gives 222/48 = 4, plus 2 = 6, so zooming in
  // yields 288 × 216 with a panel height of 237.
  const int level = panelWidth / 48 + (zoomIn ? 2 : -2);
  int width = level * 48;
  // Width and height are clamped apart, so the limits snap to 640 or 248 and to 480 or 186, and
  // the proportions are not kept at the limits.
  if (width > 624) width = 640;
  if (width <= 240) width = 248;
  int height = level * 36;
  if (height > 476) height = 480;
  if (height < 185) height = 186;
  return {width, height, height + kAvPanelExtraHeight};
}

std::string rolePictureFile(const proto::RoomUser& user) {
  const std::string name = session::displayRole(user).picture;
  // A name with a slash, a backslash or ".." is refused, so the result always stays inside
  // Picture/User.
  if (name.empty() || name.find_first_of("/\\") != std::string::npos || name.find("..") != std::string::npos) {
    return {};
  }
  return "Picture/User/" + name + ".bmp";
}

QString micTimeText(std::uint32_t ms) {
  const std::uint32_t seconds = ms / 1000;
  if (seconds == 0) return {};
  // Minutes are the whole ms/60000 and seconds are the remainder modulo 60, neither padded.
  return QStringLiteral("%1:%2").arg(ms / 60000).arg(seconds % 60);
}

QString shownNick(const QString& nick) { return nick.trimmed().left(16); }

QString albumFileName(const QDateTime& at, const QString& extension, int copy) {
  // The month, day and hour are not zero-padded; the minutes and seconds are.
  const QString stamp = at.toString(QStringLiteral("yyyyMd_Hmmss"));
  return copy > 1 ? stamp + QStringLiteral("_%1").arg(copy) + extension : stamp + extension;
}

}  // namespace gui::room
