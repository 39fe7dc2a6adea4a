/*
 * Tests turning IPv4 addresses into text, resolving host names, and picking a hardware address
 * from a folder laid out as one subfolder per interface, each holding an address file and a type
 * file. Addresses are compared in the network byte order that inet_pton fills in. Each adapter
 * test builds its own temporary folder in SetUp and removes it in TearDown.
 */
#include "base/net_address.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <fstream>

namespace {

// Parses dotted text with inet_pton and fails the current test if the text is not a valid IPv4
// address. s_addr stays in network byte order, which is the form the functions under test take and
// return.
std::uint32_t ip(const char* dotted) {
  in_addr a{};
  EXPECT_EQ(inet_pton(AF_INET, dotted, &a), 1);
  return a.s_addr;
}

TEST(IpText, DottedAndMasked) {
  EXPECT_EQ(base::ipToText(ip("192.168.1.20")), "192.168.1.20");
  // The masked form keeps the first three parts and shows a star for the last.
  EXPECT_EQ(base::maskedIpText(ip("192.168.1.20")), "192.168.1.*");
  EXPECT_EQ(base::ipToText(0), "0.0.0.0");
  EXPECT_EQ(base::ipToText(ip("255.255.255.255")), "255.255.255.255");
}

TEST(ResolveHost, Table) {
  struct Case {
    std::string host;
    std::uint32_t expect;
  } cases[] = {
      {"127.0.0.1", ip("127.0.0.1")},
      {"localhost", ip("127.0.0.1")},
      {"10.1.2.3", ip("10.1.2.3")},
      {"nonexistent.invalid", 0},
      {"", 0},
      {std::string("127.0.0.1\0evil", 14), 0},
      {"bad host name!", 0},
  };
  // Each host must give its address, or 0 when it cannot be resolved. The 14-byte case starts with
  // a valid address but carries a NUL and more bytes, and it must still give 0, so the whole
  // string is checked and not just the part before the NUL.
  for (const auto& c : cases) EXPECT_EQ(base::resolveHost(c.host), c.expect) << c.host;
}

class AdapterAddressTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The folder name joins the process id and the test name, so concurrent runs and separate
    // tests never share a folder. It is removed first in case an earlier run left it behind.
    root_ = std::filesystem::path(::testing::TempDir()) /
            ("net-" + std::to_string(::getpid()) + "-" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(root_);
    std::filesystem::create_directories(root_);
  }
  void TearDown() override { std::filesystem::remove_all(root_); }
  // The type defaults to 1; the tests pass 772 for loopback interfaces. Calling this again with
  // the same name overwrites both files.
  void addInterface(const std::string& name, const std::string& address, int type = 1) {
    auto dir = root_ / name;
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "address") << address << "\n";
    std::ofstream(dir / "type") << type << "\n";
  }
  std::filesystem::path root_;
};

// Interfaces are taken in name order, not creation order, so eth0 wins over eth1 and wlan0. The
// result is upper-case hex with the colons removed.
TEST_F(AdapterAddressTest, FirstNonLoopbackByName) {
  addInterface("lo", "00:00:00:00:00:00", 772);
  addInterface("wlan0", "11:22:33:44:55:66");
  addInterface("eth1", "02:fc:00:00:00:0a");
  addInterface("eth0", "02:fc:00:00:00:01");
  EXPECT_EQ(base::adapterAddress(root_), "02FC00000001");
}

// "a_loop" sorts first and is not named lo, so it can only be skipped because of its type, 772.
TEST_F(AdapterAddressTest, LoopbackByTypeIsSkippedToo) {
  addInterface("a_loop", "00:00:00:00:00:00", 772);
  addInterface("b0", "aa:bb:cc:dd:ee:ff");
  EXPECT_EQ(base::adapterAddress(root_), "AABBCCDDEEFF");
}

// The result is empty for no interfaces, a folder that does not exist, loopback only, an all-zero
// address, and an address with a non-hex digit.
TEST_F(AdapterAddressTest, EmptyWhenNoneZeroOrMalformed) {
  EXPECT_EQ(base::adapterAddress(root_), "");
  EXPECT_EQ(base::adapterAddress(root_ / "missing"), "");
  addInterface("lo", "00:00:00:00:00:00", 772);
  EXPECT_EQ(base::adapterAddress(root_), "");
  addInterface("eth0", "00:00:00:00:00:00");
  EXPECT_EQ(base::adapterAddress(root_), "");
  addInterface("eth0", "zz:00:00:00:00:01");
  EXPECT_EQ(base::adapterAddress(root_), "");
}

// Empty, all-zero and five-byte addresses are passed over, and the first usable one by name wins
// over a later one.
TEST_F(AdapterAddressTest, AnInterfaceWithoutAUsableAddressIsPassedOver) {
  addInterface("lo", "00:00:00:00:00:00", 772);
  addInterface("a_tun0", "");
  addInterface("b_zero", "00:00:00:00:00:00");
  addInterface("c_bad", "02:fc:00:00:00");
  addInterface("d_eth", "02:fc:00:00:00:2a");
  addInterface("e_eth", "02:fc:00:00:00:2b");
  EXPECT_EQ(base::adapterAddress(root_), "02FC0000002A");
}

// This reads the real machine's interfaces, so only the shape is checked: nothing at all, or
// twelve upper-case hex digits.
TEST(AdapterAddress, ThisMachineGivesTwelveDigitsOrNothing) {
  std::string address = base::adapterAddress();
  EXPECT_TRUE(address.empty() || address.size() == 12) << address;
  EXPECT_EQ(address.find_first_not_of("0123456789ABCDEF"), std::string::npos) << address;
}

}  // namespace
