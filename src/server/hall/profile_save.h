#pragma once
// Saving what a user changed on his personal-details page: the nickname and, when he typed
// one, a new password. Runs on the server loop's thread, the one that owns the store and
// the session table, and tells every hall session of the user the outcome (19022).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "server/hall/password_hash.h"
#include "server/request.h"

namespace server {

class Store;
class Sessions;
class ServerLog;

// The nickname field's capacity on the wire, in GBK bytes.
inline constexpr std::size_t kNickCapacity = 30;

struct ProfileChange {
  std::int32_t userId = 0;
  std::string nick;  // UTF-8, already checked by profileNickProblem
  std::optional<PasswordHash> password;  // the new password's hash, when one was typed
  // The salt of the stored hash the page verified the user against. A password changed
  // since (another page, the operator) makes this save fail instead of overwriting it.
  std::vector<std::uint8_t> verifiedSalt;
};

// Why `nick` cannot be a nickname (UTF-8 message for the page), or empty when it can: not
// empty, no control characters or angle brackets (it is shown inside HTML chat lines), and
// it fits the wire's 30 GBK bytes without being cut.
std::string profileNickProblem(std::string_view nick);

// The result sent to the user's hall sessions: 0 saved, 1 refused or failed.
inline constexpr std::int32_t kProfileSaved = 0;
inline constexpr std::int32_t kProfileNotSaved = 1;

// Updates the account and the user's live hall sessions, and queues 19022 with the result
// for each of those sessions into `out`. Store failures are logged and reported as not
// saved; nothing is thrown.
std::int32_t saveProfile(Store& store, Sessions& sessions, std::uint16_t hallPort, ServerLog& log,
                         const ProfileChange& change, Out& out);

}  // namespace server
