// The room's game buttons: a guest is refused with a kind-0 line on the private screen,
// everyone else gets through to the games window or the game panel.

#include <gtest/gtest.h>

#include "session/room/room_buttons.h"

namespace session {
namespace {

TEST(GameButtons, GuestsAreRefusedOthersGetThrough) {
  struct Case {
    std::uint8_t level;
    std::optional<SystemLine> centre;
    std::optional<SystemLine> panel;
  };
  const Case cases[] = {
      {16, SystemLine{0, ChatScreen::Private, "游客不能进入游戏中心!"},
       SystemLine{0, ChatScreen::Private, "游客不能进行游戏!"}},
      {15, std::nullopt, std::nullopt},
      {1, std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(gameCentreRefusal(c.level), c.centre) << int(c.level);
    EXPECT_EQ(gamePanelRefusal(c.level), c.panel) << int(c.level);
  }
}

}  // namespace
}  // namespace session
