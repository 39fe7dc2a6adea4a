#pragma once
// The settings a successful login writes through: the saved id list, the remembered password
// and the per-user switches. The application backs it with the program's configuration.

#include <cstdint>
#include <string>
#include <string_view>

namespace session {

class LoginStore {
 public:
  virtual ~LoginStore() = default;
  virtual void saveLoginId(std::int32_t userId) = 0;
  // `password` is the text the user typed, or empty to forget it.
  virtual void storeUserPassword(std::int32_t userId, std::string_view password) = 0;
  virtual void loadUserSettings() = 0;
  virtual void setChatFilter(const std::string& filter) = 0;
  virtual void setRoomPictureBase(const std::string& base) = 0;
};

}  // namespace session
