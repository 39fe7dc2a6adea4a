#pragma once
// The line shown when a user enters the room, filled from his room record and the entry
// template of his title (UserLevel.ini). Names and titles from the record are escaped; a
// picture name is used only when it is a plain file name.

#include <string>

#include "chat/file_check.h"

namespace config {
class TypeCfg;
}
namespace proto {
struct RoomUser;
}

namespace chat {

// Empty when the title has no template and the user has no car (then no line is shown).
std::string buildEntryText(const proto::RoomUser& user, bool withRolePicture, const config::TypeCfg& roles,
                           const std::string& programFolder, const FileCheck& exists = diskFileCheck());

}  // namespace chat
