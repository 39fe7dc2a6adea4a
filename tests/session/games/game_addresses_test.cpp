// The game pages' addresses with the user's identity, the games window's size per game and
// the game panel's place in the chat frame.

#include "session/games/game_addresses.h"

#include <gtest/gtest.h>

namespace session::games {
namespace {

TEST(GameAddresses, TheIdentityGoesIntoTheQueryThePasswordOnlyToTheListsOrigin) {
  const std::string listUrl = "http://127.0.0.1:8090/hall/Games.xml";
  struct Case {
    const char* url;
    const char* address;
  };
  const Case cases[] = {
      {"http://127.0.0.1:8090/hall/games/memory.html",
       "http://127.0.0.1:8090/hall/games/memory.html?userid=10001&password=0cc175b9"},
      {"HTTP://127.0.0.1:8090/x.html",
       "HTTP://127.0.0.1:8090/x.html?userid=10001&password=0cc175b9"},
      {"http://127.0.0.1:8091/x.html", "http://127.0.0.1:8091/x.html?userid=10001&password="},
      {"https://games.example.org/x.html",
       "https://games.example.org/x.html?userid=10001&password="},
      {"http://127.0.0.1:8090@evil.example/x",
       "http://127.0.0.1:8090@evil.example/x?userid=10001&password="},
      {"", "?userid=10001&password="},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(gamePageAddress(BaseGame{"g", c.url, 1, 1}, 10001, "0cc175b9", listUrl), c.address)
        << c.url;
  }
}

TEST(GameAddresses, TheEggPageGetsTheUserNameAndPasswordVariables) {
  EXPECT_EQ(eggPageAddress("http://h/hall/egg/smashEgg_do.html", 10001, "abc"),
            "http://h/hall/egg/smashEgg_do.html?userName=10001&userPwd=abc");
}

TEST(GameAddresses, TheWindowFitsTheGameBelowTheTabStrip) {
  struct Case {
    std::int32_t width, height;
    ClientSize size;
  };
  const Case cases[] = {
      {420, 360, {420, 380}},
      {0, 0, {0, 20}},
      {-5, -100, {0, 0}},
      {100000, INT32_MAX, {kMaxWindowSide, kMaxWindowSide}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(gameWindowSize(BaseGame{"g", "u", c.width, c.height}), c.size)
        << c.width << "x" << c.height;
  }
}

TEST(GameAddresses, ThePanelSitsAboveTheInputInsideTheFrame) {
  struct Case {
    int frameWidth, frameHeight, inputHeight;
    PanelPlace place;
  };
  const Case cases[] = {
      // 284 from the right edge would cut 37 pixels off: the panel moves left to fit.
      {651, 535, 88, {330, 123, 321, 281}},
      {1000, 700, 88, {679, 288, 321, 281}},
      {200, 300, 88, {0, 0, 321, 281}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(gamePanelPlace(c.frameWidth, c.frameHeight, c.inputHeight), c.place) << c.frameWidth;
  }
}

}  // namespace
}  // namespace session::games
