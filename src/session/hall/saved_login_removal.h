#pragma once
// "删除记录" of the login dialog: forgets a saved login — the user's own folder with its files,
// and the id's line in LoginInfo.dat.

#include <string>
#include <string_view>

namespace session {

// `idText` as typed. Only a decimal user id names a folder: anything else (a pasted path, a
// blank) deletes nothing. Returns whether LoginInfo.dat held the id.
bool removeSavedLogin(const std::string& appPath, std::string_view idText);

}  // namespace session
