#include "config/chat_cfg.h"

#include <arpa/inet.h>
#include <sys/stat.h>

#include "base/hex.h"
#include "base/hex_cipher.h"
#include "base/ini_file.h"
#include "base/scramble.h"
#include "config/keys_file.h"
#include "config_fixture.h"

namespace {

using config::ChatCfg;
using config_test::ProgramFolderTest;

std::uint32_t ip(const char* dotted) {
  in_addr a{};
  inet_pton(AF_INET, dotted, &a);
  return a.s_addr;
}

std::string loginServerLine(const std::string& key, const std::string& host) {
  return key + "=" + base::encryptHexString(host, config::Keys{}.loginServerKey) + "\r\n";
}

class ChatCfgTest : public ProgramFolderTest {
 protected:
  ChatCfg make() { return ChatCfg(appPath_, config::Keys{}, keyFolder_); }
};

TEST_F(ChatCfgTest, MissingFilesGiveTheDefaults) {
  ChatCfg cfg = make();
  cfg.loadProgramSettings();
  cfg.loadSavePwd();
  EXPECT_EQ(cfg.appPath, appPath_);
  EXPECT_EQ(cfg.siteName, "2012");
  EXPECT_EQ(cfg.loginServerCount(), 0u);
  EXPECT_EQ(cfg.clientId, 0);
  EXPECT_EQ(cfg.logoutAdv, "");
  EXPECT_EQ(cfg.ipDataFile, "");
  EXPECT_EQ(cfg.rechargeUrl, config::kDefaultRechargeUrl);
  EXPECT_EQ(cfg.forgotPassword, config::kDefaultForgotPasswordUrl);
  EXPECT_FALSE(cfg.savePwd);
  EXPECT_FALSE(cfg.altRoomLayout());
  EXPECT_EQ(cfg.shortGiftCount(), 1);
  EXPECT_TRUE(cfg.isRollPub());
  EXPECT_TRUE(cfg.isRollPri());
  EXPECT_FALSE(cfg.isFlash());
}

TEST_F(ChatCfgTest, ReadsEveryProgramWideKey) {
  writeFile("Config.ini",
            "[set]\r\nSiteName=欢乐大厅\r\n"
            "[ServerHall]\r\nrechargestr=http://pay/[UserID]/[RoomID]/[UserID]\r\n"
            "IP=QQWry.dat\r\nForgotPassword=http://pw\r\nLogoutAdv=http://adv\r\n"
            "[HallLoginSet]\r\nSavePwd=1\r\n");
  writeFile("site.ini", "[SET]\r\nClientID=77\r\n");
  ChatCfg cfg = make();
  cfg.loadProgramSettings();
  EXPECT_FALSE(cfg.savePwd);  // read only by loadSavePwd
  cfg.loadSavePwd();
  EXPECT_TRUE(cfg.savePwd);
  EXPECT_EQ(cfg.siteName, "欢乐大厅");
  EXPECT_EQ(cfg.ipDataFile, "QQWry.dat");
  EXPECT_EQ(cfg.forgotPassword, "http://pw");
  EXPECT_EQ(cfg.logoutAdv, "http://adv");
  EXPECT_EQ(cfg.clientId, 77);
  EXPECT_EQ(cfg.rechargePageUrl(10001, 2002), "http://pay/10001/2002/10001");
}

TEST_F(ChatCfgTest, LoginServersKeepOrderUnresolvedAndRepeatedLines) {
  writeFile("Config.ini", "[LoginServer]\r\n" + loginServerLine("S1", "127.0.0.1") +
                              loginServerLine("S2", "nonexistent.invalid") +
                              loginServerLine("S3", "localhost") +
                              loginServerLine("s1", "10.9.9.9"));
  ChatCfg cfg = make();
  cfg.loadProgramSettings();
  ASSERT_EQ(cfg.loginServerCount(), 4u);
  EXPECT_EQ(cfg.loginServers[0], ip("127.0.0.1"));
  EXPECT_EQ(cfg.loginServers[1], 0u);
  EXPECT_EQ(cfg.loginServers[2], ip("127.0.0.1"));
  // A repeated name takes the first line's value.
  EXPECT_EQ(cfg.loginServers[3], ip("127.0.0.1"));
  EXPECT_EQ(cfg.loginServerList[3].first, "s1");
  EXPECT_EQ(cfg.loginServerList[3].second, cfg.loginServerList[0].second);
}

TEST_F(ChatCfgTest, LoginServerKeyComesFromTheKeysSection) {
  writeFile("Config.ini", "[Keys]\r\nLoginServerKey=another key\r\n[LoginServer]\r\nA=" +
                              base::encryptHexString("127.0.0.2", "another key") + "\r\n");
  ChatCfg cfg(appPath_, config::loadKeys(appPath_), keyFolder_);
  cfg.loadProgramSettings();
  ASSERT_EQ(cfg.loginServerCount(), 1u);
  EXPECT_EQ(cfg.loginServers[0], ip("127.0.0.2"));
}

TEST_F(ChatCfgTest, UndecodableLoginServerEndsStartUpWithTheDecoderMessage) {
  struct Case {
    const char* value;
    const char* message;
  } cases[] = {
      {"0011", "Stream read error"},
      {"000000000000000000", "Invalid buffer size for decryption"},
  };
  for (const auto& c : cases) {
    writeFile("Config.ini", std::string("[LoginServer]\r\nA=") + c.value + "\r\n");
    ChatCfg cfg = make();
    try {
      cfg.loadProgramSettings();
      ADD_FAILURE() << c.value;
    } catch (const base::DecodeError& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
  }
  writeFile("Config.ini", "[LoginServer]\r\nA=not hex\r\n");
  EXPECT_THROW(make().loadProgramSettings(), base::DecodeError);
}

TEST_F(ChatCfgTest, StoreSavePwdChangesOnlyItsKey) {
  writeFile("Config.ini", "; 注释\r\n[SET]\r\nSiteName=站\r\n[HallLoginSet]\r\nSavePwd=0\r\n");
  ChatCfg cfg = make();
  cfg.storeSavePwd(true);
  EXPECT_EQ(readFile("Config.ini"),
            "; 注释\r\n[SET]\r\nSiteName=站\r\n[HallLoginSet]\r\nSavePwd=1\r\n");
  ChatCfg again = make();
  again.loadSavePwd();
  EXPECT_TRUE(again.savePwd);
}

TEST_F(ChatCfgTest, ProtectedPasswordRoundTripsAndIsNeverInClear) {
  ChatCfg cfg = make();
  cfg.storeUserPassword(10001, "secret密码");
  EXPECT_EQ(cfg.currentUserId, 10001);
  base::IniFile user(appPath_ + "10001/Config.ini");
  std::string stored = user.readString("Set", "UserPwd");
  EXPECT_TRUE(config::PasswordProtector::looksProtected(stored)) << stored;
  EXPECT_EQ(stored.find("secret"), std::string::npos);
  EXPECT_EQ(base::hexToBin(stored).find("secret"), std::string::npos);

  ChatCfg reader = make();
  reader.loadUserPassword(10001);
  EXPECT_EQ(reader.savedPassword, "secret密码");
  EXPECT_EQ(reader.currentUserId, 0);  // reading does not switch users

  // The key is private to the OS user.
  struct stat st {};
  ASSERT_EQ(::stat((keyFolder_ / "password.key").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(st.st_size, 32);
  ASSERT_EQ(::stat(keyFolder_.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST_F(ChatCfgTest, SamePasswordSealsDifferentlyEachTime) {
  ChatCfg cfg = make();
  cfg.storeUserPassword(1, "pw");
  std::string first = base::IniFile(appPath_ + "1/Config.ini").readString("Set", "UserPwd");
  cfg.storeUserPassword(1, "pw");
  std::string second = base::IniFile(appPath_ + "1/Config.ini").readString("Set", "UserPwd");
  EXPECT_NE(first, second);
  // Lengths do not tell short passwords apart.
  cfg.storeUserPassword(1, "a much longer password");
  EXPECT_EQ(base::IniFile(appPath_ + "1/Config.ini").readString("Set", "UserPwd").size(),
            first.size());
}

TEST_F(ChatCfgTest, AnotherAccountCannotRecoverThePassword) {
  make().storeUserPassword(10001, "secret");
  ChatCfg otherUser(appPath_, config::Keys{}, root_ / "other-user" / "roomclient");
  otherUser.loadUserPassword(10001);
  EXPECT_EQ(otherUser.savedPassword, "");
  EXPECT_FALSE(std::filesystem::exists(root_ / "other-user"));  // reading makes no key

  // A damaged value of our form opens for nobody.
  std::string stored = base::IniFile(appPath_ + "10001/Config.ini").readString("Set", "UserPwd");
  stored[30] = stored[30] == 'A' ? 'B' : 'A';
  writeFile("10001/Config.ini", "[Set]\r\nUserPwd=" + stored + "\r\n");
  ChatCfg same = make();
  same.loadUserPassword(10001);
  EXPECT_EQ(same.savedPassword, "");
}

TEST_F(ChatCfgTest, ScrambledPasswordsOfOlderFilesAreRead) {
  auto key = *base::parseScrambleKey(config::Keys{}.scrambleKeyHex);
  std::string hex = base::scrambleHex("pass123", key);
  std::string spaced;
  for (std::size_t i = 0; i < hex.size(); i += 2) spaced += hex.substr(i, 2) + " ";
  struct Case {
    std::string stored;
    std::string expect;
  } cases[] = {
      {hex, "pass123"},
      {spaced, "pass123"},
      {base::scrambleHex(base::utf8ToGbk("密码1"), key), "密码1"},
      {base::scrambleHex("  padded \x01", key), "padded"},
      {"", ""},
  };
  for (const auto& c : cases) {
    writeFile("42/Config.ini", "[Set]\r\nUserPwd=" + c.stored + "\r\n");
    ChatCfg cfg = make();
    cfg.loadUserPassword(42);
    EXPECT_EQ(cfg.savedPassword, c.expect) << c.stored;
  }
}

TEST_F(ChatCfgTest, ScrambleKeyComesFromTheKeys) {
  config::Keys keys;
  keys.scrambleKeyHex = "010203";
  writeFile(
      "7/Config.ini",
      "[Set]\r\nUserPwd=" + base::scrambleHex("abc", *base::parseScrambleKey("010203")) + "\r\n");
  ChatCfg cfg(appPath_, keys, keyFolder_);
  cfg.loadUserPassword(7);
  EXPECT_EQ(cfg.savedPassword, "abc");
}

TEST_F(ChatCfgTest, NoFolderNoPassword) {
  ChatCfg cfg = make();
  cfg.savedPassword = "stale";
  cfg.loadUserPassword(555);
  EXPECT_EQ(cfg.savedPassword, "");
  EXPECT_FALSE(exists("555"));
}

TEST_F(ChatCfgTest, EmptyPasswordIsStoredEmpty) {
  ChatCfg cfg = make();
  cfg.storeUserPassword(8, "");
  EXPECT_TRUE(exists("8/Config.ini"));
  EXPECT_EQ(base::IniFile(appPath_ + "8/Config.ini").value("Set", "UserPwd"), "");
  EXPECT_FALSE(std::filesystem::exists(keyFolder_ / "password.key"));
}

TEST_F(ChatCfgTest, GuestWritesNothing) {
  ChatCfg cfg = make();
  cfg.storeUserPassword(0, "whatever");
  cfg.setIsFlash(true);
  cfg.setShortGiftCount(9);
  cfg.loadUserSettings();
  EXPECT_TRUE(cfg.isFlash());  // the field still changes for this session
  EXPECT_EQ(cfg.shortGiftCount(), 9);
  EXPECT_TRUE(std::filesystem::is_empty(appPath_));
  EXPECT_FALSE(std::filesystem::exists(keyFolder_));
}

TEST_F(ChatCfgTest, UserSettingsAndTheAlternativeLayout) {
  writeFile("9/Config.ini",
            "[Set]\r\nRoomLayout=1\r\nShortGiftID=300\r\nShortGiftCount=99\r\nIsRollPub=0\r\n"
            "IsFlash=1\r\nIsMessageInto=junk\r\n");
  struct Case {
    std::uint8_t mode;
    bool alt;
  } cases[] = {{0, false}, {1, true}, {2, true}, {3, false}};
  for (const auto& c : cases) {
    ChatCfg cfg = make();
    cfg.layoutMode = c.mode;
    cfg.currentUserId = 9;
    cfg.loadUserSettings();
    EXPECT_EQ(cfg.altRoomLayout(), c.alt) << int(c.mode);
    EXPECT_EQ(cfg.shortGiftId(), 300);
    EXPECT_EQ(cfg.shortGiftCount(), 99);
    EXPECT_FALSE(cfg.isRollPub());
    EXPECT_TRUE(cfg.isRollPri());
    EXPECT_TRUE(cfg.isFlash());
    EXPECT_FALSE(cfg.isMessageInto());  // not a number: the current value stays
  }
  writeFile("9/Config.ini", "[Set]\r\nRoomLayout=0\r\n");
  ChatCfg cfg = make();
  cfg.layoutMode = 2;
  cfg.currentUserId = 9;
  cfg.loadUserSettings();
  EXPECT_FALSE(cfg.altRoomLayout());
  cfg.currentUserId = 10;  // no folder
  cfg.layoutMode = 1;
  cfg.loadUserSettings();
  EXPECT_FALSE(cfg.altRoomLayout());
}

TEST_F(ChatCfgTest, SettersWriteThroughOnlyWithAUserFolder) {
  ChatCfg cfg = make();
  cfg.currentUserId = 12;
  cfg.setIsMessageGive(true);
  EXPECT_FALSE(exists("12"));
  cfg.storeUserPassword(12, "pw");
  cfg.setIsMessageGive(true);
  cfg.setIsAudioGive(true);
  cfg.setIsMessageLaba(true);
  cfg.setIsMessageInto(true);
  cfg.setIsFlash(true);
  cfg.setIsRollPub(false);
  cfg.setIsRollPri(false);
  cfg.setShortGiftId(5);
  cfg.setShortGiftCount(66);
  base::IniFile user(appPath_ + "12/Config.ini");
  for (const char* key :
       {"IsMessageGive", "IsAudioGive", "IsMessageLaba", "IsMessageInto", "IsFlash"}) {
    EXPECT_EQ(user.readString("Set", key), "1") << key;
  }
  EXPECT_EQ(user.readString("Set", "IsRollPub"), "0");
  EXPECT_EQ(user.readString("Set", "IsRollPri"), "0");
  EXPECT_EQ(user.readInteger("Set", "ShortGiftID", 0), 5);
  EXPECT_EQ(user.readInteger("Set", "ShortGiftCount", 0), 66);
  ChatCfg reader = make();
  reader.loadUserPassword(12);
  EXPECT_EQ(reader.savedPassword, "pw");  // the other writes kept the password
}

TEST(PasswordProtector, KeyFolderFollowsXdgDataHome) {
  const char* oldHome = std::getenv("HOME");
  std::string savedHome = oldHome ? oldHome : "";
  setenv("XDG_DATA_HOME", "/tmp/xdg-test", 1);
  EXPECT_EQ(config::PasswordProtector::defaultKeyFolder(), "/tmp/xdg-test/roomclient");
  setenv("XDG_DATA_HOME", "relative/is/ignored", 1);
  setenv("HOME", "/home/someone", 1);
  EXPECT_EQ(config::PasswordProtector::defaultKeyFolder(), "/home/someone/.local/share/roomclient");
  unsetenv("XDG_DATA_HOME");
  EXPECT_EQ(config::PasswordProtector::defaultKeyFolder(), "/home/someone/.local/share/roomclient");
  if (oldHome) setenv("HOME", savedHome.c_str(), 1);
}

TEST(PasswordProtector, RecognisesOnlyItsOwnShape) {
  std::string sealed(2 * (12 + 64 + 16), 'A');
  EXPECT_TRUE(config::PasswordProtector::looksProtected(sealed));
  EXPECT_TRUE(config::PasswordProtector::looksProtected(std::string(2 * (12 + 128 + 16), 'f')));
  EXPECT_FALSE(config::PasswordProtector::looksProtected(sealed + "AA"));
  EXPECT_FALSE(
      config::PasswordProtector::looksProtected(std::string(64, 'A')));  // 32-byte scramble
  EXPECT_FALSE(config::PasswordProtector::looksProtected(std::string(128, 'A')));
  sealed[5] = ' ';
  EXPECT_FALSE(config::PasswordProtector::looksProtected(sealed));
}

}  // namespace
