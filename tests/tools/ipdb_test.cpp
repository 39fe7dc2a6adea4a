/*
 * Tests the building blocks of the IP-database tool: parsing range lines, merging ranges, covering
 * a range with CIDR prefixes, reading the ISO country JSON, and reading gettext catalogues. The
 * MakeIpdb fixture then runs the built tool in a temporary directory and reads its output through
 * session::IpLocation. moFile() builds catalogue bytes by hand, so the parser and the tool are fed
 * known layouts in both byte orders.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "country_names.h"
#include "ip_ranges.h"
#include "session/users/ip_location.h"

namespace ipdb {
namespace {

namespace fs = std::filesystem;

// Packs four octets with the first one most significant. For example, ip(1, 0, 0, 0) = 16777216,
// the first address of the sample ranges.
std::uint32_t ip(int a, int b, int c, int d) {
  return static_cast<std::uint32_t>(a) << 24 | static_cast<std::uint32_t>(b) << 16 |
         static_cast<std::uint32_t>(c) << 8 | static_cast<std::uint32_t>(d);
}

TEST(IpRanges, ParsesRangeLinesAndCountsWhatItCannotRead) {
  std::istringstream in(
      "# comment\n"
      "\n"
      "16777216,16777471,AU\r\n"
      " 16777472 , 16778239 , cn \n"
      "15726992,15726999,??\n"
      "5,4,US\n"              // reversed
      "1,4294967296,US\n"     // beyond 32 bits
      "1,2,USA\n"             // not a two-letter code
      "1,2\n"                 // too few fields
      "x,2,US\n");            // not a number
  const RangeFile file = parseRanges(in);
  ASSERT_EQ(file.ranges.size(), 2u);
  EXPECT_EQ(file.ranges[0].first, 16777216u);
  EXPECT_EQ(file.ranges[0].last, 16777471u);
  EXPECT_EQ(file.ranges[0].country, "AU");
  EXPECT_EQ(file.ranges[1].country, "CN");
  EXPECT_EQ(file.malformed, 5u);
}

TEST(IpRanges, MergesTouchingRangesOfOneCountryAndNeverOverlaps) {
  const std::vector<IpRange> merged = mergeRanges({{ip(10, 0, 2, 0), ip(10, 0, 2, 255), "CN"},
                                                   {ip(10, 0, 0, 0), ip(10, 0, 1, 255), "CN"},
                                                   {ip(10, 0, 3, 0), ip(10, 0, 3, 255), "JP"},
                                                   {ip(10, 0, 3, 128), ip(10, 0, 4, 9), "KR"},
                                                   {ip(10, 0, 4, 0), ip(10, 0, 4, 5), "KR"}});
  ASSERT_EQ(merged.size(), 3u);
  EXPECT_EQ(merged[0].first, ip(10, 0, 0, 0));
  EXPECT_EQ(merged[0].last, ip(10, 0, 2, 255));
  EXPECT_EQ(merged[1].country, "JP");
  EXPECT_EQ(merged[2].country, "KR");
  EXPECT_EQ(merged[2].first, ip(10, 0, 4, 0));  // cut where Japan ends
  EXPECT_EQ(merged[2].last, ip(10, 0, 4, 9));
}

TEST(IpRanges, CoversARangeWithTheFewestNetworks) {
  struct Case {
    std::uint32_t first, last;
    std::vector<std::pair<std::uint32_t, int>> expected;
  };
  const Case cases[] = {
      {ip(1, 0, 0, 0), ip(1, 0, 0, 255), {{ip(1, 0, 0, 0), 24}}},
      {ip(1, 0, 0, 7), ip(1, 0, 0, 7), {{ip(1, 0, 0, 7), 32}}},
      {ip(1, 0, 0, 1), ip(1, 0, 0, 6), {{ip(1, 0, 0, 1), 32}, {ip(1, 0, 0, 2), 31}, {ip(1, 0, 0, 4), 31}, {ip(1, 0, 0, 6), 32}}},
      {ip(255, 255, 255, 0), ip(255, 255, 255, 255), {{ip(255, 255, 255, 0), 24}}},
      {ip(0, 0, 0, 0), ip(127, 255, 255, 255), {{0, 1}}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(rangeToPrefixes(c.first, c.last), c.expected) << c.first << "-" << c.last;
  }
}

TEST(CountryNames, ReadsTheIsoListWithItsEscapes) {
  const auto countries = parseIsoCountries(R"({
    "3166-1": [
      {"alpha_2": "CN", "alpha_3": "CHN", "name": "China", "numeric": "156"},
      {"alpha_2": "CI", "name": "C\u00f4te d'Ivoire", "official_name": "Republic of C\u00f4te d'Ivoire"},
      {"alpha_2": "XQ", "name": "Quote \" and \\ and \ud83c\udde8"},
      {"alpha_3": "ZZZ", "name": "No alpha-2"}
    ]})");
  ASSERT_EQ(countries.size(), 3u);
  EXPECT_EQ(countries[0], (std::pair<std::string, std::string>{"CN", "China"}));
  EXPECT_EQ(countries[1].second, "C\xC3\xB4te d'Ivoire");
  EXPECT_EQ(countries[2].second, "Quote \" and \\ and \xF0\x9F\x87\xA8");
}

// A gettext catalogue laid out by hand: header, two tables of (length, offset), strings.
std::string moFile(const std::vector<std::pair<std::string, std::string>>& entries, bool bigEndian) {
  std::string out;
  const auto put = [&](std::uint32_t v) {
    for (int i = 0; i < 4; ++i) {
      // Writes each word's bytes most significant first for big-endian and least significant first
      // otherwise. The magic number therefore shows which byte order the reader must use.
      const int shift = bigEndian ? 24 - 8 * i : 8 * i;
      out.push_back(static_cast<char>((v >> shift) & 0xFF));
    }
  };
  const auto n = static_cast<std::uint32_t>(entries.size());
  const std::uint32_t originals = 28;
  const std::uint32_t translations = originals + 8 * n;
  std::uint32_t offset = translations + 8 * n;
  put(0x950412DE);
  put(0);
  put(n);
  put(originals);
  put(translations);
  put(0);
  put(0);
  std::string strings;
  // The originals table is written before the translations table. Each offset is taken just before
  // its string is appended, so offsets match the byte layout. Lengths exclude the terminating NUL,
  // and the offset advances by size + 1.
  for (int table = 0; table < 2; ++table) {
    for (const auto& [id, text] : entries) {
      const std::string& s = table == 0 ? id : text;
      put(static_cast<std::uint32_t>(s.size()));
      put(offset);
      offset += static_cast<std::uint32_t>(s.size() + 1);
      strings += s;
      strings.push_back('\0');
    }
  }
  return out + strings;
}

TEST(CountryNames, ReadsGettextCataloguesInBothByteOrders) {
  // The empty-id header entry is not kept. A context prefix ending in \x04 is stripped from the
  // key, and a plural entry is keyed by its singular with its first translation.
  const std::vector<std::pair<std::string, std::string>> entries = {
      {"", "Content-Type: text/plain; charset=UTF-8\n"},
      {"China", "中国"},
      {"ctx\x04Japan", "日本"},
      {std::string("Korea\0Koreas", 12), std::string("韩国\0韩国们", 16)},
  };
  for (const bool bigEndian : {false, true}) {
    const auto catalogue = parseMoCatalogue(moFile(entries, bigEndian));
    EXPECT_EQ(catalogue.at("China"), "中国") << bigEndian;
    EXPECT_EQ(catalogue.at("Japan"), "日本") << bigEndian;
    EXPECT_EQ(catalogue.at("Korea"), "韩国") << bigEndian;
    EXPECT_FALSE(catalogue.contains("")) << bigEndian;
  }
  const std::string whole = moFile(entries, false);
  // Cutting the last 20 bytes still leaves "China" readable, while text without the magic or only
  // the first 12 header bytes yields an empty catalogue.
  EXPECT_TRUE(parseMoCatalogue(whole.substr(0, whole.size() - 20)).contains("China"));
  EXPECT_TRUE(parseMoCatalogue("not a catalogue at all").empty());
  EXPECT_TRUE(parseMoCatalogue(whole.substr(0, 12)).empty());
}

class MakeIpdb : public ::testing::Test {
 protected:
  void SetUp() override {
    // Names the directory after the process id and clears it first, so leftovers from an earlier
    // run cannot affect the test.
    dir_ = fs::path(::testing::TempDir()) / ("make-ipdb-" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path write(const std::string& name, const std::string& bytes) {
    std::ofstream(dir_ / name, std::ios::binary) << bytes;
    return dir_ / name;
  }
  // Runs the tool at the RC_MAKE_IPDB path through the shell with its output discarded, and
  // returns std::system's status, which is 0 on success.
  int run(const std::string& args) {
    return std::system((std::string(RC_MAKE_IPDB) + " " + args + " >/dev/null 2>&1").c_str());
  }
  fs::path dir_;
};

TEST_F(MakeIpdb, BuildsADatabaseTheRoomReadsInChinese) {
  const fs::path ranges = write("geoip",
                                "# ranges\n"
                                "16777472,16778239,CN\n"  // 1.0.1.0 - 1.0.3.255
                                "16778240,16779263,AU\n"  // 1.0.4.0 - 1.0.7.255
                                "16779264,16779264,ZZ\n"  // a code without a name
                                "oops\n");
  const fs::path json = write("iso.json",
                              R"({"3166-1": [{"alpha_2": "CN", "name": "China"},)"
                              R"({"alpha_2": "AU", "name": "Australia"}]})");
  const fs::path mo = write("zh.mo", moFile({{"China", "中国"}}, false));
  const fs::path out = dir_ / "ip.mmdb";
  ASSERT_EQ(run("--ranges " + ranges.string() + " --iso-codes " + json.string() +
                " --translations " + mo.string() + " --output " + out.string()),
            0);

  // CN has a translation and reads as "中国". AU has none and falls back to the ISO name. ZZ has no
  // ISO name and shows the code itself. Addresses outside every range give an empty string.
  const session::IpLocation location(out);
  ASSERT_TRUE(location.isOpen());
  EXPECT_EQ(location.getIPLocation("1.0.1.0"), "中国");
  EXPECT_EQ(location.getIPLocation("1.0.3.255"), "中国");
  EXPECT_EQ(location.getIPLocation("1.0.5.9"), "Australia");  // no translation: English
  EXPECT_EQ(location.getIPLocation("1.0.8.0"), "ZZ");         // no name at all: the code
  EXPECT_EQ(location.getIPLocation("1.0.8.1"), "");
  EXPECT_EQ(location.getIPLocation("1.0.0.255"), "");
}

// Each run is refused with a non-zero status: missing ranges file, a file with no ranges, no
// --ranges option, and --ranges with no value. None of them touches the existing output file.
TEST_F(MakeIpdb, RefusesMissingInputAndKeepsTheOldDatabase) {
  const fs::path out = write("ip.mmdb", "previous");
  EXPECT_NE(run("--ranges " + (dir_ / "absent").string() + " --output " + out.string()), 0);
  EXPECT_NE(run("--ranges " + write("empty", "# nothing\n").string() + " --output " + out.string()), 0);
  EXPECT_NE(run("--output " + out.string()), 0);
  EXPECT_NE(run("--ranges"), 0);
  std::ifstream in(out);
  std::string kept;
  std::getline(in, kept);
  EXPECT_EQ(kept, "previous");
}

}  // namespace
}  // namespace ipdb
