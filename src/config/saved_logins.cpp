/*
 * Keeps the login box's id list in LoginInfo.dat. readSavedLogins collects the non-blank values of
 * keys 0 to 9. saveLoginId rebuilds the whole list around a new id and writes it back.
 */
#include "config/saved_logins.h"

#include "base/ini_file.h"
#include "base/text.h"

namespace config {
namespace {

constexpr const char* kSection = "LoginID";

std::string fileOf(const std::string& appPath) {
  return appPath + "LoginInfo.dat";
}

}  // namespace

std::vector<std::string> readSavedLogins(const std::string& appPath) {
  std::vector<std::string> ids;
  base::IniFile file(fileOf(appPath));
  for (std::size_t i = 0; i < kSavedLoginCount; ++i) {
    std::string id = file.readString(kSection, std::to_string(i));
    if (!base::trimBlanks(id).empty()) ids.push_back(std::move(id));
  }
  return ids;
}

void saveLoginId(const std::string& appPath, std::string_view userIdText) {
  std::string newId(base::trimBlanks(userIdText));
  if (newId.empty()) return;
  // Moves the id to the front: with saved 5, 7, 9 and new 7 the list becomes 7, 5, 9. The old copy
  // is skipped and at most ten ids survive.
  std::vector<std::string> ids{newId};
  for (auto& id : readSavedLogins(appPath)) {
    if (id != newId && ids.size() < kSavedLoginCount) ids.push_back(std::move(id));
  }
  base::IniFile file(fileOf(appPath));
  for (std::size_t i = 0; i < kSavedLoginCount; ++i) {
    // Keys past the list go, so an id dropped here never comes back from a stale line.
    if (i < ids.size()) {
      file.writeString(kSection, std::to_string(i), ids[i]);
    } else {
      file.deleteKey(kSection, std::to_string(i));
    }
  }
  try {
    file.save();
  } catch (const std::exception&) {
  }
}

}  // namespace config
