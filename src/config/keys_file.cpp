/*
 * Builds the shared Keys from the [Keys] section of a program-wide Config.ini. It starts from the
 * built-in defaults and overwrites a field only when the file gives a usable value. loadKeys opens
 * the file in the program folder and passes it to readKeys.
 */
#include "config/keys_file.h"

#include "base/scramble.h"
#include "base/text.h"

namespace config {
namespace {

void readInto(const base::IniFile& ini, const char* name, std::string& field) {
  std::string value = ini.readString(kKeysSection, name);
  if (!base::trimBlanks(value).empty()) field = value;
}

}  // namespace

Keys readKeys(const base::IniFile& programConfig) {
  Keys keys;
  readInto(programConfig, kPacketKeyName, keys.packetKey);
  readInto(programConfig, kLauncherIdKeyName, keys.launcherIdKey);
  readInto(programConfig, kLauncherPasswordKeyName, keys.launcherPasswordKey);
  readInto(programConfig, kLoginServerKeyName, keys.loginServerKey);
  std::string scramble = programConfig.readString(kKeysSection, kScrambleKeyName);
  if (base::parseScrambleKey(scramble)) keys.scrambleKeyHex = scramble;
  return keys;
}

Keys loadKeys(const std::string& appPath) {
  return readKeys(base::IniFile(appPath + "Config.ini"));
}

}  // namespace config
