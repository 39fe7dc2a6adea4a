// The games-centre button's answers: a guest is refused, everyone else is told the games
// centre is not open yet; both on the private screen as kind 0.

#include <gtest/gtest.h>

#include "session/room/room_buttons.h"

namespace session {
namespace {

TEST(GameCentreLine, GuestsAreRefusedOthersToldItIsNotOpen) {
  struct Case {
    std::uint8_t level;
    const char* text;
  };
  const Case cases[] = {
      {16, "游客不能进入游戏中心!"},
      {15, "游戏中心暂未开放，请稍后再来。"},
      {1, "游戏中心暂未开放，请稍后再来。"},
  };
  for (const Case& c : cases) {
    const SystemLine line = gameCentreLine(c.level);
    EXPECT_EQ(line, (SystemLine{0, ChatScreen::Private, c.text})) << int(c.level);
  }
}

}  // namespace
}  // namespace session
