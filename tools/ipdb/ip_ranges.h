#pragma once
// IPv4 address ranges with a country code, as the plain range files of Debian's tor-geoipdb
// hold them ("first,last,CC" with both ends as decimal numbers), and their cover by CIDR
// networks for a search tree.

#include <cstdint>
#include <istream>
#include <string>
#include <utility>
#include <vector>

namespace ipdb {

struct IpRange {
  std::uint32_t first = 0;
  std::uint32_t last = 0;
  std::string country;  // ISO 3166-1 alpha-2, upper case
};

struct RangeFile {
  std::vector<IpRange> ranges;
  std::size_t malformed = 0;  // lines that are neither comments nor ranges
};

// Comments ('#'), blank lines and ranges of unknown country ("??") are skipped; a line with a
// reversed range, a number beyond 32 bits or a code that is not two letters counts as
// malformed.
RangeFile parseRanges(std::istream& in);

// Sorted by first address, with touching or overlapping ranges of one country joined.
std::vector<IpRange> mergeRanges(std::vector<IpRange> ranges);

// The fewest CIDR networks (address, prefix length) that cover first..last exactly.
std::vector<std::pair<std::uint32_t, int>> rangeToPrefixes(std::uint32_t first, std::uint32_t last);

}  // namespace ipdb
