/*
 * Reads UserLevel.ini when constructed. The [UserInRoom] entries become two parallel lists, role
 * names and their templates. The two star formats fall back to kDefaultStarLine when absent.
 * indexOfRole finds a role's position, which roleTemplate then turns into its line.
 */
#include "config/type_cfg.h"

#include "base/ini_file.h"
#include "base/text.h"

namespace config {

TypeCfg::TypeCfg(std::string appPathIn) : appPath(std::move(appPathIn)) {
  base::IniFile levels(appPath + "UserLevel.ini");
  for (auto& [name, value] : levels.sectionValues("UserInRoom")) {
    roleNames.push_back(std::move(name));
    roleTemplates.push_back(std::move(value));
  }
  inRoomWeekStar = levels.readString("Message", "InRoom_WeekStar", kDefaultStarLine);
  inRoomMonthStar = levels.readString("Message", "InRoom_MonthStar", kDefaultStarLine);
}

int TypeCfg::indexOfRole(std::string_view name) const {
  std::string_view wanted = base::trimBlanks(name);
  for (std::size_t i = 0; i < roleNames.size(); ++i) {
    if (base::equalsIgnoreCase(roleNames[i], wanted)) return static_cast<int>(i);
  }
  return -1;
}

std::string TypeCfg::roleTemplate(int index) const {
  if (index < 0 || static_cast<std::size_t>(index) >= roleTemplates.size()) return {};
  return roleTemplates[static_cast<std::size_t>(index)];
}

// With format "%S %S(%d) %%", title "VIP", nick "Ann" and id 7, the result is "VIP Ann(7) %". A
// third %S and a trailing lone % are copied unchanged.
std::string TypeCfg::formatStarLine(std::string_view format, std::string_view title,
                                    std::string_view nickName, std::int32_t userId) {
  std::string out;
  int strings = 0;
  for (std::size_t i = 0; i < format.size(); ++i) {
    char c = format[i];
    char next = i + 1 < format.size() ? format[i + 1] : '\0';
    if (c != '%' || next == '\0') {
      out.push_back(c);
      continue;
    }
    if (next == '%') {
      out.push_back('%');
    } else if ((next == 'S' || next == 's') && strings < 2) {
      out.append(strings++ == 0 ? title : nickName);
    } else if (next == 'd') {
      out.append(std::to_string(userId));
    } else {
      out.push_back(c);
      out.push_back(next);
    }
    // Skips the character after %, which the conversion has consumed.
    ++i;
  }
  return out;
}

}  // namespace config
