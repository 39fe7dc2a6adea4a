// The server's rate limits: a table of buckets that stays within its cap, addresses charged
// before user ids, and the limits read from the settings.

#include "server/keyed_buckets.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "server/rate_limits.h"

namespace server {
namespace {

TEST(KeyedBuckets, KeysAreChargedApartAndTheTableStaysWithinItsCap) {
  KeyedBuckets buckets(base::BucketRule{2, 1000}, 3);
  base::TickMs now = 5000;
  for (std::uint64_t key : {1, 2, 3}) {
    EXPECT_TRUE(buckets.take(key, now));
    EXPECT_TRUE(buckets.take(key, now));
    EXPECT_FALSE(buckets.take(key, now)) << key;
  }
  // Full of live buckets: a new key waits like the others.
  EXPECT_FALSE(buckets.take(4, now));
  EXPECT_EQ(buckets.size(), 3u);
  // Once the others have refilled they carry nothing and make room.
  now += 2000;
  EXPECT_TRUE(buckets.take(4, now));
  EXPECT_LE(buckets.size(), 3u);
  buckets.prune(now + 2000);
  EXPECT_EQ(buckets.size(), 0u);
}

TEST(RateLimits, AnAddressRefusedCostsTheUserIdNothing) {
  ServerLimits limits;
  limits.loginPerAddress = {2, 60000};
  limits.loginPerUser = {3, 60000};
  RateLimits rates(limits);
  const base::TickMs now = 1000;
  EXPECT_TRUE(rates.login(0x0200007f, 10002, now));
  EXPECT_TRUE(rates.login(0x0200007f, 10002, now));
  for (int i = 0; i < 10; ++i) EXPECT_FALSE(rates.login(0x0200007f, 10002, now));
  // The user id was charged twice, not twelve times: one try left from elsewhere.
  EXPECT_TRUE(rates.login(0x0300007f, 10002, now));
  EXPECT_FALSE(rates.login(0x0400007f, 10002, now));
  EXPECT_TRUE(rates.login(0x0400007f, 10003, now));
}

TEST(ServerLimits, ReadFromTheLimitsSection) {
  auto dir = std::filesystem::temp_directory_path() / ("rc_limits_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  auto write = [&](const std::string& text) {
    std::ofstream(dir / "server.ini") << "[Limits]\n" << text;
    return dir / "server.ini";
  };
  ServerConfig c = loadServerConfig(write("LoginPerAddress=100/500\nWebGamePerUser=0\nGuestsPerAddress=3\n"));
  EXPECT_EQ(c.limits.loginPerAddress.burst, 100u);
  EXPECT_EQ(c.limits.loginPerAddress.refillMs, 500u);
  EXPECT_EQ(c.limits.webGamePerUser.burst, 0u);
  EXPECT_EQ(c.limits.guestsPerAddress, 3u);
  EXPECT_EQ(c.limits.loginPerUser.burst, ServerLimits{}.loginPerUser.burst);  // untouched default
  for (const char* bad : {"LoginPerUser=fast\n", "LoginPerUser=5\n", "GuestsTotal=0\n"}) {
    EXPECT_THROW(loadServerConfig(write(bad)), std::runtime_error) << bad;
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace server
