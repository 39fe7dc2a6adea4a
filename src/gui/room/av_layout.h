#pragma once
// The sizes and texts of an AV panel, without widgets: zoom steps, the microphone-time
// label, the shortened nick, the role picture and the album's file names.

#include <QDateTime>
#include <QString>
#include <cstdint>
#include <string>

#include "proto/room_types.h"

namespace gui::room {

// The caption strip under the picture.
inline constexpr int kAvCaptionHeight = 19;
// Panel height = picture height + this (caption strip and border).
inline constexpr int kAvPanelExtraHeight = 21;
inline constexpr int kAvToolStripHeight = 20;
// Within this many pixels of an edge a drag sizes the panel; further inside it moves it.
inline constexpr int kAvSizeBorder = 5;

struct AvZoomResult {
  int panelWidth;
  int pictureHeight;
  int panelHeight;
};

// One zoom step from the current panel width: in or out by two 48-pixel steps, kept
// between 248 × 186 and 640 × 480.
AvZoomResult zoomPanel(int panelWidth, bool zoomIn);

// "%d:%d" minutes and seconds without padding (125,000 ms → "2:5"); empty below a second.
QString micTimeText(std::uint32_t ms);

// The first 16 characters of the trimmed nick.
QString shownNick(const QString& nick);

// `OnGetUserRolePic`: the display role's picture (the room role's, else the level's) +
// ".bmp", below the program folder ("Picture/User/…"). Empty when the server named none, or
// named something that is not one plain file name.
std::string rolePictureFile(const proto::RoomUser& user);

// The album lives under the program folder; pictures and recordings are named by the time.
inline constexpr const char* kAlbumFolder = "相册";
// A second file within the same second gets "_2", "_3", … (`copy` 2, 3, …) instead of
// overwriting the first.
QString albumFileName(const QDateTime& at, const QString& extension, int copy = 1);

}  // namespace gui::room
