/*
 * Tests turning the launcher's two hex-encrypted parameters into a login, and reading the shipped
 * login server address. Each table row is encrypted with the matching key and decoded back. The
 * expected user id and 32-character password digest are compared per row. Malformed hex must throw
 * base::DecodeError. The last test decrypts the LoginServer line of data/Config.ini with the login
 * server key.
 */
#include <gtest/gtest.h>

#include "base/hex.h"
#include "base/hex_cipher.h"
#include "base/ini_file.h"
#include "config/keys.h"
#include "session/hall/launcher_args.h"

namespace session {
namespace {

const config::Keys kKeys;

// Encrypts each plain value with its own key before decoding, so every test case can be written as
// plain text.
LauncherLogin decode(const std::string& id, const std::string& password) {
  return decodeLauncherArgs(base::encryptHexString(id, kKeys.launcherIdKey),
                            base::encryptHexString(password, kKeys.launcherPasswordKey),
                            kKeys.launcherIdKey, kKeys.launcherPasswordKey);
}

TEST(LauncherArgs, Table) {
  const std::string digest = "0123456789abcdef0123456789abcdef";
  struct Case {
    std::string id;
    std::int32_t userId;
    std::string password;
  };
  // " 42 " shows surrounding spaces are dropped. Ids of 0, a non-integer or a negative number all
  // give user 0, and that guest's password digest comes back empty.
  const Case cases[] = {{"10001", 10001, digest},
                        {" 42 ", 42, digest},
                        {"0", 0, ""},       // a guest's password is dropped
                        {"abc", 0, ""},     // no integer: a guest
                        {"-7", 0, ""}};
  for (const auto& c : cases) {
    const auto login = decode(c.id, digest);
    EXPECT_EQ(login.userId, c.userId) << c.id;
    EXPECT_EQ(login.passwordDigest, c.password) << c.id;
  }
  // Only the first 32 characters of the password parameter count.
  EXPECT_EQ(decode("5", digest + "tail").passwordDigest, digest);
}

TEST(LauncherArgs, BadParametersThrow) {
  // "zz" is not hex, so decoding throws before any key is used.
  EXPECT_THROW(decodeLauncherArgs("zz", "00", kKeys.launcherIdKey, kKeys.launcherPasswordKey),
               base::DecodeError);
  const std::string good = base::encryptHexString("1", kKeys.launcherIdKey);
  // Dropping the last two hex characters of a valid ciphertext is also rejected with DecodeError.
  EXPECT_THROW(decodeLauncherArgs(good, good.substr(0, good.size() - 2), kKeys.launcherIdKey,
                                  kKeys.launcherPasswordKey),
               base::DecodeError);
}

TEST(ShippedConfig, LoginServerIsLoopback) {
  base::IniFile ini(std::string(RC_SOURCE_DIR) + "/data/Config.ini");
  auto line = ini.value("LoginServer", "Server1");
  ASSERT_TRUE(line);
  EXPECT_EQ(base::decodedText(base::decryptHexString(*line, kKeys.loginServerKey)), "127.0.0.1");
}

}  // namespace
}  // namespace session
