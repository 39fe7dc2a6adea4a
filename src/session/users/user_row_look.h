#pragma once
// What one row of a user list shows, without drawing it: which pictures (file names below
// the user pictures' folder, "Picture/User/"), which marks, the name's colour, which mic icon
// and whether a seal shows. A widget loads the files and draws; a missing file is skipped.

#include <cstdint>
#include <string>

#include "proto/room_types.h"

namespace session {

struct RowLook {
  // The user picture: the role picture for a user with a room role, else the castle lord's
  // or lady's; empty when the head image is drawn instead (or the file is missing).
  std::string userPicture;
  // Into the 16 x 16 head strip; 0 when the record's index is outside it.
  int headIndex = 0;
  bool stealthMark = false;  // "Stealth.bmp" over the user picture
  bool bannedMark = false;   // "Banned.bmp" over the user picture
  std::string levelPicture;  // "H_King.gif", "H_Queen.gif" or the level picture + ".gif"
  std::uint32_t nameColor = 0;  // the display role's colour, a Windows colour value
  // Into the mic icon strip: mic kind + 1 while on a mic, else the record's icon.
  int micIconIndex = 0;
  bool sealShown = false;
};

inline constexpr const char* kStealthMark = "Stealth.bmp";
inline constexpr const char* kBannedMark = "Banned.bmp";

// `headCount` is the number of cells in the head strip; `nowLocal` the local date-time for
// the seal.
RowLook rowLook(const proto::RoomUser& user, std::uint32_t kingId, std::uint32_t queenId,
                int headCount, double nowLocal);

}  // namespace session
