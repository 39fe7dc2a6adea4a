#pragma once
// LoginInfo.dat in the program folder: the user ids of the login box, most recent first,
// under keys "0" to "9" of section [LoginID].

#include <string>
#include <string_view>
#include <vector>

namespace config {

inline constexpr std::size_t kSavedLoginCount = 10;

// The ids under "0" … "9" in order, skipping blank values.
std::vector<std::string> readSavedLogins(const std::string& appPath);

// Puts `userIdText` first and the other saved ids after it in their order, dropping its
// earlier place and whatever passes ten. Blank text changes nothing.
void saveLoginId(const std::string& appPath, std::string_view userIdText);

}  // namespace config
