// What a game page may make the program do: the own user's "webgame:" reports in the games
// window (bounded in rate), "quit" in the game panel, web addresses; nothing else.

#include "session/games/game_page_gate.h"

#include <gtest/gtest.h>

namespace session::games {
namespace {

using V = GamePageGate::Verdict;
using H = GamePageGate::Host;

TEST(GamePageGate, DecidesEveryKindOfAddress) {
  struct Case {
    H host;
    const char* url;
    V verdict;
  };
  const Case cases[] = {
      {H::GameCentre, "webgame:翻牌配对|10001|5|6", V::Report},
      {H::GameCentre, "WebGame:翻牌配对|10001|5|6", V::Report},
      {H::GameCentre, "webgame:翻牌配对|10002|5|6", V::Refuse},
      {H::GameCentre, "webgame:only-a-name", V::Refuse},
      {H::GamePanel, "webgame:砸金蛋|10001|1|0", V::Refuse},
      {H::GamePanel, "rcgame:quit", V::Quit},
      {H::GamePanel, "RCGAME:QuIt", V::Quit},
      {H::GamePanel, "rcgame:quit-now", V::Refuse},
      {H::GameCentre, "rcgame:quit", V::Refuse},
      {H::GameCentre, "http://127.0.0.1:8090/hall/games/memory.html?userid=1", V::Load},
      {H::GamePanel, "HTTPS://example.org/", V::Load},
      {H::GameCentre, "about:blank", V::Load},
      {H::GameCentre, "about:srcdoc", V::Load},
      {H::GameCentre, "lumroomid:1001,0", V::Refuse},
      {H::GameCentre, "gamecenter:", V::Refuse},
      {H::GameCentre, "file:///etc/passwd", V::Refuse},
      {H::GamePanel, "javascript:alert(1)", V::Refuse},
      {H::GameCentre, "data:text/html,<b>x</b>", V::Refuse},
      {H::GameCentre, "about:config", V::Refuse},
      {H::GameCentre, "", V::Refuse},
  };
  for (const Case& c : cases) {
    GamePageGate gate(c.host, 10001);
    EXPECT_EQ(gate.decide(0, c.url), c.verdict) << c.url;
    EXPECT_EQ(gate.refused(), c.verdict == V::Refuse ? 1 : 0) << c.url;
  }
}

TEST(GamePageGate, AReportCarriesTheGameAndItsNumbers) {
  GamePageGate gate(H::GameCentre, 10001);
  ASSERT_EQ(gate.decide(0, "webgame:猜数字|10001|5|6"), V::Report);
  EXPECT_EQ(gate.report().gameName, "猜数字");
  EXPECT_EQ(gate.report().gameValueA, 5);
  EXPECT_EQ(gate.report().gameValueB, 6);
  ASSERT_EQ(gate.decide(0, "webgame:猜数字|10001|x"), V::Report);
  EXPECT_EQ(gate.report().gameValueA, 0);
  EXPECT_EQ(gate.report().gameValueB, 0);
}

TEST(GamePageGate, ReportsAreRateLimited) {
  GamePageGate gate(H::GameCentre, 10001);
  base::TickMs now = 1000;
  for (int i = 0; i < GamePageGate::kReportBurst; ++i)
    EXPECT_EQ(gate.decide(now, "webgame:g|10001|1|1"), V::Report);
  EXPECT_EQ(gate.decide(now, "webgame:g|10001|1|1"), V::Refuse);
  // Loading pages is not limited by the reports.
  EXPECT_EQ(gate.decide(now, "http://h/"), V::Load);
  now += GamePageGate::kReportRefillMs;
  EXPECT_EQ(gate.decide(now, "webgame:g|10001|1|1"), V::Report);
  EXPECT_EQ(gate.decide(now, "webgame:g|10001|1|1"), V::Refuse);
}

TEST(GamePageGate, QuitIsComparedWithoutCase) {
  for (const char* text : {"quit", "QUIT", "Quit"}) EXPECT_TRUE(isQuitCommand(text)) << text;
  for (const char* text : {"", "quit ", "qui", "exit"}) EXPECT_FALSE(isQuitCommand(text)) << text;
}

}  // namespace
}  // namespace session::games
