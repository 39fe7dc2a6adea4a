/*
 * Loads and stores the client's settings: program-wide values from the program's ini and site.ini,
 * and per-user values and the remembered password from the ini in each user's folder under
 * appPath. currentUserId, which storeUserPassword sets, selects the folder that loadUserSettings
 * and the setters read and write. Writes ignore save failures, and user settings are written only
 * into a folder that already exists.
 */
#include "config/chat_cfg.h"

#include "base/gbk.h"
#include "base/hex_cipher.h"
#include "base/ini_file.h"
#include "base/net_address.h"
#include "base/text.h"

namespace config {
namespace {

constexpr const char* kUserSection = "Set";

// Settings writes are best effort: a read-only program folder must not stop the client.
void saveQuietly(const base::IniFile& ini) {
  // Only std::exception is swallowed; the value in memory stays as set.
  try {
    ini.save();
  } catch (const std::exception&) {
  }
}

}  // namespace

ChatCfg::ChatCfg(std::string appPath, Keys keys, std::filesystem::path keyFolder)
    : appPath(std::move(appPath)),
      keys_(std::move(keys)),
      scrambleKey_(base::parseScrambleKey(keys_.scrambleKeyHex)
                       .value_or(*base::parseScrambleKey(Keys{}.scrambleKeyHex))),
      protector_(std::move(keyFolder)) {}

void ChatCfg::loadProgramSettings() {
  base::IniFile config(programConfigPath());
  loginServerList = config.sectionValues("LoginServer");
  logoutAdv = config.readString("ServerHall", "LogoutAdv");
  clientId = base::IniFile(appPath + "site.ini").readInteger("SET", "ClientID", 0);
  siteName = config.readString("SET", "SiteName", kDefaultSiteName);
  forgotPassword = config.readString("ServerHall", "ForgotPassword", kDefaultForgotPasswordUrl);
  ipDataFile = config.readString("ServerHall", "IP");
  rechargeUrl = config.readString("ServerHall", "rechargestr", kDefaultRechargeUrl);
  // Cleared first so a reload does not add the servers twice; each entry is decrypted with
  // loginServerKey, decoded and resolved, in list order.
  loginServers.clear();
  for (const auto& [name, value] : loginServerList) {
    std::string host = base::decodedText(base::decryptHexString(value, keys_.loginServerKey));
    loginServers.push_back(base::resolveHost(host));
  }
}

void ChatCfg::loadSavePwd() {
  savePwd = base::IniFile(programConfigPath()).readBool("HallLoginSet", "SavePwd", false);
}

void ChatCfg::storeSavePwd(bool value) {
  // The member is set before the write, so it holds for this run even when saving fails.
  savePwd = value;
  base::IniFile config(programConfigPath());
  config.writeBool("HallLoginSet", "SavePwd", value);
  saveQuietly(config);
}

std::string ChatCfg::userFolder(std::int32_t userId) const {
  // For example appPath "app/" and user 42 give "app/42/".
  return appPath + std::to_string(userId) + "/";
}

bool ChatCfg::userFolderExists(std::int32_t userId) const {
  std::error_code ec;
  // The error_code overload makes an unreadable path count as absent instead of throwing.
  return std::filesystem::is_directory(userFolder(userId), ec);
}

void ChatCfg::storeUserPassword(std::int32_t userId, std::string_view password) {
  currentUserId = userId;
  // User 0 still becomes current but stores nothing.
  if (userId == 0) return;
  std::error_code ec;
  std::filesystem::create_directories(userFolder(userId), ec);
  // When no protection key can be had the password is not remembered: never in clear.
  std::string stored = protector_.protect(password).value_or("");
  base::IniFile user(userConfigPath(userId));
  user.writeString(kUserSection, "UserPwd", stored);
  saveQuietly(user);
}

std::string ChatCfg::recoverPassword(std::string_view stored) const {
  // An empty entry means nothing was remembered, which includes a failed protect.
  if (stored.empty()) return {};
  // Our own form that does not open (another account, another machine) gives nothing;
  // anything else is taken for the scrambled form of older files.
  if (PasswordProtector::looksProtected(stored)) return protector_.unprotect(stored).value_or("");
  return base::gbkToUtf8(base::unscrambleHex(stored, scrambleKey_));
}

void ChatCfg::loadUserPassword(std::int32_t userId) {
  // Cleared first, so a missing folder or entry leaves no password from an earlier user.
  savedPassword.clear();
  if (!userFolderExists(userId)) return;
  std::string stored = base::IniFile(userConfigPath(userId)).readString(kUserSection, "UserPwd");
  savedPassword = std::string(base::trimBlanks(recoverPassword(stored)));
}

void ChatCfg::loadUserSettings() {
  // Without a folder only the layout is reset; the other members keep their values.
  if (!userFolderExists(currentUserId)) {
    altRoomLayout_ = false;
    return;
  }
  base::IniFile user(userConfigPath(currentUserId));
  std::int32_t roomLayout = user.readInteger(kUserSection, "RoomLayout", 0);
  shortGiftId_ = user.readInteger(kUserSection, "ShortGiftID", 0);
  shortGiftCount_ = user.readInteger(kUserSection, "ShortGiftCount", 1);
  // A missing key keeps the current value, since that value is passed as the default.
  isRollPub_ = user.readBool(kUserSection, "IsRollPub", isRollPub_);
  isRollPri_ = user.readBool(kUserSection, "IsRollPri", isRollPri_);
  isMessageGive_ = user.readBool(kUserSection, "IsMessageGive", isMessageGive_);
  isAudioGive_ = user.readBool(kUserSection, "IsAudioGive", isAudioGive_);
  isMessageLaba_ = user.readBool(kUserSection, "IsMessageLaba", isMessageLaba_);
  isMessageInto_ = user.readBool(kUserSection, "IsMessageInto", isMessageInto_);
  isFlash_ = user.readBool(kUserSection, "IsFlash", isFlash_);
  // Mode 1 forces the other layout, mode 2 follows the user's RoomLayout entry, and any other mode
  // turns it off.
  switch (layoutMode) {
    case 1:
      altRoomLayout_ = true;
      break;
    case 2:
      altRoomLayout_ = roomLayout != 0;
      break;
    default:
      altRoomLayout_ = false;
      break;
  }
}

void ChatCfg::writeUserSetting(const char* key, std::int32_t value) {
  // The folder is never created here, so settings of a user without one are not saved.
  if (currentUserId == 0 || !userFolderExists(currentUserId)) return;
  base::IniFile user(userConfigPath(currentUserId));
  user.writeInteger(kUserSection, key, value);
  saveQuietly(user);
}

void ChatCfg::setShortGiftCount(std::int32_t value) {
  // Each setter passes its member and the key loadUserSettings reads, so a stored value comes back
  // on the next load.
  store(shortGiftCount_, "ShortGiftCount", value);
}
void ChatCfg::setShortGiftId(std::int32_t value) {
  store(shortGiftId_, "ShortGiftID", value);
}
void ChatCfg::setIsRollPub(bool value) {
  store(isRollPub_, "IsRollPub", value);
}
void ChatCfg::setIsRollPri(bool value) {
  store(isRollPri_, "IsRollPri", value);
}
void ChatCfg::setIsMessageGive(bool value) {
  store(isMessageGive_, "IsMessageGive", value);
}
void ChatCfg::setIsAudioGive(bool value) {
  store(isAudioGive_, "IsAudioGive", value);
}
void ChatCfg::setIsMessageLaba(bool value) {
  store(isMessageLaba_, "IsMessageLaba", value);
}
void ChatCfg::setIsMessageInto(bool value) {
  store(isMessageInto_, "IsMessageInto", value);
}
void ChatCfg::setIsFlash(bool value) {
  store(isFlash_, "IsFlash", value);
}

std::string ChatCfg::rechargePageUrl(std::int32_t userId, std::uint32_t roomId) const {
  // Both placeholders are replaced through base::replaceAll: user 7 and room 3 put "7" and "3"
  // where "[UserID]" and "[RoomID]" stood.
  std::string url = base::replaceAll(rechargeUrl, "[UserID]", std::to_string(userId));
  return base::replaceAll(url, "[RoomID]", std::to_string(roomId));
}

}  // namespace config
