#include "session/room/room_buttons.h"

namespace session {

SystemLine gameCentreLine(std::uint8_t level) {
  if (level == kGuestLevel) return SystemLine{0, ChatScreen::Private, "游客不能进入游戏中心!"};
  return SystemLine{0, ChatScreen::Private, "游戏中心暂未开放，请稍后再来。"};
}

}  // namespace session
