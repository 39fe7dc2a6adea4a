#pragma once
// Reading the shared keys from the [Keys] section of the program-wide Config.ini. A key
// that is missing, empty, or (for the scramble key) not six hexadecimal digits keeps its
// built-in default, so an unconfigured client still speaks with the service.

#include <string>

#include "base/ini_file.h"
#include "config/keys.h"

namespace config {

// Key names of the [Keys] section.
inline constexpr const char* kKeysSection = "Keys";
inline constexpr const char* kPacketKeyName = "PacketKey";
inline constexpr const char* kLauncherIdKeyName = "LauncherIDKey";
inline constexpr const char* kLauncherPasswordKeyName = "LauncherPasswordKey";
inline constexpr const char* kLoginServerKeyName = "LoginServerKey";
inline constexpr const char* kScrambleKeyName = "ScrambleKey";

Keys readKeys(const base::IniFile& programConfig);

// Reads appPath + "Config.ini".
Keys loadKeys(const std::string& appPath);

}  // namespace config
