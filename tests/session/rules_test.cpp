/*
 * Checks the small rule functions behind the hall's forms and dialogs, mostly from tables. Each
 * call gets literal input and its result is compared field by field, with no clock, network or
 * session involved.
 */
#include <gtest/gtest.h>

#include "session/hall/login_form.h"
#include "session/hall/logout_layout.h"
#include "session/message_countdown.h"
#include "session/hall/page_link.h"
#include "session/hall/skin_selection.h"

namespace session {
namespace {

TEST(PageLink, Table) {
  using K = PageLink::Kind;
  struct Case {
    const char* url;
    K kind;
    proto::RoomId roomId;
    int param;
  };
  // The prefix matches regardless of case. A room link needs a comma; a room id that is not a
  // number or is out of range becomes 0, while the parameter after the comma is still read.
  const Case cases[] = {
      {"lumroomid:1001,0", K::Room, 1001, 0},
      {"LumRoomID:1003,2", K::Room, 1003, 2},
      {"lumroomid:1001", K::Room, 0, 0},          // no comma: no room
      {"lumroomid:abc,1", K::Room, 0, 1},         // not a number: 0
      {"lumroomid:99999999999,1", K::Room, 0, 1},  // out of range: 0
      {"lumroomid:,", K::Room, 0, 0},
      {"gamecenter:", K::GameCentre, 0, 0},
      {"GAMECENTER:anything", K::GameCentre, 0, 0},
      {"http://127.0.0.1/", K::None, 0, 0},
      {"lumroom:1,1", K::None, 0, 0},
      {"", K::None, 0, 0},
  };
  for (const auto& c : cases) {
    const auto link = parsePageLink(c.url);
    EXPECT_EQ(link.kind, c.kind) << c.url;
    EXPECT_EQ(link.roomId, c.roomId) << c.url;
    EXPECT_EQ(link.enterParam, c.param) << c.url;
  }
  // A web-game link splits on |, and fields that are missing stay 0, as webgame:x shows.
  auto game = parsePageLink("webgame:砸金蛋|1234|5|-6");
  EXPECT_EQ(game.kind, K::WebGame);
  EXPECT_EQ(game.gameName, "砸金蛋");
  EXPECT_EQ(game.gameUserId, 1234);
  EXPECT_EQ(game.gameValueA, 5);
  EXPECT_EQ(game.gameValueB, -6);
  auto shortGame = parsePageLink("webgame:x");
  EXPECT_EQ(shortGame.gameName, "x");
  EXPECT_EQ(shortGame.gameUserId, 0);
}

TEST(LoginForm, IdBoxTakesDigitsAndBackspace) {
  EXPECT_TRUE(acceptUserIdKey(U'0'));
  EXPECT_TRUE(acceptUserIdKey(U'9'));
  EXPECT_TRUE(acceptUserIdKey(U'\b'));
  EXPECT_FALSE(acceptUserIdKey(U'a'));
  EXPECT_FALSE(acceptUserIdKey(U'-'));
  EXPECT_FALSE(acceptUserIdKey(U'号'));
}

TEST(LoginForm, LoginChecksTable) {
  using R = LoginCheck::Result;
  struct Case {
    const char* id;
    const char* pwd;
    R result;
    std::int32_t userId;
    const char* message;
    bool clear;
  };
  // Whitespace around the id is trimmed, and a password of spaces counts as empty. A non-number or
  // an 11-digit id also clears the boxes, while -5 is reported as negative yet keeps its value.
  const Case cases[] = {
      {"", "x", R::Empty, 0, "登录号码及密码不能为空！", false},
      {"123", "  ", R::Empty, 0, "登录号码及密码不能为空！", false},
      {"12a", "x", R::NotNumber, 0, "登录号码为数字！", true},
      {"99999999999", "x", R::NotNumber, 0, "登录号码为数字！", true},
      {"-5", "x", R::Negative, -5, "登录号码错误！", false},
      {" 1234 ", "pw", R::Ok, 1234, "", false},
      {"0", "pw", R::Ok, 0, "", false},
  };
  for (const auto& c : cases) {
    const auto check = checkLogin(c.id, c.pwd);
    EXPECT_EQ(check.result, c.result) << c.id;
    EXPECT_EQ(check.message, c.message) << c.id;
    EXPECT_EQ(check.clearBoxes, c.clear) << c.id;
    if (c.result == R::Ok || c.result == R::Negative) {
      EXPECT_EQ(check.userId, c.userId) << c.id;
    }
  }
}

// An empty field is reported before a password mismatch, and an empty string means the input is
// accepted.
TEST(LoginForm, RegistrationChecks) {
  EXPECT_EQ(checkRegistration("", "a", "a"), "资料没有填写完整！");
  EXPECT_EQ(checkRegistration("n", "", ""), "资料没有填写完整！");
  EXPECT_EQ(checkRegistration("n", "a", "b"), "两次输入密码不相同！");
  EXPECT_EQ(checkRegistration("n", "a", "a"), "");
}

// The count starts at 5 and drops once per full 1000 ms from start: 1999 keeps 5, 2000 gives 4,
// 5000 gives 1, and 6000 reaches 0, returns true once and stops, so the tick at 9000 does nothing.
TEST(MessageCountdown, CountsFiveSecondsThenPresses) {
  MessageCountdown c;
  c.start(1000);
  EXPECT_EQ(c.buttonText(), "确认(5)");
  EXPECT_FALSE(c.tick(1999));
  EXPECT_EQ(c.count(), 5);
  EXPECT_FALSE(c.tick(2000));
  EXPECT_EQ(c.buttonText(), "确认(4)");
  EXPECT_FALSE(c.tick(5000));
  EXPECT_EQ(c.count(), 1);
  EXPECT_TRUE(c.tick(6000));
  EXPECT_EQ(c.buttonText(), "确认(0)");
  EXPECT_FALSE(c.running());
  EXPECT_FALSE(c.tick(9000));
  // Across the tick's wrap.
  c.start(0xFFFFFF00u);
  EXPECT_TRUE(c.tick(0xFFFFFF00u + 5000));
}

// A 300-wide picture in the 351-wide dialog sits at 25, about half the spare 51, with no leave
// button (-1). A 400-wide picture sets the dialog width, and the 80-wide button is centred at 160.
// With no picture the height is 45; a 90-high picture gives 135.
TEST(LogoutLayout, NarrowPictureIsCentredWideOneWidensTheDialog) {
  auto narrow = logoutLayout(300, 90, 80, 25);
  EXPECT_EQ(narrow.dialogWidth, 351);
  EXPECT_EQ(narrow.pictureLeft, 25);
  EXPECT_EQ(narrow.leaveButtonLeft, -1);
  EXPECT_EQ(narrow.dialogHeight, 135);
  auto wide = logoutLayout(400, 100, 80, 25);
  EXPECT_EQ(wide.dialogWidth, 400);
  EXPECT_EQ(wide.pictureLeft, 0);
  EXPECT_EQ(wide.leaveButtonLeft, 160);
  auto none = logoutLayout(0, 0, 80, 25);
  EXPECT_EQ(none.dialogHeight, 45);
  EXPECT_EQ(none.pictureLeft, 175);
}

// applyStartIndex applies the start skin without writing it. setSkinIndex writes every index but
// applies only a changed index that lies inside the list, and it keeps 7 as the index even though
// nothing was applied.
TEST(SkinSelection, SwitchesOnChangeAndAlwaysWrites) {
  std::vector<int> written, applied;
  SkinSelection s({"蓝色经典", "暮色"}, 1, [&](int i) { written.push_back(i); },
                  [&](int i) { applied.push_back(i); });
  s.applyStartIndex();
  EXPECT_EQ(applied, (std::vector<int>{1}));
  EXPECT_TRUE(written.empty());
  s.setSkinIndex(1);  // the same skin: nothing to switch, but written
  EXPECT_EQ(applied, (std::vector<int>{1}));
  EXPECT_EQ(written, (std::vector<int>{1}));
  s.setSkinIndex(0);
  EXPECT_EQ(applied, (std::vector<int>{1, 0}));
  s.setSkinIndex(7);  // past the list: written, the engine keeps its skin
  EXPECT_EQ(applied, (std::vector<int>{1, 0}));
  EXPECT_EQ(written, (std::vector<int>{1, 0, 7}));
  EXPECT_EQ(s.index(), 7);
}

// A start index past the end of the list applies nothing.
TEST(SkinSelection, StartIndexOutsideTheListAppliesNothing) {
  std::vector<int> applied;
  SkinSelection s({"a"}, 3, [](int) {}, [&](int i) { applied.push_back(i); });
  s.applyStartIndex();
  EXPECT_TRUE(applied.empty());
}

// Braces inside comments and quoted strings are not counted. A sheet of only whitespace,
// unbalanced or early-closing braces, an unclosed comment, and bytes that are not UTF-8, including
// a cut multi-byte sequence, each get their own message.
TEST(SkinSheet, DamagedSheetsAreNamed) {
  EXPECT_EQ(skinSheetProblem("QWidget { color: red; }"), "");
  EXPECT_EQ(skinSheetProblem("/* a { */ QLabel { font: \"x}\"; }"), "");
  EXPECT_EQ(skinSheetProblem("  \n"), "样式表是空的");
  EXPECT_EQ(skinSheetProblem("QWidget { color: red; "), "样式表的括号不配对");
  EXPECT_EQ(skinSheetProblem("} QWidget {"), "样式表的括号不配对");
  EXPECT_EQ(skinSheetProblem("QWidget {} /* open"), "样式表的注释没有结束");
  EXPECT_EQ(skinSheetProblem(std::string("QWidget {}\xff\xfe", 12)), "样式表不是 UTF-8 文本");
  EXPECT_EQ(skinSheetProblem(std::string("\xe4\xb8", 2)), "样式表不是 UTF-8 文本");
}

}  // namespace
}  // namespace session
