// make-ipdb: builds the IP-location file the room reads (an MMDB country database with
// Chinese and English names) from a plain range file and the iso-codes country names.
#include <cstdio>
#include <ctime>
#include <fstream>
#include <iostream>
#include <set>
#include <string>
#include <string_view>

#include "country_names.h"
#include "ip_ranges.h"
#include "mmdb_writer.h"

namespace {

constexpr const char* kUsage =
    "Usage: make-ipdb --ranges FILE --output FILE [--iso-codes JSON] [--translations MO]\n"
    "Builds an MMDB country database for RoomClient's IP locations.\n"
    "  --ranges FILE        address ranges, one \"first,last,CC\" a line with both ends as\n"
    "                       decimal numbers (Debian's tor-geoipdb: /usr/share/tor/geoip)\n"
    "  --output FILE        the database to write (replaced only when complete)\n"
    "  --iso-codes JSON     English country names (default\n"
    "                       /usr/share/iso-codes/json/iso_3166-1.json)\n"
    "  --translations MO    their Chinese names (default\n"
    "                       /usr/share/locale/zh_CN/LC_MESSAGES/iso_3166-1.mo)\n"
    "A country without a Chinese name shows its English name; one without either its code.\n";

}  // namespace

// Every option takes the next argument as its value, and a repeated option overrides the earlier
// one. Exit codes are 0 for a written database or help, 1 for unreadable input, no ranges or a
// build failure, and 2 for bad arguments.
int main(int argc, char** argv) {
  std::string rangesPath;
  std::string outputPath;
  std::string isoPath = "/usr/share/iso-codes/json/iso_3166-1.json";
  std::string moPath = "/usr/share/locale/zh_CN/LC_MESSAGES/iso_3166-1.mo";
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      std::cout << kUsage;
      return 0;
    }
    if (i + 1 >= argc) {
      std::cerr << "make-ipdb: " << arg << " needs a value\n" << kUsage;
      return 2;
    }
    const std::string value = argv[++i];
    if (arg == "--ranges") rangesPath = value;
    else if (arg == "--output") outputPath = value;
    else if (arg == "--iso-codes") isoPath = value;
    else if (arg == "--translations") moPath = value;
    else {
      std::cerr << "make-ipdb: unknown option " << arg << "\n" << kUsage;
      return 2;
    }
  }
  if (rangesPath.empty() || outputPath.empty()) {
    std::cerr << "make-ipdb: --ranges and --output are needed\n" << kUsage;
    return 2;
  }

  std::ifstream rangesFile(rangesPath);
  if (!rangesFile) {
    std::cerr << "make-ipdb: cannot read " << rangesPath << "\n";
    return 1;
  }
  ipdb::RangeFile parsed = ipdb::parseRanges(rangesFile);
  // The count is taken before merging, so the summary reports the ranges read rather than those
  // left after joining.
  const std::size_t read = parsed.ranges.size();
  const std::vector<ipdb::IpRange> ranges = ipdb::mergeRanges(std::move(parsed.ranges));
  if (ranges.empty()) {
    std::cerr << "make-ipdb: " << rangesPath << " holds no address range\n";
    return 1;
  }
  // Missing name files do not stop the build.
  const auto names = ipdb::readCountryNames(isoPath, moPath);
  if (names.empty()) {
    std::cerr << "make-ipdb: no country names in " << isoPath << "; locations show codes\n";
  }

  std::vector<ipdb::Network> networks;
  std::set<std::string> countries;
  std::size_t unnamed = 0;
  for (const ipdb::IpRange& range : ranges) {
    const auto name = names.find(range.country);
    // Without an entry, the code stands in for both names. An entry without a Chinese translation
    // repeats the English name under zh-CN.
    const std::string english = name == names.end() ? range.country : name->second.english;
    const std::string chinese = name == names.end() || name->second.chinese.empty()
                                    ? english
                                    : name->second.chinese;
    // insert(...).second is true only the first time a code is seen, so each unnamed country is
    // counted once, however many ranges it has.
    if (countries.insert(range.country).second && name == names.end()) ++unnamed;
    // Every range of one country builds an identical value, and buildDatabase stores identical
    // encodings only once.
    const ipdb::Value data = ipdb::Map{
        {"country", ipdb::Map{{"iso_code", range.country},
                              {"names", ipdb::Map{{"en", english}, {"zh-CN", chinese}}}}}};
    // The address is split into four bytes, most significant first; ipVersion 4 keeps each network
    // as IPv4 in the tree.
    for (const auto& [address, prefix] : ipdb::rangeToPrefixes(range.first, range.last)) {
      networks.push_back(ipdb::v4Network({static_cast<std::uint8_t>(address >> 24),
                                          static_cast<std::uint8_t>(address >> 16),
                                          static_cast<std::uint8_t>(address >> 8),
                                          static_cast<std::uint8_t>(address)},
                                         prefix, data, 4));
    }
  }
  try {
    ipdb::Metadata meta;
    meta.databaseType = "RoomClient-Country";
    meta.description = "IP ranges by country from " + rangesPath;
    meta.buildEpoch = static_cast<std::uint64_t>(std::time(nullptr));
    // buildDatabase throws on a prefix that does not fit its address or on a tree too large for
    // 32-bit records; writeFile throws on a failed write or rename. Either case exits with code 1
    // without replacing an existing output.
    const ipdb::Bytes bytes = ipdb::buildDatabase(networks, 4, meta);
    ipdb::writeFile(outputPath, bytes);
    std::printf("make-ipdb: %zu ranges (%zu malformed lines skipped), %zu networks, %zu countries"
                " (%zu without names) -> %s, %zu bytes\n",
                read, parsed.malformed, networks.size(), countries.size(), unnamed,
                outputPath.c_str(), bytes.size());
  } catch (const std::exception& error) {
    std::cerr << "make-ipdb: " << error.what() << "\n";
    return 1;
  }
  return 0;
}
