/*
 * Implements the two LoginStore writes that are not inline: config::saveLoginId stores the user id
 * as decimal text under cfg_.appPath, and ChatCfg stores the password.
 */
#include "session/hall/chat_cfg_login_store.h"

#include <string>

#include "config/saved_logins.h"

namespace session {

void ChatCfgLoginStore::saveLoginId(std::int32_t userId) {
  config::saveLoginId(cfg_.appPath, std::to_string(userId));
}

void ChatCfgLoginStore::storeUserPassword(std::int32_t userId, std::string_view password) {
  cfg_.storeUserPassword(userId, password);
}

}  // namespace session
