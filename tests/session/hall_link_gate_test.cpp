// What the hall page may make the program do: its own main frame, its own origin, a click
// where one is implied, one games centre, web-game reports rate-limited.

#include "session/hall/hall_link_gate.h"

#include <gtest/gtest.h>

#include <optional>


namespace session {
namespace {

const std::string kHall = "http://127.0.0.1:8090/hall/index.html?UserID=1&password=x&IsHide=0";

// A navigation at about 10 s; with a gesture it is a followed link 100 ms after a click.
PageNavigation nav(const std::string& url, bool gesture = true, bool mainFrame = true,
                   const std::string& from = "http://127.0.0.1:8090/hall/index.html?UserID=1") {
  PageNavigation n{url, from, mainFrame, gesture, std::nullopt};
  if (gesture) n.lastUserInput = 9900;
  return n;
}

TEST(UrlOrigin, Table) {
  const std::pair<const char*, const char*> cases[] = {
      {"http://127.0.0.1:8090/hall/index.html?a=1", "http://127.0.0.1:8090"},
      {"HTTP://Example.COM", "http://example.com"},
      {"https://example.com#x", "https://example.com"},
      {"http://example.com?x", "http://example.com"},
      {"http://127.0.0.1:8090@evil.example/", ""},
      {"lumroomid:1001,0", ""},
      {"about:blank", ""},
      {"", ""},
      {"://x", ""}};
  for (auto [url, origin] : cases) EXPECT_EQ(urlOrigin(url), origin) << url;
}

TEST(HallLinkGate, SchemesActOnlyForTheHallsOwnMainFrameAndAClickWhereImplied) {
  using V = HallLinkGate::Verdict;
  struct Case {
    const char* what;
    PageNavigation nav;
    V verdict;
  };
  const Case cases[] = {
      {"room link clicked", nav("lumroomid:1001,0"), V::Take},
      {"room link from a script", nav("lumroomid:1001,0", false), V::Refuse},
      {"room link in a sub-frame", nav("lumroomid:1001,0", true, false), V::Refuse},
      {"room link from another origin",
       nav("lumroomid:1001,0", true, true, "http://evil.example/x"), V::Refuse},
      {"room link from another port",
       nav("lumroomid:1001,0", true, true, "http://127.0.0.1:8091/hall/"), V::Refuse},
      {"room link from a blank page", nav("lumroomid:1001,0", true, true, "about:blank"),
       V::Refuse},
      {"web game from a script", nav("webgame:蛋|1|2|3", false), V::Take},
      {"web game in a sub-frame", nav("webgame:蛋|1|2|3", true, false), V::Refuse},
      {"games centre from a script", nav("gamecenter:", false), V::Refuse},
      {"an ordinary address", nav("http://elsewhere.example/", false, false), V::Load},
  };
  for (const auto& c : cases) {
    HallLinkGate gate;
    EXPECT_EQ(gate.decide(10000, c.nav, kHall), c.verdict) << c.what;
    EXPECT_EQ(gate.refused(), c.verdict == V::Refuse ? 1 : 0) << c.what;
  }
  HallLinkGate gate;
  EXPECT_EQ(gate.decide(10000, nav("lumroomid:1001,0"), ""), V::Refuse) << "before login";
}

TEST(HallLinkGate, AFollowedLinkIsAGestureOnlyShortlyAfterARealClick) {
  using V = HallLinkGate::Verdict;
  struct Case {
    const char* what;
    bool linkClicked;
    std::optional<base::TickMs> lastInput;
    V verdict;
  };
  const base::TickMs now = 100000;
  const Case cases[] = {{"link followed right after a click", true, now - 50, V::Take},
                        {"link followed at the end of the window", true,
                         now - HallLinkGate::kGestureWindowMs, V::Take},
                        {"link followed long after the last click", true,
                         now - HallLinkGate::kGestureWindowMs - 1, V::Refuse},
                        {"link followed with no click ever", true, std::nullopt, V::Refuse},
                        {"a script's navigation right after a click", false, now - 50, V::Refuse}};
  for (const auto& c : cases) {
    for (const char* url : {"lumroomid:1001,0", "gamecenter:"}) {
      HallLinkGate gate;
      PageNavigation n = nav(url);
      n.linkClicked = c.linkClicked;
      n.lastUserInput = c.lastInput;
      EXPECT_EQ(gate.decide(now, n, kHall), c.verdict) << c.what << " " << url;
    }
  }
}

TEST(HallLinkGate, GamesCentreRunsOnceAtATime) {
  using V = HallLinkGate::Verdict;
  HallLinkGate gate;
  EXPECT_EQ(gate.decide(10000, nav("gamecenter:"), kHall), V::Take);
  EXPECT_EQ(gate.decide(10100, nav("GameCenter:"), kHall), V::Refuse);
  EXPECT_TRUE(gate.gameCentreRunning());
  gate.gameCentreEnded();
  EXPECT_EQ(gate.decide(10200, nav("gamecenter:"), kHall), V::Take);
}

TEST(HallLinkGate, WebGameReportsAreRateLimited) {
  using V = HallLinkGate::Verdict;
  HallLinkGate gate;
  base::TickMs now = 10000;
  for (int i = 0; i < HallLinkGate::kWebGameBurst; ++i) {
    EXPECT_EQ(gate.decide(now, nav("webgame:蛋|1|2|3", false), kHall), V::Take) << i;
  }
  EXPECT_EQ(gate.decide(now, nav("webgame:蛋|1|2|3", false), kHall), V::Refuse);
  now += HallLinkGate::kWebGameRefillMs - 1;
  EXPECT_EQ(gate.decide(now, nav("webgame:蛋|1|2|3", false), kHall), V::Refuse);
  now += 1;
  EXPECT_EQ(gate.decide(now, nav("webgame:蛋|1|2|3", false), kHall), V::Take);
  EXPECT_EQ(gate.decide(now, nav("webgame:蛋|1|2|3", false), kHall), V::Refuse);
  // Room links are not spent by game reports.
  EXPECT_EQ(gate.decide(now, nav("lumroomid:1001,0"), kHall), V::Take);
}

}  // namespace
}  // namespace session
