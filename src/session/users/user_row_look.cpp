/*
 * Computes how one user-list row looks without drawing it. It works from the user record, the
 * castle's king and queen ids, the size of the head strip and the local time for the seal.
 */
#include "session/users/user_row_look.h"

#include "session/users/user_rules.h"

namespace session {

RowLook rowLook(const proto::RoomUser& user, std::uint32_t kingId, std::uint32_t queenId,
                int headCount, double nowLocal) {
  RowLook look;
  // An id of 0 means no king or no queen. If one user holds both ids, the king wins.
  const bool king = kingId != 0 && user.userId == kingId;
  const bool queen = !king && queenId != 0 && user.userId == queenId;
  // A role whose picture name is empty falls through to the castle pictures.
  if (user.roomRole != kRoleNone && !user.role.picture.empty()) {
    look.userPicture = user.role.picture + ".bmp";
  } else if (king) {
    look.userPicture = "H_King.bmp";
  } else if (queen) {
    look.userPicture = "H_Queen.bmp";
  }
  // For example, headPicture 20 with 16 cells gives 0, and so does any negative index.
  look.headIndex = user.headPicture >= 0 && user.headPicture < headCount ? user.headPicture : 0;
  look.stealthMark = user.stealth;
  look.bannedMark = user.chatBanned;
  if (king) {
    look.levelPicture = "H_King.gif";
  } else if (queen) {
    look.levelPicture = "H_Queen.gif";
  } else if (!user.levelPicture.empty()) {
    look.levelPicture = user.levelPicture + ".gif";
  }
  look.nameColor = displayRole(user).color;
  // For example, mic kind 1 gives icon 2. Off the mic, the record's own icon is used unchanged.
  look.micIconIndex = user.micKind != 0 ? user.micKind + 1 : user.micIcon;
  look.sealShown = sealActive(user, nowLocal);
  return look;
}

}  // namespace session
