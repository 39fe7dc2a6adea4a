/*
 * Turns a guest (level kGuestLevel) away from either game button with a kind-0 line on the private
 * screen; any other level gets nothing, and the button goes ahead.
 */
#include "session/room/room_buttons.h"

namespace session {

std::optional<SystemLine> gameCentreRefusal(std::uint8_t level) {
  if (level == kGuestLevel) return SystemLine{0, ChatScreen::Private, "游客不能进入游戏中心!"};
  return std::nullopt;
}

std::optional<SystemLine> gamePanelRefusal(std::uint8_t level) {
  if (level == kGuestLevel) return SystemLine{0, ChatScreen::Private, "游客不能进行游戏!"};
  return std::nullopt;
}

}  // namespace session
