/*
 * Tests the text the user panels show: IP-query chat lines by result code, the user hover tip and
 * its screen position, the two profile pages built from a profile record, sexText(), and
 * OpenProfiles, which keeps one profile dialog per user.
 */
#include "session/users/user_texts.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>

#include "proto/records.h"
#include "user_fixtures.h"

namespace session {
namespace {

using session_test::U;

TEST(IpQueryLine, EveryResult) {
  // inet_addr returns the address in network byte order, which is the form ipQueryLine() is given
  // here.
  const std::uint32_t address = inet_addr("192.168.1.20");
  struct Case {
    std::int32_t result;
    const char* location;
    const char* text;  // nullptr: nothing shown
  };
  // Result -1 means the user is gone; 0 shows the address with its last octet masked plus the
  // location, or a failure text when the location is empty; 1 reports missing rights. Any other
  // code yields no line.
  const Case cases[] = {
      {-1, "", "用户42已退出房间或不存在!"},
      {0, "中国 广东", "小明(42)的IP是：[192.168.1.*] 来自：中国 广东"},
      {0, "", "小明(42)的IP是：[192.168.1.*] 来自：获取失败"},
      {1, "", "权限不够，小明(42)IP地址查询失败。"},
      {2, "", nullptr},
      {-2, "", nullptr},
  };
  for (const auto& c : cases) {
    const auto line = ipQueryLine(c.result, 42, "小明", address, c.location);
    if (c.text == nullptr) {
      EXPECT_FALSE(line) << c.result;
      continue;
    }
    ASSERT_TRUE(line) << c.result;
    // Every line shown goes to the private screen, with 4 as its first field.
    EXPECT_EQ(*line, (SystemLine{4, ChatScreen::Private, c.text})) << c.result;
  }
}

// With castle ids 10 (king) and 20 (queen), those two users get the H_King and H_Queen pictures,
// and everyone else gets Level<n>.gif. The role line shows the role name, or "注册用户" when the name
// is empty.
TEST(UserTip, ContentByCastleAndRole) {
  struct Case {
    proto::RoomUser user;
    const char* roleLine;
    const char* picture;
  };
  const Case cases[] = {
      {U(10).nick("国王").roleBlock(6, 1, "房主"), "房间等级：房主", "Picture/User/H_King.gif"},
      {U(20).nick("王后"), "房间等级：注册用户", "Picture/User/H_Queen.gif"},
      {U(30).nick("路人").level(3), "房间等级：注册用户", "Picture/User/Level3.gif"},
  };
  for (const auto& c : cases) {
    const UserTip tip = userTip(c.user, 10, 20);
    EXPECT_EQ(tip.title, c.user.nick + "(" + std::to_string(c.user.userId) + ")");
    EXPECT_EQ(tip.levelLine, "用户等级：" + c.user.levelName);
    EXPECT_EQ(tip.roleLine, c.roleLine);
    EXPECT_EQ(tip.picture, c.picture);
  }
  // A vacant castle (0) is nobody's.
  EXPECT_EQ(userTip(U(0), 0, 0).picture, "Picture/User/Level15.gif");
  const TipPosition at = userTipPosition(900, 120);
  // For the arguments 900 and 120, x is 900 − 248 − 221 = 431.
  EXPECT_EQ(at.x, 900 - 248 - 221);
  EXPECT_EQ(at.y, 195);
}

TEST(Profile, AnAnswerOnTheWireFillsBothPages) {
  proto::RoomUserInfo sent{10001, 1001, {}};
  proto::UserProfile& p = sent.profile;
  p = {10008, "小明", 1, 27, "中国", "浙江", "0571-1234", "13800000000", "ming@example.com", "12345",
       "喜欢唱歌<b>"};
  // Builds the record into wire bytes and reads it back, so the sheet is made from what a received
  // message yields. Sex 1 becomes "女", and the description keeps "<b>" as plain text.
  const auto received = proto::read<proto::RoomUserInfo>(proto::build(sent));
  ASSERT_TRUE(received);
  const ProfileSheet sheet = profileSheet(received->profile);
  EXPECT_EQ(sheet.userId, 10008u);
  EXPECT_EQ(sheet.basic, (std::vector<ProfileRow>{{"号码：", "10008"},
                                                 {"昵称：", "小明"},
                                                 {"性别：", "女"},
                                                 {"年龄：", "27"},
                                                 {"国家：", "中国"},
                                                 {"省份：", "浙江"},
                                                 {"个人说明：", "喜欢唱歌<b>"}}));
  EXPECT_EQ(sheet.contact, (std::vector<ProfileRow>{{"电话：", "0571-1234"},
                                                   {"手机：", "13800000000"},
                                                   {"电子邮件：", "ming@example.com"},
                                                   {"QQ：", "12345"}}));
}

// A default profile still yields all 7 basic and 4 contact rows. Sex 0 shows "男", an age of 0 or
// below shows empty, and the contact values are empty.
TEST(Profile, AnEmptyProfileKeepsItsRowsAndShowsNoAge) {
  // What the server answers for a guest: only the id.
  for (std::int16_t age : {0, -3}) {
    proto::UserProfile p;
    p.userId = 2000000001u;
    p.age = age;
    const ProfileSheet sheet = profileSheet(p);
    ASSERT_EQ(sheet.basic.size(), 7u);
    ASSERT_EQ(sheet.contact.size(), 4u);
    EXPECT_EQ(sheet.basic[0].value, "2000000001");
    EXPECT_EQ(sheet.basic[2].value, "男");
    EXPECT_EQ(sheet.basic[3].value, "") << age;
    for (const ProfileRow& row : sheet.contact) EXPECT_EQ(row.value, "") << row.label;
  }
}

// sexText() maps 0 to "男" and any other value to "女". OpenProfiles.open() returns true only when
// the id is not already open, and closed() frees that id for reopening.
TEST(Profile, OneDialogPerUser) {
  EXPECT_EQ(sexText(0), "男");
  EXPECT_EQ(sexText(1), "女");
  EXPECT_EQ(sexText(9), "女");
  OpenProfiles open;
  EXPECT_TRUE(open.open(5));
  EXPECT_FALSE(open.open(5));  // bring the open one forward
  EXPECT_TRUE(open.open(6));
  open.closed(5);
  EXPECT_FALSE(open.isOpen(5));
  EXPECT_TRUE(open.open(5));
}

}  // namespace
}  // namespace session
