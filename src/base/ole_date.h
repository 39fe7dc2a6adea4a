#pragma once
// Date-times of the records: an 8-byte double counting days since 30 December 1899, the
// fraction being the time of day. Before that day the whole part counts back while the
// fraction still counts forward (-1.25 is 29 December 1899, 06:00).

#include <cstdint>
#include <optional>

namespace base {

using OleDate = double;

struct CivilTime {
  int year = 1899;
  int month = 12;  // 1..12
  int day = 30;    // 1..31
  int hour = 0;
  int minute = 0;
  int second = 0;
  int millisecond = 0;
  bool operator==(const CivilTime&) const = default;
};

// The range the records can carry: 1 January 100 to 31 December 9999.
constexpr OleDate kOleDateMin = -657434.0;
constexpr OleDate kOleDateMax = 2958466.0;  // exclusive

// nullopt for an invalid calendar date or a time outside the range.
std::optional<OleDate> oleFromCivil(const CivilTime& t);
// nullopt for NaN, infinities and values outside the range: dates come from the wire.
std::optional<CivilTime> civilFromOle(OleDate value);

// Milliseconds since 1970-01-01 00:00 of the same wall-clock reading, and back.
OleDate oleFromUnixMs(std::int64_t unixMs);
std::optional<std::int64_t> unixMsFromOle(OleDate value);

// The local wall-clock time now, as the servers and records expect it.
OleDate oleNowLocal();

}  // namespace base
