/*
 * Checks that FlightPath moves each copy from its start point to its end point over the frames, in
 * proportion to the frame, rounding to the nearest pixel and clamping out-of-range copy and frame
 * indexes; also checks when actionAtTick switches from showing frames to holding and then to
 * ending.
 */
#include <gtest/gtest.h>

#include "player/flight_path.h"
#include "player/tick_schedule.h"

namespace player {
namespace {

TEST(FlightPathTest, StartsAtTheStartAndEndsAtTheEnd) {
  FlightPath path({{10, 20}, {300, 5}}, {{110, 220}, {0, 90}});
  EXPECT_EQ(path.pointAt(0, 0), (Point{10, 20}));
  EXPECT_EQ(path.pointAt(0, kFrameCount - 1), (Point{110, 220}));
  EXPECT_EQ(path.pointAt(1, 0), (Point{300, 5}));
  EXPECT_EQ(path.pointAt(1, 29), (Point{0, 90}));
}

// Indexes outside the range are pulled to the nearest valid one: copy -3 with frame -1 gives the
// first copy's start, and copy 7 with frame 100 gives the second copy's end.
TEST(FlightPathTest, ClampsCopyAndFrame) {
  FlightPath path({{0, 0}, {50, 50}}, {{29, 58}, {79, 79}});
  EXPECT_EQ(path.pointAt(-3, -1), (Point{0, 0}));
  EXPECT_EQ(path.pointAt(7, 100), (Point{79, 79}));
}

struct RoundCase {
  int delta;
  int frame;
  int want;  // offset from the start after rounding to nearest
};

void PrintTo(const RoundCase& c, std::ostream* os) { *os << "delta " << c.delta << " frame " << c.frame; }

class RoundingTest : public testing::TestWithParam<RoundCase> {};

// 10/29 per frame: frame 1 is 0.34 (down), frame 2 is 0.69 (up), and the same below zero,
// which truncation would get wrong.
TEST_P(RoundingTest, RoundsToTheNearestPixel) {
  const RoundCase& c = GetParam();
  // A single copy moves along the diagonal, so x and y must round alike; for example, delta 100 at
  // frame 15 is 100 * 15 / 29 = 51.7, which rounds to 52.
  FlightPath path({{100, 100}}, {{100 + c.delta, 100 + c.delta}});
  Point p = path.pointAt(0, c.frame);
  EXPECT_EQ(p.x - 100, c.want);
  EXPECT_EQ(p.y - 100, c.want);
}

// Delta 1 at frames 14 and 15 falls on either side of one half: 14/29 = 0.48 rounds down and 15/29
// = 0.52 rounds up.
INSTANTIATE_TEST_SUITE_P(Cases, RoundingTest,
                         testing::Values(RoundCase{10, 1, 0}, RoundCase{10, 2, 1}, RoundCase{-10, 2, -1},
                                         RoundCase{-10, 1, 0}, RoundCase{100, 15, 52}, RoundCase{-100, 15, -52},
                                         RoundCase{1, 14, 0}, RoundCase{1, 15, 1}));

TEST(FlightPathTest, StartsAndEndsMustPair) {
  EXPECT_THROW(FlightPath({{0, 0}}, {}), std::invalid_argument);
}

TEST(TickScheduleTest, ThirtyFramesThenHoldUntilTickFifty) {
  EXPECT_EQ(actionAtTick(0), TickAction::kShowFrame);
  EXPECT_EQ(actionAtTick(29), TickAction::kShowFrame);
  EXPECT_EQ(actionAtTick(30), TickAction::kHold);
  EXPECT_EQ(actionAtTick(49), TickAction::kHold);
  EXPECT_EQ(actionAtTick(50), TickAction::kEnd);
}

}  // namespace
}  // namespace player
