#include "session/users/ip_location.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "config/chat_cfg.h"
#include "mmdb_writer.h"  // tools/ipdb

namespace session {
namespace {

namespace fs = std::filesystem;
using ipdb::Map;
using ipdb::v4Network;

// Each test gets its own empty folder named by process id and test name, and TearDown removes it.
// This keeps test cases and parallel runs from sharing files.
class IpLocationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::path(::testing::TempDir()) /
            ("iploc-" + std::to_string(::getpid()) + "-" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root_);
    fs::create_directories(root_);
  }
  void TearDown() override { fs::remove_all(root_); }

  // Creates any subfolders the name needs, as with "app/Data/ip.mmdb", and returns the full path.
  fs::path write(const std::string& name, const ipdb::Bytes& bytes) {
    const fs::path path = root_ / name;
    fs::create_directories(path.parent_path());
    ipdb::writeFile(path, bytes);
    return path;
  }

  // A city record as the public city databases shape it.
  static Map city(const char* countryZh, const char* countryEn, const char* regionEn,
                  const char* cityEn) {
    // The zh-CN country name is added only when one is given, so a record without it checks the
    // fallback to English names.
    Map countryNames{{"en", countryEn}};
    if (countryZh != nullptr) countryNames.emplace_back("zh-CN", countryZh);
    return Map{{"city", Map{{"names", Map{{"en", cityEn}}}}},
               {"country", Map{{"iso_code", "XX"}, {"names", countryNames}}},
               {"subdivisions", ipdb::Array{Map{{"names", Map{{"en", regionEn}}}}}}};
  }

  fs::path root_;
};

TEST_F(IpLocationTest, LooksUpTextAndCityRecordsInBothTreeShapes) {
  // The same three networks are written in both tree shapes and the expected texts are the same,
  // so an IPv4 address must resolve alike in an IPv6-shaped tree.
  for (const int ipVersion : {4, 6}) {
    const fs::path file =
        write("ip" + std::to_string(ipVersion) + ".mmdb",
              ipdb::buildDatabase(
                  {v4Network({10, 1, 2, 0}, 24, "本地网络", ipVersion),
                   v4Network({203, 0, 113, 0}, 24, city("中国", "China", "Guangdong", "Shenzhen"),
                             ipVersion),
                   v4Network({198, 51, 100, 128}, 25,
                             city(nullptr, "Singapore", "Singapore", "Singapore"), ipVersion)},
                  ipVersion));
    const IpLocation location(file);
    ASSERT_TRUE(location.isOpen()) << ipVersion;
    struct Case {
      const char* address;
      const char* expected;
    };
    // The cases cover both ends of the /24, the next network up, the address just below the /25,
    // and input that is no IPv4 address. Every miss gives empty text.
    const Case cases[] = {
        {"10.1.2.3", "本地网络"},
        {"10.1.2.255", "本地网络"},
        {"10.1.3.1", ""},  // next network: not in the file
        // Chinese country name where the file has one, English names otherwise.
        {"203.0.113.77", "中国 Guangdong Shenzhen"},
        // A city state names the same place once.
        {"198.51.100.200", "Singapore"},
        {"198.51.100.127", ""},  // just below the /25
        {"8.8.8.8", ""},
        {"not an address", ""},
        {"", ""},
        {"300.1.1.1", ""},
    };
    for (const auto& c : cases) {
      EXPECT_EQ(location.getIPLocation(c.address), c.expected) << ipVersion << " " << c.address;
    }
  }
}

TEST_F(IpLocationTest, MissingOrBrokenFilesGiveEmptyLocations) {
  const ipdb::Bytes good =
      ipdb::buildDatabase({v4Network({10, 0, 0, 0}, 8, "内网", 4)}, 4);
  // A valid file is shown to work first, so that the failures below come only from the broken
  // paths.
  ASSERT_EQ(IpLocation(write("good.mmdb", good)).getIPLocation("10.9.9.9"), "内网");

  // The first 40 bytes of a valid file, and 4096 bytes of one repeated value: neither holds a
  // usable database.
  ipdb::Bytes noMetadata(good.begin(), good.begin() + 40);
  ipdb::Bytes garbage(4096, 0x5a);
  const fs::path cases[] = {
      fs::path(),                      // setting left empty
      root_ / "absent.mmdb",           // no such file
      root_,                           // a folder
      write("empty.mmdb", {}),         // empty file
      write("cut.mmdb", noMetadata),   // cut before its metadata
      write("garbage.mmdb", garbage),  // not a database at all
  };
  // Every bad path must leave isOpen false and make lookups return empty text rather than fail.
  for (const auto& path : cases) {
    const IpLocation location(path);
    EXPECT_FALSE(location.isOpen()) << path;
    EXPECT_EQ(location.getIPLocation("10.9.9.9"), "") << path;
  }
}

// An empty setting gives an empty path, a relative one is joined to the program folder with
// backslashes taken as separators, and an absolute one is kept. Both sides are lexically
// normalised before comparing.
TEST_F(IpLocationTest, SettingNamesAFileBelowTheProgramFolder) {
  struct Case {
    const char* appPath;
    const char* setting;
    const char* expected;
  };
  const Case cases[] = {
      {"/opt/rc/", "", ""},
      {"/opt/rc/", "ip.mmdb", "/opt/rc/ip.mmdb"},
      {"/opt/rc/", "Data\\ip.mmdb", "/opt/rc/Data/ip.mmdb"},
      {"/opt/rc/", "/usr/share/ip.mmdb", "/usr/share/ip.mmdb"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ipDataFilePath(c.appPath, c.setting).lexically_normal(),
              fs::path(c.expected).lexically_normal())
        << c.setting;
  }
}

// The setting sits under [ServerHall] as IP, with CRLF line ends and a backslash. The lookup only
// succeeds if ChatCfg's appPath and ipDataFile together lead to the file written below app.
TEST_F(IpLocationTest, ConfigIniNamesTheDataFile) {
  const std::string app = (root_ / "app").string() + "/";
  write("app/Data/ip.mmdb",
        ipdb::buildDatabase({v4Network({192, 0, 2, 0}, 24, "测试网段", 4)}, 4));
  std::ofstream(app + "Config.ini") << "[ServerHall]\r\nIP=Data\\ip.mmdb\r\n";
  config::ChatCfg cfg(app, {}, root_ / "keys");
  cfg.loadProgramSettings();
  const IpLocation location(ipDataFilePath(cfg.appPath, cfg.ipDataFile));
  EXPECT_EQ(location.getIPLocation("192.0.2.9"), "测试网段");
}

}  // namespace
}  // namespace session
