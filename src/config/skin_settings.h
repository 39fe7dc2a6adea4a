#pragma once
// Skin/Skin.ini: the chosen skin, the skin list of the hall's menu, and the 44 integers
// that place the login dialog's controls (each defaults to its position in the list).

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace config {

inline constexpr std::size_t kLoginLayoutCount = 44;
extern const std::array<const char*, kLoginLayoutCount> kLoginLayoutKeys;

class SkinSettings {
 public:
  // Reads appPath + "Skin/Skin.ini"; a missing file gives index 0, no skins, defaults.
  explicit SkinSettings(std::string appPath);

  // Stores the choice and writes it to the file at once.
  void writeSkinIndex(std::int32_t index);

  // The value of one layout key ("btn_login_left" …), or -1 for a name not in the list.
  std::int32_t layoutValue(std::string_view key) const;

  // appPath + "Skin/" + file name: where a skin of the list, or frame.skn, lives.
  std::string skinFilePath(std::string_view fileName) const;
  // True when Skin/frame.skn exists.
  bool hasFrameSkin() const;

  std::string appPath;
  std::int32_t skinIndex = 0;
  std::vector<std::pair<std::string, std::string>> skins;  // menu caption, file name
  std::array<std::int32_t, kLoginLayoutCount> loginLayout{};

 private:
  std::string iniPath() const { return appPath + "Skin/Skin.ini"; }
};

}  // namespace config
