// The luxury strip, the lucky-gift bar and the horn lines: the HTML they make, the strip's
// and the bar's timing, and the composer's choices.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <unistd.h>
#include <set>

#include "base/ole_date.h"
#include "chat/horn_show.h"
#include "chat/html_sanitizer.h"
#include "chat/lucky_bar.h"
#include "chat/luxury_strip.h"
#include "gifts/gift_catalogue.h"
#include "hostile_html.h"
#include "proto/record.h"

namespace chat {
namespace {

const std::string kHome = "/rc/";

gifts::GiftCatalogue catalogue() {
  gifts::GiftItem rose;
  rose.giftId = 1;
  rose.giftName = "玫瑰";
  rose.unitName = "朵";
  rose.pictureFile = "rose.png";
  gifts::GiftItem car = rose;
  car.giftId = 2;
  car.giftName = "跑车";
  car.unitName = "辆";
  car.pictureFile = "car.png";
  std::vector<std::uint8_t> bytes = gifts::encodeGiftItem(rose);
  const auto more = gifts::encodeGiftItem(car);
  bytes.insert(bytes.end(), more.begin(), more.end());
  std::string error;
  auto c = gifts::GiftCatalogue::fromBytes(bytes, error);
  EXPECT_EQ(error, "");
  return c;
}

double at(int month, int day, int hour, int minute) {
  return *base::oleFromCivil(base::CivilTime{2026, month, day, hour, minute, 0, 0});
}

LuxuryShow show(std::int32_t giftId) {
  LuxuryShow s;
  s.giverId = 10001;
  s.giverNick = "Ann";
  s.receiverId = 10002;
  s.receiverNick = "Bob";
  s.giftId = giftId;
  s.count = 9;
  s.givenAt = at(3, 7, 9, 5);
  return s;
}

class LuxuryStripTest : public ::testing::Test {
 protected:
  gifts::GiftCatalogue gifts_ = catalogue();
  HtmlSanitizer sanitizer_{kHome};
  std::string folder_ = kHome + "Picture/Gift/";
};

TEST_F(LuxuryStripTest, OneEntryAsWritten) {
  LuxuryShow s = show(1);
  s.roomId = 888;
  s.words = "  生日快乐 ";
  EXPECT_EQ(luxuryStripHtml({s}, gifts_, folder_, sanitizer_),
            "<div class=\"LuxuryStrip\"><div class=\"LuxuryTrack\"><table class=\"Luxury\" border=\"0\" "
            "cellpadding=\"0\" cellspacing=\"0\"><tr><td>"
            "<img src=\"/rc/Picture/Gift/rose.png\"></td><td nowrap><span class=\"giver\">Ann(10001)</span>给"
            "<span class=\"recipient\">Bob(10002)</span>送<span class=\"count\">9</span><span class=\"unit\">朵"
            "</span><span class=\"giftname\">玫瑰</span>，<span class=\"present\">并对<span class=\"recipient\">"
            "Bob(10002)</span>说：<span class=\"content\">生日快乐</span></span><span class=\"time\">(3.7 9:5)"
            "</span><a href=\"link[RoomID:888]\" class=\"roomlink\">[888房间]</a>"
            "</td></tr></table></div></div>");
}

TEST_F(LuxuryStripTest, AnonymousGiverIsHiddenButTheReceiverShows) {
  LuxuryShow s = show(1);
  s.anonymous = true;
  const std::string html = luxuryEntry(s, gifts_, folder_, sanitizer_);
  EXPECT_NE(html.find("<span class=\"giver\">神秘人</span>给<span class=\"recipient\">Bob(10002)</span>"),
            std::string::npos);
  EXPECT_EQ(html.find("Ann"), std::string::npos);
  // No room: an empty link and no room text.
  EXPECT_NE(html.find("<a href=\"link[]\" class=\"roomlink\"></a>"), std::string::npos);
}

TEST_F(LuxuryStripTest, UnknownGiftsAreSkippedAndAllUnknownGivesNothing) {
  EXPECT_EQ(luxuryStripHtml({show(77), show(78)}, gifts_, folder_, sanitizer_), "");
  const std::string two = luxuryStripHtml({show(1), show(77), show(2)}, gifts_, folder_, sanitizer_);
  EXPECT_NE(two.find("玫瑰</span><span class=\"time\">(3.7 9:5)</span><a href=\"link[]\" class=\"roomlink\"></a>"
                     "</td><td width=\"300px\" nowrap></td><td><img src=\"/rc/Picture/Gift/car.png\">"),
            std::string::npos);
}

// Every '<' left in the strip opens a real tag (text is escaped): each must be one of ours
// or one the sanitizer allows, with no event handler, script address or outside address.
void expectOnlySafeTags(const std::string& html) {
  static const std::set<std::string> allowed{"div", "table", "tr", "td", "img", "span", "a", "font", "b",
                                             "i", "u", "s", "strike", "strong", "em", "p", "br"};
  static const std::regex handler(R"([\s/"']on[a-z]+\s*=)", std::regex::icase);
  for (std::size_t p = html.find('<'); p != std::string::npos; p = html.find('<', p + 1)) {
    const std::size_t close = html.find('>', p);
    ASSERT_NE(close, std::string::npos) << html.substr(p);
    std::string tag = html.substr(p + 1, close - p - 1);
    std::string name;
    for (char c : tag.substr(tag[0] == '/' ? 1 : 0)) {
      if (!std::isalnum(static_cast<unsigned char>(c))) break;
      name += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    EXPECT_TRUE(allowed.count(name)) << "<" << tag << ">";
    EXPECT_FALSE(std::regex_search(tag, handler)) << "<" << tag << ">";
    std::string lower = tag;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    EXPECT_EQ(lower.find("javascript"), std::string::npos) << "<" << tag << ">";
    EXPECT_EQ(lower.find("evil.example"), std::string::npos) << "<" << tag << ">";
  }
}

TEST_F(LuxuryStripTest, HostileNamesAndWordsCarryNoMarkupOfTheirs) {
  for (const char* vector : chat_test::kHostile) {
    SCOPED_TRACE(vector);
    LuxuryShow s = show(1);
    s.giverNick = vector;
    s.receiverNick = vector;
    s.words = vector;
    const std::string html = luxuryStripHtml({s}, gifts_, folder_, sanitizer_);
    expectOnlySafeTags(html);
    // Our own markup keeps its shape whatever the names say: one table, one link, ours.
    EXPECT_EQ(html.find("<table"), html.rfind("<table"));
    EXPECT_EQ(html.find("<a "), html.rfind("<a "));
    EXPECT_NE(html.find("<a href=\"link[]\" class=\"roomlink\"></a>"), std::string::npos);
  }
}

TEST_F(LuxuryStripTest, ReadsTheShowRecordFields) {
  proto::RecordWriter out(proto::gift_show_layout::kSize);
  out.putU32(0, 10001).putShortString(4, 31, "Ann").putU32(36, 10002).putShortString(40, 31, "Bob");
  out.putU32(72, 2).putI32(76, 520).putF64(96, at(12, 25, 20, 30)).putShortString(108, 40, "hi");
  out.putU8(149, 1).putU32(152, 300);
  proto::GiftShowRecord r{};
  std::copy(out.bytes().begin(), out.bytes().end(), r.begin());
  const LuxuryShow s = luxuryShowOf(r);
  EXPECT_EQ(s.giverId, 10001u);
  EXPECT_EQ(s.giverNick, "Ann");
  EXPECT_EQ(s.receiverId, 10002u);
  EXPECT_EQ(s.receiverNick, "Bob");
  EXPECT_EQ(s.giftId, 2);
  EXPECT_EQ(s.count, 520);
  EXPECT_EQ(luxuryTime(s.givenAt), "(12.25 20:30)");
  EXPECT_EQ(s.words, "hi");
  EXPECT_TRUE(s.anonymous);
  EXPECT_EQ(s.roomId, 300u);
}

TEST(LuxuryScroll, FourPixelsEveryFiftyMilliseconds) {
  EXPECT_DOUBLE_EQ(luxuryScrollSeconds(800), 10.0);
  EXPECT_DOUBLE_EQ(luxuryScrollSeconds(801), 10.05);
  EXPECT_DOUBLE_EQ(luxuryScrollSeconds(0), 0.05);
}

TEST(LuckyBar, LineWithTheCoinsDigitByDigit) {
  EXPECT_EQ(luckyCoinDigits(1200),
            "<SPAN class = \"num\">1</SPAN><SPAN class = \"num\">2</SPAN><SPAN class = \"num\">0</SPAN>"
            "<SPAN class = \"num\">0</SPAN>");
  LuckyResult r{"/rc/Picture/Gift/c.png", "<b>Ann</b>", 10001, "福袋", 1, 2, 3, 50};
  EXPECT_EQ(luckyLine(r),
            "<div class=\"GiveLuckInfoMsg\"><img src=\"/rc/Picture/Gift/c.png\"><span class=\"giver\">"
            "&lt;b&gt;Ann&lt;/b&gt;(10001)</span>送出<span class=\"giftname\">福袋</span>,获500倍<span class=\"count\">1"
            "</span>次,获50倍<span class=\"count\">2</span>次,获10倍<span class=\"count\">3</span>次,共 "
            "<SPAN class = \"num\">5</SPAN><SPAN class = \"num\">0</SPAN> 金币！</div>");
}

TEST(LuckyBar, ScrollsAfterTwoSecondsAndHidesFifteenSecondsAfterTheLastUse) {
  using A = LuckyBarClock::Action;
  LuckyBarClock bar;
  EXPECT_EQ(bar.tick(100000), A::kNone);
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
  const auto dir = std::filesystem::temp_directory_path() / ("horn_bk_" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  EXPECT_EQ(countHornBackgrounds(dir), 0);
  std::filesystem::create_directories(dir / "LabaBk_dir");
  for (const char* f : {"LabaBk_1.gif", "LabaBk_2.gif", "LabaBk_3.gif", "laba.gif"}) std::ofstream(dir / f) << "x";
  const int n = countHornBackgrounds(dir);
  EXPECT_EQ(n, 3);
  EXPECT_EQ(hornBackgroundChoices(n),
            (std::vector<std::string>{"不带背景", "背景动画1", "背景动画2", "背景动画3"}));
  std::filesystem::remove_all(dir);
}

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
