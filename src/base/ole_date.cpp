/*
 * Converts between the records' OLE dates, calendar fields and Unix milliseconds through one
 * linear count: milliseconds from 30 December 1899 00:00, negative before it. oleToLinearMs and
 * linearMsToOle translate the split encoding of negative dates to and from that count. The
 * calendar arithmetic works on days from 1970-01-01, and the fixed 25569-day offset joins the two
 * epochs.
 */
#include "base/ole_date.h"

#include <chrono>
#include <cmath>
#include <ctime>

namespace base {
namespace {

constexpr std::int64_t kMsPerDay = 86'400'000;
constexpr std::int64_t kOleEpochUnixDays = -25'569;  // 1899-12-30 counted from 1970-01-01

// Days since 1970-01-01 of a proleptic Gregorian date (H. Hinnant's algorithm).
std::int64_t daysFromCivil(std::int64_t y, unsigned m, unsigned d) {
  // Counting years from 1 March puts a leap day at the end of its year, so the day-of-year formula
  // needs no leap test; an era is 400 years, 146097 days.
  y -= m <= 2;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

void civilFromDays(std::int64_t z, int& y, int& m, int& d) {
  z += 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  y = static_cast<int>(static_cast<std::int64_t>(yoe) + era * 400 + (m <= 2));
}

int daysInMonth(int y, int m) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  return m == 2 && leap ? 29 : kDays[m - 1];
}

// Milliseconds from the OLE epoch of the wall-clock reading the value stands for.
std::optional<std::int64_t> oleToLinearMs(OleDate value) {
  // The fraction counts forward from the whole day even when the whole part is negative: -1.25
  // gives -86400000 + 21600000 = -64800000 ms, which is 06:00 on 29 December 1899.
  if (!std::isfinite(value) || value < kOleDateMin || value >= kOleDateMax) return std::nullopt;
  double whole = std::trunc(value);
  double fraction = std::fabs(value - whole);
  return static_cast<std::int64_t>(whole) * kMsPerDay +
         static_cast<std::int64_t>(std::llround(fraction * kMsPerDay));
}

OleDate linearMsToOle(std::int64_t ms) {
  // Floor division: -64800000 ms gives days -1 and rest 21600000, and because the day is negative
  // its fraction is subtracted, giving -1 - 0.25 = -1.25.
  std::int64_t days = ms >= 0 ? ms / kMsPerDay : -((-ms + kMsPerDay - 1) / kMsPerDay);
  std::int64_t rest = ms - days * kMsPerDay;
  double fraction = static_cast<double>(rest) / kMsPerDay;
  return days >= 0 ? static_cast<double>(days) + fraction : static_cast<double>(days) - fraction;
}

}  // namespace

std::optional<OleDate> oleFromCivil(const CivilTime& t) {
  // The year bounds match kOleDateMin and kOleDateMax, and each field is checked against its
  // calendar range, with 29 February only in Gregorian leap years.
  if (t.year < 100 || t.year > 9999 || t.month < 1 || t.month > 12 || t.day < 1 ||
      t.day > daysInMonth(t.year, t.month) || t.hour < 0 || t.hour > 23 || t.minute < 0 ||
      t.minute > 59 || t.second < 0 || t.second > 59 || t.millisecond < 0 || t.millisecond > 999) {
    return std::nullopt;
  }
  std::int64_t days =
      daysFromCivil(t.year, static_cast<unsigned>(t.month), static_cast<unsigned>(t.day)) -
      kOleEpochUnixDays;
  std::int64_t ms =
      days * kMsPerDay + ((t.hour * 60LL + t.minute) * 60 + t.second) * 1000 + t.millisecond;
  return linearMsToOle(ms);
}

std::optional<CivilTime> civilFromOle(OleDate value) {
  auto linear = oleToLinearMs(value);
  if (!linear) return std::nullopt;
  std::int64_t ms = *linear;
  // This is the same floor split as in linearMsToOle, so rest stays between 0 and 86399999 and the
  // hour stays below 24; a fraction that rounds up to a whole day lands at 00:00 of the next day.
  std::int64_t days = ms >= 0 ? ms / kMsPerDay : -((-ms + kMsPerDay - 1) / kMsPerDay);
  std::int64_t rest = ms - days * kMsPerDay;
  CivilTime t;
  civilFromDays(days + kOleEpochUnixDays, t.year, t.month, t.day);
  if (t.year > 9999) return std::nullopt;  // the last millisecond rounded past the range
  t.hour = static_cast<int>(rest / 3'600'000);
  t.minute = static_cast<int>(rest / 60'000 % 60);
  t.second = static_cast<int>(rest / 1000 % 60);
  t.millisecond = static_cast<int>(rest % 1000);
  return t;
}

OleDate oleFromUnixMs(std::int64_t unixMs) {
  return linearMsToOle(unixMs - kOleEpochUnixDays * kMsPerDay);
}

std::optional<std::int64_t> unixMsFromOle(OleDate value) {
  auto linear = oleToLinearMs(value);
  if (!linear) return std::nullopt;
  // Shifting by 25569 days: the OLE value 25569.0 is linear 2209161600000 ms, which becomes Unix
  // 0.
  return *linear + kOleEpochUnixDays * kMsPerDay;
}

OleDate oleNowLocal() {
  using namespace std::chrono;
  auto now = system_clock::now();
  std::int64_t unixMs = duration_cast<milliseconds>(now.time_since_epoch()).count();
  std::time_t seconds = static_cast<std::time_t>(unixMs / 1000);
  std::tm local{};
  localtime_r(&seconds, &local);
  // Adding the zone offset turns the UTC instant into the local wall-clock reading, which is then
  // encoded as if it were UTC.
  return oleFromUnixMs(unixMs + static_cast<std::int64_t>(local.tm_gmtoff) * 1000);
}

}  // namespace base
