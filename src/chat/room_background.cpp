/*
 * Builds the web address of a room's public background picture.
 */
#include "chat/room_background.h"

#include <algorithm>
#include <cctype>

namespace chat {

std::string publicBackgroundAddress(std::string_view base, std::int32_t roomNumber) {
  std::string scheme(base.substr(0, std::min<std::size_t>(base.size(), 8)));
  std::transform(scheme.begin(), scheme.end(), scheme.begin(), [](unsigned char c) { return std::tolower(c); });
  if (scheme.rfind("http://", 0) != 0 && scheme.rfind("https://", 0) != 0) return {};
  return std::string(base) + std::to_string(roomNumber) + ".jpg";
}

}  // namespace chat
