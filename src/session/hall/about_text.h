#pragma once
// What the about box says: the program, its version, and the licences of the data it ships
// (its pictures' notes and the IP-location data's attribution). The notes come from the
// program folder, so a box never claims a licence for files that are not there.

#include <string>

namespace session {

// The attribution that the IP-location database's licence asks every copy to carry.
extern const char* const kIpDataAttribution;

// Plain text, lines separated by '\n'. `appPath` ends with a separator; `ipDatabase` is the
// IP-location database's file as the settings resolve it (empty: none configured).
std::string aboutText(const std::string& version, const std::string& appPath, const std::string& ipDatabase);

}  // namespace session
