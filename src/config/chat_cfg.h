#pragma once
// The client's settings: the program-wide files written by the installer or operator
// (Config.ini, site.ini) and the per-user Config.ini in the folder named by the user id,
// which the client writes itself. One instance lives for the whole process.

#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "base/scramble.h"
#include "config/keys.h"
#include "config/password_protector.h"

namespace config {

using NameValueList = std::vector<std::pair<std::string, std::string>>;

inline constexpr const char* kDefaultSiteName = "2012";
inline constexpr const char* kDefaultRechargeUrl =
    "https://pay.example.com/recharge?userid=[UserID]&roomid=[RoomID]";
inline constexpr const char* kDefaultForgotPasswordUrl = "https://www.example.com/getpassword";

class ChatCfg {
 public:
  // `appPath` is the program folder with its trailing separator.
  explicit ChatCfg(std::string appPath, Keys keys = {},
                   std::filesystem::path keyFolder = PasswordProtector::defaultKeyFolder());

  // Config.ini ([LoginServer], [SET], [ServerHall]) and site.ini. Resolves every login
  // server (blocking). A [LoginServer] value that does not decode throws base::DecodeError.
  void loadProgramSettings();
  void loadSavePwd();
  void storeSavePwd(bool value);
  std::size_t loginServerCount() const { return loginServers.size(); }

  // Remembers the password of `userId` in protected form (empty stays empty), creating the
  // user's folder. A guest (0) writes nothing.
  void storeUserPassword(std::int32_t userId, std::string_view password);
  // savedPassword := what the user's folder remembers, or empty. Keeps currentUserId.
  void loadUserPassword(std::int32_t userId);
  // The per-user [Set] keys of currentUserId, when its folder exists.
  void loadUserSettings();

  // Per-user switches: set the field, then write it when a user folder is in use.
  void setShortGiftCount(std::int32_t value);
  void setShortGiftId(std::int32_t value);
  void setIsRollPub(bool value);
  void setIsRollPri(bool value);
  void setIsMessageGive(bool value);
  void setIsAudioGive(bool value);
  void setIsMessageLaba(bool value);
  void setIsMessageInto(bool value);
  void setIsFlash(bool value);

  // The recharge page's address for a user in a room (opening it is the caller's part).
  std::string rechargePageUrl(std::int32_t userId, std::uint32_t roomId) const;

  // The folder of a user's own files: appPath + id + "/".
  std::string userFolder(std::int32_t userId) const;
  const Keys& keys() const { return keys_; }

  // Set by the main block and the login exchange.
  std::uint8_t layoutMode = 0;
  std::int32_t currentUserId = 0;
  bool rememberPassword = false;
  std::string typedPassword;
  std::string chatFilter;
  std::string roomPictureBase;

  // Program-wide files.
  NameValueList loginServerList;
  std::string logoutAdv;
  std::int32_t clientId = 0;
  std::string siteName = kDefaultSiteName;
  std::string forgotPassword = kDefaultForgotPasswordUrl;
  std::string ipDataFile;
  std::string rechargeUrl = kDefaultRechargeUrl;
  std::string appPath;
  std::vector<std::uint32_t> loginServers;  // IPv4, network order; 0 = did not resolve
  bool savePwd = false;
  std::string savedPassword;

  // Per-user settings (read with loadUserSettings; write through the setters).
  bool altRoomLayout() const { return altRoomLayout_; }
  std::int32_t shortGiftCount() const { return shortGiftCount_; }
  std::int32_t shortGiftId() const { return shortGiftId_; }
  bool isRollPub() const { return isRollPub_; }
  bool isRollPri() const { return isRollPri_; }
  bool isMessageGive() const { return isMessageGive_; }
  bool isAudioGive() const { return isAudioGive_; }
  bool isMessageLaba() const { return isMessageLaba_; }
  bool isMessageInto() const { return isMessageInto_; }
  bool isFlash() const { return isFlash_; }

 private:
  std::string programConfigPath() const { return appPath + "Config.ini"; }
  std::string userConfigPath(std::int32_t userId) const {
    return userFolder(userId) + "Config.ini";
  }
  bool userFolderExists(std::int32_t userId) const;
  std::string recoverPassword(std::string_view stored) const;
  void writeUserSetting(const char* key, std::int32_t value);
  template <typename T>
  void store(T& field, const char* key, T value) {
    field = value;
    writeUserSetting(key, value);
  }

  Keys keys_;
  base::ScrambleKey scrambleKey_;
  PasswordProtector protector_;

  bool altRoomLayout_ = false;
  std::int32_t shortGiftCount_ = 1;
  std::int32_t shortGiftId_ = 0;
  bool isRollPub_ = true;
  bool isRollPri_ = true;
  bool isMessageGive_ = false;
  bool isAudioGive_ = false;
  bool isMessageLaba_ = false;
  bool isMessageInto_ = false;
  bool isFlash_ = false;
};

}  // namespace config
