// Any bytes as a settings file: reading, enumerating and writing never crash, untouched
// bytes come back unchanged, and a written value reads back.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "base/ini_file.h"
#include "base/text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  base::IniFile ini = base::IniFile::fromBytes(bytes);
  if (ini.toBytes() != bytes) __builtin_trap();
  for (const char* section : {"LoginServer", "Set", "Skins", ""}) {
    // Enumeration must agree with look-up; checking a bounded number of keys keeps the
    // target linear in its input.
    int checked = 0;
    for (const auto& [key, value] : ini.sectionValues(section)) {
      if (checked++ < 32 && ini.readString(section, key) != value) __builtin_trap();
      (void)base::parseInteger(value);
    }
  }
  ini.writeString("Set", "UserPwd", "0A1B");
  if (ini.readString("set", "userpwd") != "0A1B") __builtin_trap();
  base::IniFile again = base::IniFile::fromBytes(ini.toBytes());
  if (again.readString("SET", "USERPWD") != "0A1B") __builtin_trap();
  ini.deleteKey("Set", "UserPwd");
  return 0;
}
