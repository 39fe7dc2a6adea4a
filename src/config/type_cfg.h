#pragma once
// UserLevel.ini: the line shown when a user of each role enters a room, and the formats of
// the week-star and month-star entrance lines. Made when the hall opens.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace config {

inline constexpr const char* kDefaultStarLine = "【系统】：%S %S(%d) 进入房间";

class TypeCfg {
 public:
  // `appPath` is the program folder with its trailing separator.
  explicit TypeCfg(std::string appPath);

  // Position of the role (blanks removed at both ends, case ignored) or -1.
  int indexOfRole(std::string_view name) const;
  // The template at `index`, empty outside the list.
  std::string roleTemplate(int index) const;

  // Fills a star format from the file: the first two string conversions (%S or %s) take
  // the title and the nick name, %d the user id, %% a percent sign. The format is outside
  // text, so it is never handed to printf; any other conversion stays as written.
  static std::string formatStarLine(std::string_view format, std::string_view title,
                                    std::string_view nickName, std::int32_t userId);

  std::string inRoomMonthStar;
  std::vector<std::string> roleNames;
  std::vector<std::string> roleTemplates;
  std::string inRoomWeekStar;
  std::string appPath;
};

}  // namespace config
