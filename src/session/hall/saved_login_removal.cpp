/*
 * Forgets one saved login: the id text must parse as a non-negative user id, which names a folder
 * under `appPath`. The regular files and links directly in that folder are deleted, then the
 * folder itself. After that, the first matching entry of LoginInfo.dat's `LoginID` section is
 * deleted. The result reports only the LoginInfo.dat part, so a login whose folder was removed but
 * whose entry was absent still returns false.
 */
#include "session/hall/saved_login_removal.h"

#include <filesystem>
#include <system_error>

#include "base/ini_file.h"
#include "base/text.h"
#include "session/hall/login_form.h"

namespace session {

bool removeSavedLogin(const std::string& appPath, std::string_view idText) {
  std::int32_t userId = 0;
  // Text that does not parse, or a negative id, touches neither the folder nor LoginInfo.dat.
  if (!parseUserId(idText, userId) || userId < 0) return false;
  const std::string folderName = std::to_string(userId);

  // Files of the user's folder, then the folder itself; sub-folders are left alone, so a
  // folder that still holds one stays.
  namespace fs = std::filesystem;
  // The error_code overloads keep filesystem failures from throwing; a failed delete is ignored
  // and the LoginInfo.dat step still runs.
  std::error_code ec;
  const fs::path folder = fs::path(appPath) / folderName;
  if (fs::is_directory(folder, ec) && !fs::is_symlink(folder, ec)) {
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
      if (entry.is_regular_file(ec) || entry.is_symlink(ec)) fs::remove(entry.path(), ec);
    }
    fs::remove(folder, ec);
  }

  base::IniFile logins(fs::path(appPath) / "LoginInfo.dat");
  const std::string wanted(base::trimBlanks(idText));
  // Keys "0" to "9" are compared after trimming both sides, so a stored " 1234" matches typed
  // "1234 "; only the first match is deleted and saved.
  for (int i = 0; i <= 9; ++i) {
    const std::string key = std::to_string(i);
    auto value = logins.value("LoginID", key);
    if (value && base::trimBlanks(*value) == wanted) {
      logins.deleteKey("LoginID", key);
      logins.save();
      return true;
    }
  }
  return false;
}

}  // namespace session
