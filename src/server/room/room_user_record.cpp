#include "server/room/room_user_record.h"

namespace server {

proto::RoomUser roomUserRecord(Store& store, RoomRegistry& rooms, std::uint32_t roomId,
                               std::int32_t accountId, std::uint32_t roomUserId,
                               const std::string& nick) {
  proto::RoomUser user;
  user.userId = roomUserId;
  user.nick = nick;
  user.level = kLevelGuest;
  if (accountId != 0) {
    if (auto account = store.account(accountId)) {
      user.nick = account->nick;
      user.level = account->level;
      user.memberType = account->memberType;
      user.headPicture = account->profile.headPicture;
      user.stealth = account->isHide != 0;
    }
    user.roomRole = rooms.roleOf(roomId, accountId);
    // A seal stays on its user wherever he goes until it runs out.
    if (auto seal = store.userSeal(accountId)) {
      user.sealId = seal->sealId;
      user.sealExpiry = seal->expiry;
    }
  }
  // A special level without a template of its own looks like a registered user.
  auto level = store.roleTemplate(TemplateKind::Level, user.level);
  if (!level) level = store.roleTemplate(TemplateKind::Level, kLevelRegistered);
  if (level) {
    user.levelName = level->name;
    user.levelPicture = level->picture;
    user.levelColor = level->color;
    user.levelSortKey = level->sortKey;
  }
  if (user.roomRole != kRoleNone) {
    if (auto role = store.roleTemplate(TemplateKind::Role, user.roomRole)) {
      user.role = proto::RoleBlock{user.roomRole, role->picture, role->name, role->color,
                                   role->sortKey};
    }
  }
  return user;
}

}  // namespace server
