/*
 * Adapts LoginStore to a config::ChatCfg held by reference, so the ChatCfg must outlive this
 * store; two calls forward to ChatCfg methods and two assign its fields directly.
 */
#pragma once
// The login reply's settings written through the program's configuration.

#include "config/chat_cfg.h"
#include "session/hall/login_store.h"

namespace session {

class ChatCfgLoginStore : public LoginStore {
 public:
  explicit ChatCfgLoginStore(config::ChatCfg& cfg) : cfg_(cfg) {}
  void saveLoginId(std::int32_t userId) override;
  void storeUserPassword(std::int32_t userId, std::string_view password) override;
  void loadUserSettings() override { cfg_.loadUserSettings(); }
  void setChatFilter(const std::string& filter) override { cfg_.chatFilter = filter; }
  void setRoomPictureBase(const std::string& base) override { cfg_.roomPictureBase = base; }

 private:
  // Not owned: every write lands in the same ChatCfg that the rest of the program reads.
  config::ChatCfg& cfg_;
};

}  // namespace session
