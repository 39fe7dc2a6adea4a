#pragma once
// The two command-line parameters a web launcher writes: the user id and the password digest,
// each enciphered as hexadecimal text.

#include <cstdint>
#include <string>
#include <string_view>

namespace session {

struct LauncherLogin {
  std::int32_t userId = 0;   // 0 logs in as a guest
  std::string passwordDigest;  // empty for a guest
};

// Throws base::DecodeError when a parameter is not enciphered hexadecimal text. A user id
// that decodes to no integer gives a guest; so does an id of 0, whose password is dropped.
LauncherLogin decodeLauncherArgs(std::string_view idParam, std::string_view passwordParam,
                                 std::string_view idKey, std::string_view passwordKey);

}  // namespace session
