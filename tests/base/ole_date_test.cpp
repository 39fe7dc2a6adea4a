/*
 * Tests conversion between calendar date-times and OLE dates (days since 1899-12-30 as a double,
 * with the time of day as the fraction), and also Unix milliseconds and the current local time.
 * Each known date is checked in both directions. NaN, infinite, out-of-range or invalid input must
 * give an empty result.
 */
#include "base/ole_date.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>

namespace {

TEST(OleDate, KnownDates) {
  // 25569.0 is the Unix epoch, which the millisecond checks below rely on. Year 100 is the
  // earliest year that is accepted; year 99 is refused further down.
  struct Case {
    base::CivilTime civil;
    double ole;
  } cases[] = {
      {{1899, 12, 30, 0, 0, 0, 0}, 0.0},    {{1899, 12, 31, 0, 0, 0, 0}, 1.0},
      {{1900, 1, 1, 0, 0, 0, 0}, 2.0},      {{1899, 12, 30, 18, 0, 0, 0}, 0.75},
      {{1899, 12, 29, 6, 0, 0, 0}, -1.25},  // whole part back, fraction forward
      {{1970, 1, 1, 0, 0, 0, 0}, 25569.0},  {{2000, 2, 29, 12, 0, 0, 0}, 36585.5},
      {{100, 1, 1, 0, 0, 0, 0}, -657434.0},
  };
  for (const auto& c : cases) {
    auto ole = base::oleFromCivil(c.civil);
    // ASSERT ends the loop at the first refusal, because the next line would otherwise read an
    // empty optional.
    ASSERT_TRUE(ole);
    EXPECT_DOUBLE_EQ(*ole, c.ole) << c.civil.year << "-" << c.civil.month << "-" << c.civil.day;
    auto back = base::civilFromOle(c.ole);
    ASSERT_TRUE(back) << c.ole;
    EXPECT_EQ(*back, c.civil) << c.ole;
  }
}

TEST(OleDate, MillisecondsSurviveTheRoundTrip) {
  base::CivilTime t{2026, 12, 16, 9, 17, 35, 123};
  auto ole = base::oleFromCivil(t);
  ASSERT_TRUE(ole);
  EXPECT_EQ(base::civilFromOle(*ole), t);
  // A millisecond count in this range must come back exactly after passing through a double.
  std::int64_t unixMs = 1'797'412'655'123;
  EXPECT_EQ(base::unixMsFromOle(base::oleFromUnixMs(unixMs)), unixMs);
  EXPECT_EQ(base::unixMsFromOle(25569.0), 0);
}

TEST(OleDate, OutsideInputIsRefused) {
  for (double bad :
       {std::nan(""), std::numeric_limits<double>::infinity(),
        -std::numeric_limits<double>::infinity(), 1e300, -1e300, 2958466.0, -657434.5}) {
    // Both converters from OLE refuse NaN, infinities, huge magnitudes, and values just past
    // either end of the accepted range.
    EXPECT_FALSE(base::civilFromOle(bad)) << bad;
    EXPECT_FALSE(base::unixMsFromOle(bad)) << bad;
  }
  // The civil side is checked field by field: Feb 29 in a non-leap year, month 13, hour 24 and
  // year 99 are all refused.
  EXPECT_FALSE(base::oleFromCivil({2023, 2, 29, 0, 0, 0, 0}));
  EXPECT_FALSE(base::oleFromCivil({2024, 13, 1, 0, 0, 0, 0}));
  EXPECT_FALSE(base::oleFromCivil({2024, 1, 1, 24, 0, 0, 0}));
  EXPECT_FALSE(base::oleFromCivil({99, 12, 31, 0, 0, 0, 0}));
}

TEST(OleDate, NowIsTodayInLocalTime) {
  std::time_t seconds = std::time(nullptr);
  std::tm local{};
  // oleNowLocal must follow local time, not UTC, so its day is compared with what localtime_r
  // gives.
  localtime_r(&seconds, &local);
  auto now = base::civilFromOle(base::oleNowLocal());
  ASSERT_TRUE(now);
  // The day may turn between the two readings only at midnight; the year and month with it.
  EXPECT_TRUE(now->day == local.tm_mday || now->hour == 0);
  EXPECT_EQ(now->year, local.tm_year + 1900);
}

}  // namespace
