#pragma once
// Keys that peers and launchers must share with us. They are settings (section [Keys] of
// the program-wide Config.ini) rather than literals in the code; the defaults are the values
// the service uses today, so an unconfigured client still speaks with its servers.

#include <string>

namespace config {

struct Keys {
  // TEA key of every control message; only its first 16 bytes are used.
  std::string packetKey = "kbT!$$m915prwqE&^^c40]{++XUN{HZV";
  // AES-128 keys of the launcher's two command-line parameters and of [LoginServer] values.
  std::string launcherIdKey = "pelvorintask";
  std::string launcherPasswordKey = "rifmel";
  std::string loginServerKey = "vex**580";
  // Three-byte exclusive-or key of the old scrambled form of remembered passwords,
  // written in the file as six hexadecimal digits.
  std::string scrambleKeyHex = "5AC31E";
};

}  // namespace config
