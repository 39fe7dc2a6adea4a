// Any bytes as a settings file: reading, enumerating and writing never crash, untouched
// bytes come back unchanged, and a written value reads back.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "base/ini_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  base::IniFile ini = base::IniFile::fromBytes(bytes);
  if (ini.toBytes() != bytes) __builtin_trap();
  for (const char* section : {"LoginServer", "Set", "Skins", ""}) {
    for (const auto& [key, value] : ini.sectionValues(section)) {
      ini.readInteger(section, key, 0);
    }
  }
  ini.writeString("Set", "UserPwd", "0A1B");
  if (ini.readString("set", "userpwd") != "0A1B") __builtin_trap();
  base::IniFile again = base::IniFile::fromBytes(ini.toBytes());
  if (again.readString("SET", "USERPWD") != "0A1B") __builtin_trap();
  ini.deleteKey("Set", "UserPwd");
  return 0;
}
