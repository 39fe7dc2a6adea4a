/*
 * Builds the HTML line shown when a user enters the room from a role template in TypeCfg, filling
 * in [ROLEGIF], [ROLE], [USER], [STEALTH] and [CAR]. The nick and title are escaped, and picture
 * paths are escaped and checked through the caller's FileCheck. ChatRouter::userEntered shows the
 * result without sanitizing it. An empty string means no entry line.
 */
#include "chat/entry_text.h"

#include "base/text.h"
#include "chat/html_text.h"
#include "chat/phrase_list.h"
#include "config/type_cfg.h"
#include "proto/room_types.h"

namespace chat {
namespace {

bool isPlainFileName(std::string_view name) {
  // Only letters, digits, '_', '-' and '.' are accepted, with no leading dot, so the name can't
  // hold a slash and the file stays inside Picture/Rate/.
  if (name.empty() || name.front() == '.') return false;
  for (char c : name) {
    bool ok = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' ||
              c == '-' || c == '.';
    if (!ok) return false;
  }
  return true;
}

}  // namespace

std::string buildEntryText(const proto::RoomUser& user, bool withRolePicture, const config::TypeCfg& roles,
                           const std::string& programFolder, const FileCheck& exists) {
  std::string id = std::to_string(user.userId);
  std::string nick = escapeHtml(base::trimBlanks(user.nick));
  std::string userLink = "<a href=\"link[UserInfo:" + id + "]\">" + nick + "(" + id + ")</a>";
  std::string stealth = user.stealth ? "隐身" : "";
  // Room roles 5..12 show the room title, unless the user's level is one of 1..4.
  bool roomTitle = user.roomRole >= 5 && user.roomRole <= 12 && !(user.level >= 1 && user.level <= 4);
  std::string title(base::trimBlanks(roomTitle ? user.role.name : user.levelName));
  std::string pictureName(base::trimBlanks(roomTitle ? user.role.picture : user.levelPicture));
  std::string rolePicture;
  if (withRolePicture && isPlainFileName(pictureName)) {
    std::string file = programFolder + "Picture/Rate/" + pictureName + ".gif";
    if (exists(file)) rolePicture = "<img src=\"" + escapeHtml(file) + "\">";
  }
  std::string car;
  if (user.carNumber != 0) {
    std::string file = programFolder + "Picture/Car/" + std::to_string(user.carNumber) + ".gif";
    if (exists(file)) car = "驾着<img src=\"" + escapeHtml(file) + "\">";
  }
  // The template is looked up by the title text chosen above.
  std::string tmpl = roles.roleTemplate(roles.indexOfRole(title));
  if (tmpl.empty()) {
    // With no template and no car, the entry shows nothing.
    if (car.empty()) return {};
    tmpl = "[ROLEGIF][ROLE] [USER] [STEALTH] [CAR]进入房间！";
  }
  // Placeholders match in any case; [ROLE] does not match inside [ROLEGIF], since it needs the
  // closing bracket right after ROLE.
  std::string out = replaceAllIgnoreCase(tmpl, "[ROLEGIF]", rolePicture);
  out = replaceAllIgnoreCase(out, "[ROLE]", escapeHtml(title));
  out = replaceAllIgnoreCase(out, "[STEALTH]", stealth);
  out = replaceAllIgnoreCase(out, "[USER]", userLink);
  return replaceAllIgnoreCase(out, "[CAR]", car);
}

}  // namespace chat
