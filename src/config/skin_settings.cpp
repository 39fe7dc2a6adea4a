/*
 * Loads Skin/Skin.ini once, at construction, into plain fields: the chosen skin index, the [Skins]
 * list and the 44 login-dialog layout integers. Later calls only read those fields, except
 * writeSkinIndex. It updates the index and writes that one key back to the file.
 */
#include "config/skin_settings.h"

#include <filesystem>

#include "base/ini_file.h"

namespace config {

// The order matters: a key's position is both its index in loginLayout and its default value.
const std::array<const char*, kLoginLayoutCount> kLoginLayoutKeys = {
    "lable_id_left",        "lable_id_top",          "lable_id_width",
    "lable_id_height",      "lable_pwd_left",        "lable_pwd_top",
    "lable_pwd_width",      "lable_pwd_height",      "edit_id_left",
    "edit_id_top",          "edit_id_width",         "edit_id_height",
    "edit_pwd_left",        "edit_pwd_top",          "edit_pwd_width",
    "edit_pwd_height",      "lable_del_left",        "lable_del_top",
    "lable_del_width",      "lable_del_height",      "lable_forgotpwd_left",
    "lable_forgotpwd_top",  "lable_forgotpwd_width", "lable_forgotpwd_height",
    "check_pwd_left",       "check_pwd_top",         "check_pwd_width",
    "check_pwd_height",     "lable_register_left",   "lable_register_top",
    "lable_register_width", "lable_register_height", "btn_tourist_left",
    "btn_tourist_top",      "btn_tourist_width",     "btn_tourist_height",
    "btn_login_left",       "btn_login_top",         "btn_login_width",
    "btn_login_height",     "btn_cancel_left",       "btn_cancel_top",
    "btn_cancel_width",     "btn_cancel_height",
};

SkinSettings::SkinSettings(std::string appPathIn) : appPath(std::move(appPathIn)) {
  base::IniFile ini(iniPath());
  skinIndex = ini.readInteger("Set", "SkinIndex", 0);
  skins = ini.sectionValues("Skins");
  for (std::size_t i = 0; i < kLoginLayoutCount; ++i) {
    // A missing key yields its index: lable_id_left defaults to 0, btn_cancel_height to 43.
    loginLayout[i] = ini.readInteger("Login", kLoginLayoutKeys[i], static_cast<std::int32_t>(i));
  }
}

void SkinSettings::writeSkinIndex(std::int32_t index) {
  skinIndex = index;
  base::IniFile ini(iniPath());
  ini.writeInteger("Set", "SkinIndex", index);
  // A failed save is ignored; skinIndex in memory still holds the new choice.
  try {
    ini.save();
  } catch (const std::exception&) {
  }
}

// Linear search over the 44 names with an exact, case-sensitive match.
std::int32_t SkinSettings::layoutValue(std::string_view key) const {
  for (std::size_t i = 0; i < kLoginLayoutCount; ++i) {
    if (key == kLoginLayoutKeys[i]) return loginLayout[i];
  }
  return -1;
}

std::string SkinSettings::skinFilePath(std::string_view fileName) const {
  return appPath + "Skin/" + std::string(fileName);
}

bool SkinSettings::hasFrameSkin() const {
  std::error_code ec;
  return std::filesystem::is_regular_file(skinFilePath("frame.skn"), ec);
}

}  // namespace config
