// The castle label's caption and scrolling, on a fake tick, a fake local date-time and a
// text width of one pixel per byte.

#include "chat/castle_marquee.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using chat::CastleMarquee;
using chat::CastleRecord;

constexpr double kDay = 86400.0;
constexpr double kCapture = 46000.25;  // a local date-time

CastleRecord held() {
  return CastleRecord{1001, "城主", 1002, "城后", 300, kCapture};
}

TEST(CastleCaption, HeldCastleNamesBothHoldersTroopsAndTimeHeld) {
  EXPECT_EQ(chat::castleCaption(held(), "欢乐", kCapture + 90061 / kDay),
            "城主(1001)用300个骑兵 攻下了欢乐城送给了 城后(1002)，他们成为了欢乐城的城主城后。"
            "(成功守城：1天1小时1分1秒)");
}

TEST(CastleCaption, EmptyCastleInvitesTheBrave) {
  CastleRecord vacant = held();
  vacant.lordId = 0;
  EXPECT_EQ(chat::castleCaption(vacant, "欢乐", kCapture),
            "上任城主的任期已到，现在欢乐城堡是一座空城，欢迎各位勇士占城为王。");
}

TEST(CastleCaption, HeldSecondsFromLocalDateTimes) {
  struct Case {
    double capture;
    double now;
    std::int64_t seconds;
  } cases[] = {
      {kCapture, kCapture + 90061 / kDay, 90061},
      {kCapture, kCapture + 59.9 / kDay, 59},
      {kCapture, kCapture, 0},
      {kCapture, kCapture - 1.0, 0},  // a capture "tomorrow" (clocks apart)
      {std::numeric_limits<double>::quiet_NaN(), kCapture, 0},
      {-1e300, kCapture, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(chat::castleHeldSeconds(c.capture, c.now), c.seconds) << c.capture << " " << c.now;
  }
  EXPECT_EQ(chat::castleHeldText(3 * 86400 + 23 * 3600 + 59 * 60 + 58), "(成功守城：3天23小时59分58秒)");
}

struct Marquee {
  double nowLocal = kCapture + 10 / kDay;
  // One pixel per byte keeps widths easy to reckon.
  CastleMarquee marquee{{[this] { return nowLocal; }, [](const std::string& s) { return static_cast<int>(s.size()); }},
                        "欢乐"};
  int width() const { return static_cast<int>(marquee.caption().size()); }
};

TEST(CastleMarquee, RightToLeftStepsEvery200MsAndStartsOverAtTheRightEdge) {
  Marquee m;
  m.marquee.setRecord(held());
  const int client = 300;
  m.marquee.setActive(true, 1000, client);
  EXPECT_EQ(m.marquee.position(), client);
  EXPECT_FALSE(m.marquee.tick(1199, client));
  EXPECT_EQ(m.marquee.position(), client);
  EXPECT_TRUE(m.marquee.tick(1200, client));
  EXPECT_EQ(m.marquee.position(), client - 4);
  // Two steps were due: both run.
  EXPECT_TRUE(m.marquee.tick(1600, client));
  EXPECT_EQ(m.marquee.position(), client - 12);
  // Walk on until the text has fully left at the left edge: then it is back at the right.
  base::TickMs now = 1600;
  int previous = m.marquee.position();
  while (previous - 4 > -m.width()) {
    now += 200;
    ASSERT_TRUE(m.marquee.tick(now, client));
    EXPECT_EQ(m.marquee.position(), previous - 4);
    previous = m.marquee.position();
  }
  now += 200;
  ASSERT_TRUE(m.marquee.tick(now, client));
  EXPECT_EQ(m.marquee.position(), client);
}

TEST(CastleMarquee, LeftToRightStartsOneTextWidthLeftAndStartsOverPastTheRightEdge) {
  Marquee m;
  m.marquee.setDirection(CastleMarquee::Direction::kLeftToRight);
  m.marquee.setScrollAmount(50);
  const int client = 120;
  m.marquee.setActive(true, 0, client);
  const int start = -m.width();
  EXPECT_EQ(m.marquee.position(), start);
  base::TickMs now = 0;
  int expected = start;
  while (expected + 50 < client) {
    now += 200;
    m.marquee.tick(now, client);
    expected += 50;
    ASSERT_EQ(m.marquee.position(), expected);
  }
  now += 200;
  m.marquee.tick(now, client);
  EXPECT_EQ(m.marquee.position(), start);
}

TEST(CastleMarquee, EveryStepRefreshesTheTimeHeld) {
  Marquee m;
  m.marquee.setRecord(held());
  m.marquee.setActive(true, 0, 500);
  EXPECT_NE(m.marquee.caption().find("0天0小时0分10秒"), std::string::npos) << m.marquee.caption();
  m.nowLocal += 3661 / kDay;
  m.marquee.tick(200, 500);
  EXPECT_NE(m.marquee.caption().find("0天1小时1分11秒"), std::string::npos) << m.marquee.caption();
  // The castle falls empty: the next step says so.
  CastleRecord vacant;
  m.marquee.setRecord(vacant);
  m.marquee.tick(400, 500);
  EXPECT_EQ(m.marquee.caption().rfind("上任城主", 0), 0u);
}

TEST(CastleMarquee, InactiveStandsStill) {
  Marquee m;
  m.marquee.setActive(true, 0, 300);
  m.marquee.tick(400, 300);
  const int at = m.marquee.position();
  m.marquee.setActive(false, 400, 300);
  EXPECT_FALSE(m.marquee.tick(10000, 300));
  EXPECT_EQ(m.marquee.position(), at);
}

TEST(CastleMarquee, TickWrapAndLongStall) {
  Marquee m;
  const base::TickMs start = 0xFFFFFF00u;
  m.marquee.setActive(true, start, 300);
  // 256 ms later the 32-bit tick has wrapped; one step is due.
  EXPECT_TRUE(m.marquee.tick(start + 256, 300));
  EXPECT_EQ(m.marquee.position(), 296);
  // After a stall of a minute the caption moves one step, not three hundred.
  EXPECT_TRUE(m.marquee.tick(start + 60256, 300));
  EXPECT_EQ(m.marquee.position(), 292);
  EXPECT_FALSE(m.marquee.tick(start + 60300, 300));
  EXPECT_TRUE(m.marquee.tick(start + 60456, 300));
  EXPECT_EQ(m.marquee.position(), 288);
}

}  // namespace
