/*
 * Turns the two enciphered launcher parameters into a login. The id text is trimmed, deciphered
 * and decoded, and only a whole positive number is kept; anything else leaves a guest with no
 * password.
 */
#include "session/hall/launcher_args.h"

#include "base/hex_cipher.h"
#include "base/text.h"
#include "session/hall/login_form.h"

namespace session {
namespace {
constexpr std::size_t kPasswordMax = 32;
}

LauncherLogin decodeLauncherArgs(std::string_view idParam, std::string_view passwordParam,
                                 std::string_view idKey, std::string_view passwordKey) {
  LauncherLogin login;
  const std::string idText =
      base::decodedText(base::decryptHexString(base::trimBlanks(idParam), idKey));
  std::int32_t id = 0;
  if (parseUserId(idText, id) && id > 0) login.userId = id;
  const std::string password(base::trimBlanks(base::decryptHexString(passwordParam, passwordKey)));
  // The password is kept only for a real id, and only its first 32 bytes.
  if (login.userId != 0) login.passwordDigest = password.substr(0, kPasswordMax);
  return login;
}

}  // namespace session
