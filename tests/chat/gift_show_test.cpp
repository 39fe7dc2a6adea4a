// The luxury strip, the lucky-gift bar and the horn lines: the HTML they make, the strip's
// and the bar's timing, and the composer's choices.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "chat/horn_show.h"
#include "chat/html_sanitizer.h"
#include "chat/lucky_bar.h"
#include "chat/luxury_strip.h"

namespace chat {
namespace {

// The home path ends in a slash, and horn files are found by appending Picture/Laba/ to it.
const std::string kHome = "/rc/";

// Each 4-pixel step takes 0.05 s, so 800 px is 200 steps or 10.0 s. A partial step counts as a
// whole one (801 px is 201 steps, 10.05 s), and a width of 0 still takes one step.
TEST(LuxuryScroll, FourPixelsEveryFiftyMilliseconds) {
  EXPECT_DOUBLE_EQ(luxuryScrollSeconds(800), 10.0);
  EXPECT_DOUBLE_EQ(luxuryScrollSeconds(801), 10.05);
  EXPECT_DOUBLE_EQ(luxuryScrollSeconds(0), 0.05);
}

// Before any line, ticking does nothing. lineShown makes the bar visible and schedules a single
// kScrollLine 2000 ms later. touched moves the hide deadline to 15000 ms after the touch: 10000 +
// 15000 = 25000.
TEST(LuckyBar, ScrollsAfterTwoSecondsAndHidesFifteenSecondsAfterTheLastUse) {
  using A = LuckyBarClock::Action;
  LuckyBarClock bar;
  EXPECT_EQ(bar.tick(100000), A::kNone);
  // 0xFFFFF000 lies 4096 ms before the 32-bit count wraps, so the 10 s and 25 s deadlines fall
  // past zero.
  const std::uint32_t t0 = 0xFFFFF000u;  // the tick count wraps in between
  bar.lineShown(t0);
  EXPECT_TRUE(bar.visible());
  EXPECT_EQ(bar.tick(t0 + 1999), A::kNone);
  EXPECT_EQ(bar.tick(t0 + 2000), A::kScrollLine);
  EXPECT_EQ(bar.tick(t0 + 2001), A::kNone);
  bar.touched(t0 + 10000);
  EXPECT_EQ(bar.tick(t0 + 24999), A::kNone);
  EXPECT_EQ(bar.tick(t0 + 25000), A::kHide);
  EXPECT_FALSE(bar.visible());
  // Touching a hidden bar does not bring a hiding back.
  bar.touched(t0 + 26000);
  EXPECT_EQ(bar.tick(t0 + 60000), A::kNone);
}

// The second line at 14000 cancels the first line's timers. Scrolling comes at 14000 + 2000 =
// 16000, and hiding at 14000 + 15000 = 29000 instead of 15000.
TEST(LuckyBar, ANewLineRestartsBothTimers) {
  using A = LuckyBarClock::Action;
  LuckyBarClock bar;
  bar.lineShown(0);
  bar.lineShown(14000);
  EXPECT_EQ(bar.tick(15000), A::kNone);
  EXPECT_EQ(bar.tick(16000), A::kScrollLine);
  EXPECT_EQ(bar.tick(28999), A::kNone);
  EXPECT_EQ(bar.tick(29000), A::kHide);
}

// The first five fields are set on a HornShow, and the last three are the prefix and link that
// hornLine must produce from them.
struct HornCase {
  const char* what;
  std::uint32_t sender;
  std::uint32_t room;
  const char* linkText;
  const char* linkValue;
  const char* prefix;
  const char* expectText;
  const char* expectValue;
};

// Sender 0 gets the official prefix and a room link. Sender 1001 gets the system prefix and no
// link even with room 12. An ordinary user gets "nick(id):"; their own link wins over the room
// link, and room 0 gives no link. The icon is the same for every sender.
TEST(HornLine, PrefixAndRoomLinkBySender) {
  const HornCase cases[] = {
      {"official with a room", 0, 12, "", "", "官方公告：", "【12房间】", "RoomID:12"},
      {"system message names no room", 1001, 12, "", "", "系统消息：", "", ""},
      {"user", 10001, 12, "", "", "Ann(10001):", "【12房间】", "RoomID:12"},
      {"own link kept", 10001, 12, "看看", "UserInfo:5", "Ann(10001):", "看看", "UserInfo:5"},
      {"no room, no link", 10001, 0, "", "", "Ann(10001):", "", ""},
  };
  for (const HornCase& c : cases) {
    SCOPED_TRACE(c.what);
    HornShow s;
    s.senderId = c.sender;
    s.senderNick = "Ann";
    s.roomId = c.room;
    s.linkText = c.linkText;
    s.linkValue = c.linkValue;
    const ChatLines::Horn h = hornLine(s, kHome, [](const std::string&) { return true; });
    EXPECT_EQ(h.prefix, c.prefix);
    EXPECT_EQ(h.linkText, c.expectText);
    EXPECT_EQ(h.linkValue, c.expectValue);
    EXPECT_EQ(h.iconFile, "/rc/Picture/Laba/laba.gif");
  }
}

// Background n is LabaBk_n.gif under Picture/Laba, used only when that file exists. 0 means no
// background, even when every file exists.
TEST(HornLine, BackgroundOnlyWhenItsFileExists) {
  HornShow s;
  s.senderId = 10001;
  s.background = 2;
  const std::set<std::string> files{"/rc/Picture/Laba/LabaBk_2.gif"};
  auto exists = [&files](const std::string& p) { return files.count(p) > 0; };
  EXPECT_EQ(hornLine(s, kHome, exists).backgroundFile, "/rc/Picture/Laba/LabaBk_2.gif");
  s.background = 3;
  EXPECT_EQ(hornLine(s, kHome, exists).backgroundFile, "");
  s.background = 0;
  EXPECT_EQ(hornLine(s, kHome, [](const std::string&) { return true; }).backgroundFile, "");
}

TEST(HornComposer, BackgroundListCountsFilesNotFolders) {
  // The folder is named by process id so concurrent runs do not share it.
  const auto dir = std::filesystem::temp_directory_path() / ("horn_bk_" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  EXPECT_EQ(countHornBackgrounds(dir), 0);
  std::filesystem::create_directories(dir / "LabaBk_dir");
  // The folder LabaBk_dir and laba.gif are not counted, leaving 3. The choices list has n + 1
  // entries, starting with the no-background one.
  for (const char* f : {"LabaBk_1.gif", "LabaBk_2.gif", "LabaBk_3.gif", "laba.gif"}) std::ofstream(dir / f) << "x";
  const int n = countHornBackgrounds(dir);
  EXPECT_EQ(n, 3);
  EXPECT_EQ(hornBackgroundChoices(n),
            (std::vector<std::string>{"不带背景", "背景动画1", "背景动画2", "背景动画3"}));
  std::filesystem::remove_all(dir);
}

// The background choice is kept, but preview reports background 0 and hornType 0 until
// setBigHorn(true), then 2 and 1. params copies the sender, room and font, cuts the font name to
// its first 15 bytes ("A very long fon"), sets repeat to 1, and gives zero link lengths because no
// link was set.
TEST(HornComposer, BackgroundCountsOnlyForTheBigHorn) {
  HornDraft draft(10001, "Ann", 12);
  draft.setBackgroundChoice(2);
  FontDesc font{"A very long font name here", 14, 0x0000FF, kFontBold | kFontItalic};
  EXPECT_EQ(draft.preview(font, "hi").background, 0);
  EXPECT_EQ(draft.preview(font, "hi").hornType, 0);
  draft.setBigHorn(true);
  const HornShow big = draft.preview(font, "hi");
  EXPECT_EQ(big.background, 2);
  EXPECT_EQ(big.hornType, 1);
  EXPECT_EQ(big.senderId, 10001u);
  EXPECT_EQ(big.senderNick, "Ann");
  EXPECT_EQ(big.roomId, 12u);
  EXPECT_EQ(big.html, "hi");
  const proto::HornParams p = draft.params(font);
  EXPECT_EQ(p.senderId, 10001u);
  EXPECT_EQ(p.roomNumber, 12u);
  EXPECT_EQ(p.hornType, 1);
  EXPECT_EQ(p.background, 2);
  EXPECT_EQ(p.repeat, 1);
  EXPECT_EQ(p.fontName, "A very long fon");
  EXPECT_EQ(p.fontSize, 14);
  EXPECT_EQ(p.fontColor, 0x0000FF);
  EXPECT_EQ(p.fontStyle, kFontBold | kFontItalic);
  EXPECT_EQ(p.linkTextLength, 0);
  EXPECT_EQ(p.linkValueLength, 0);
}

}  // namespace
}  // namespace chat
