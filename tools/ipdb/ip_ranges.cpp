/*
 * Turns a range file into CIDR networks. parseRanges reads and checks each line, mergeRanges sorts
 * the ranges and resolves overlaps so that no address belongs to two ranges, and rangeToPrefixes
 * covers one range with aligned blocks. Addresses are plain 32-bit numbers throughout.
 */
#include "ip_ranges.h"

#include <algorithm>
#include <charconv>
#include <string_view>

namespace ipdb {
namespace {

// Parses into 64 bits first, so that a value past 32 bits is refused instead of wrapped. Trailing
// characters or an empty text also fail.
bool readNumber(std::string_view text, std::uint32_t& value) {
  std::uint64_t wide = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), wide);
  if (error != std::errc() || end != text.data() + text.size() || wide > 0xFFFFFFFFULL) return false;
  value = static_cast<std::uint32_t>(wide);
  return true;
}

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  // A trailing CR is stripped too, so lines that end in CRLF read the same as others.
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) {
    text.remove_suffix(1);
  }
  return text;
}

}  // namespace

RangeFile parseRanges(std::istream& in) {
  RangeFile file;
  std::string line;
  while (std::getline(in, line)) {
    const std::string_view text = trimmed(line);
    if (text.empty() || text.front() == '#') continue;
    const std::size_t comma1 = text.find(',');
    const std::size_t comma2 = comma1 == std::string_view::npos ? comma1 : text.find(',', comma1 + 1);
    if (comma2 == std::string_view::npos) {
      ++file.malformed;
      continue;
    }
    IpRange range;
    // Everything after the second comma is taken as the code, so a line with a fourth field gets a
    // code longer than two letters and counts as malformed.
    const std::string_view code = trimmed(text.substr(comma2 + 1));
    // Unknown-country lines are skipped before their numbers are checked, and they are not counted
    // as malformed.
    if (code == "??") continue;
    const bool letters = code.size() == 2 && std::all_of(code.begin(), code.end(), [](char c) {
                           return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
                         });
    if (!letters || !readNumber(trimmed(text.substr(0, comma1)), range.first) ||
        !readNumber(trimmed(text.substr(comma1 + 1, comma2 - comma1 - 1)), range.last) ||
        range.last < range.first) {
      ++file.malformed;
      continue;
    }
    for (const char c : code) {
      range.country.push_back(static_cast<char>(c >= 'a' ? c - 'a' + 'A' : c));
    }
    file.ranges.push_back(std::move(range));
  }
  return file;
}

std::vector<IpRange> mergeRanges(std::vector<IpRange> ranges) {
  std::sort(ranges.begin(), ranges.end(),
            [](const IpRange& a, const IpRange& b) { return a.first < b.first; });
  std::vector<IpRange> merged;
  for (IpRange& range : ranges) {
    if (!merged.empty()) {
      IpRange& previous = merged.back();
      // Overlaps of two countries keep the earlier range and cut the later one short, so
      // that no address ends up in two networks.
      if (range.first <= previous.last) {
        // A range that lies inside the previous one is dropped, whatever its country. Once the
        // previous range ends at 0xFFFFFFFF, every later range is inside it, so previous.last + 1
        // never wraps.
        if (range.last <= previous.last) continue;
        if (range.country != previous.country) {
          // For example, US 10–20 followed by CN 15–30 leaves CN as 21–30.
          range.first = previous.last + 1;
        } else {
          previous.last = range.last;
          continue;
        }
      }
      if (range.country == previous.country && previous.last + 1 == range.first) {
        previous.last = range.last;
        continue;
      }
    }
    merged.push_back(std::move(range));
  }
  return merged;
}

std::vector<std::pair<std::uint32_t, int>> rangeToPrefixes(std::uint32_t first, std::uint32_t last) {
  std::vector<std::pair<std::uint32_t, int>> prefixes;
  std::uint64_t start = first;
  const std::uint64_t end = static_cast<std::uint64_t>(last) + 1;
  while (start < end) {
    // The largest block aligned at `start` that does not run past the end.
    int hostBits = 0;
    // For 10..20 this gives 10/31, 12/30, 16/30 and 20/32: each block doubles only while start
    // stays aligned to it and the block ends by 21.
    while (hostBits < 32 && (start & ((1ULL << (hostBits + 1)) - 1)) == 0 &&
           start + (1ULL << (hostBits + 1)) <= end) {
      ++hostBits;
    }
    prefixes.emplace_back(static_cast<std::uint32_t>(start), 32 - hostBits);
    start += 1ULL << hostBits;
  }
  return prefixes;
}

}  // namespace ipdb
