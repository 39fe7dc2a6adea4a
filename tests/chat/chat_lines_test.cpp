// One row per line kind: the HTML each show operation must emit, written out by hand.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>

#include "chat/chat_lines.h"
#include "chat/emotion_table.h"
#include "chat/phrase_list.h"

namespace chat {
namespace {

// The program folder; every resolved picture path starts with it.
const std::string kHome = "/rc/";
const std::string kRose = "/rc/Picture/Gift/rose.png";

// A file check that accepts only the given paths, so a picture not in the set counts as missing
// and is left out of the line.
FileCheck onlyThese(std::set<std::string> files) {
  return [files = std::move(files)](const std::string& p) { return files.count(p) > 0; };
}

// A gift whose picture resolves to kRose under the gift folder.
gifts::GiftItem rose() {
  gifts::GiftItem g;
  g.giftId = 1;
  g.giftName = "玫瑰";
  g.unitName = "朵";
  g.pictureFile = "rose.png";
  g.currency = 1;
  return g;
}

class ChatLinesTest : public ::testing::Test {
 protected:
  // emotions_ is declared before lines_, so it is built first; the lines hold it from
  // construction. The three files listed are the only pictures treated as present.
  ChatLinesTest()
      : lines_(kHome, emotions_, onlyThese({kRose, "/rc/icon/a.png", "/rc/Picture/Seal/pig.png"})) {
    // With our own id set to 10001, lines naming that user can show 您 in place of a linked name.
    lines_.setOwnUserId(10001);
  }
  EmotionTable emotions_;
  ChatLines lines_;
  gifts::GiftItem rose_ = rose();
};

// Parts are numbered from 0 in code and from 1 in the class names: part[1] is drawn as part2.
TEST_F(ChatLinesTest, FormatLineLeavesOutEmptyPartsAndLinksParts2And4) {
  LineParts p;
  p.className = "X";
  p.part[1] = "b";
  p.part[3] = "d";
  p.part[6] = "g";
  // link2 is trimmed and wraps part 2 in a link; a link4 of only spaces adds no link. Empty parts
  // are left out entirely.
  p.link2 = " UserInfo:5 ";
  p.link4 = "  ";
  EXPECT_EQ(formatLine(p),
            "<div class=\"X\"><span class=\"part2\"><a href=\"link[UserInfo:5]\">b</a></span>"
            "<span class=\"part4\">d</span><span class=\"part7\">g</span></div>");
  // lineBreak puts <BR> just before the closing div; "<BR></div>" is 10 characters.
  p.lineBreak = true;
  EXPECT_EQ(formatLine(p).substr(formatLine(p).size() - 10), "<BR></div>");
}

// The first icon exists, so it is drawn; the second is missing and appears nowhere in the expected
// lines.
TEST_F(ChatLinesTest, EveryLineKindAsWritten) {
  ChatMessage chat{20002, "Bob", 0, "大家", false, FontDesc{"宋体", 12, 0x0000FF, kFontBold},
                   "hi", "9:05:01", "/rc/icon/a.png", "/rc/icon/missing.png"};
  ChatMessage whisper = chat;
  whisper.whisper = true;
  whisper.toId = 10001;
  whisper.toNick = "Me";
  // Only bold is set, so the decoration is blank, and colour 0x0000FF prints as #FF0000.
  const std::string font =
      "<font style=\"font: bold 12pt; text-decoration:  ; color:#FF0000; font-family: 宋体;\">hi</font>";
  // {9, 5, 1} is the time, printed as 9:05:01 in gift lines and as 09:05:01 in seal lines.
  GiftEvent give{20002, "Bob", 30003, "Cat", 3, &rose_, false, {9, 5, 1}};
  GiftEvent anonymousToMe{20002, "Bob", 10001, "Me", 3, &rose_, true, {9, 5, 1}};
  GiftEvent anonymousByOthers{20002, "Bob", 30003, "Cat", 3, &rose_, true, {9, 5, 1}};
  gifts::GiftItem managerFireworks = rose();
  // Gift kind 4 makes the fireworks lines speak of the room's managers.
  managerFireworks.giftKind = 4;
  managerFireworks.giftName = "礼花";
  managerFireworks.unitName = "束";
  const std::string img = "<img src=\"/rc/Picture/Gift/rose.png\">";

  struct Case {
    const char* name;
    Line line;
    LineKind kind;
    std::string html;
  } cases[] = {
      {"public chat", lines_.showChat(chat), LineKind::kPublicChat,
       "<div class=\"PublicMsg\"><span class=\"part1\"><img src=\"/rc/icon/a.png\"></span>"
       "<span class=\"part2\"><a href=\"link[UserInfo:20002]\">Bob(20002)</a></span>"
       "<span class=\"part3\"> 对 </span><span class=\"part4\"><a href=\"link[UserInfo:0]\">大家</a></span>"
       "<span class=\"part5\"> 说: </span><span class=\"part6\">" + font + "</span>"
       "<span class=\"part7\">(9:05:01)</span></div>"},
      {"whisper", lines_.showChat(whisper), LineKind::kWhisper,
       "<div class=\"WhisperMsg\"><span class=\"part1\"><img src=\"/rc/icon/a.png\"></span>"
       "<span class=\"part2\"><a href=\"link[UserInfo:20002]\">Bob(20002)</a></span>"
       "<span class=\"part3\"> 对 </span><span class=\"part4\"><a href=\"link[UserInfo:10001]\">Me(10001)</a></span>"
       "<span class=\"part5\"> 悄悄说: </span><span class=\"part6\">" + font + "</span>"
       "<span class=\"part7\">(9:05:01)</span></div>"},
      {"leave", lines_.showLeave(7, "<b>x</b>"), LineKind::kOutRoom,
       "<div class=\"OutRoomMsg\"><span class=\"part1\">★系统提示★：欢送用户 </span>"
       "<span class=\"part2\">&lt;b&gt;x&lt;/b&gt;(7)</span><span class=\"part3\"> 离开房间</span></div>"},
      {"system", lines_.showSystem(3, "【系统提示】：", "<script>x</script>ok"), LineKind::kSystem,
       "<div class=\"SystemMsg3\"><span class=\"part1\">【系统提示】：</span><span class=\"part2\">ok</span></div>"},
      {"gift to others", lines_.showGift(give), LineKind::kGive,
       "<div class=\"GiveMsg\"><span class=\"part1\">★礼物★：</span>"
       "<span class=\"part2\"><a href=\"link[UserInfo:20002]\">Bob(20002)</a></span>"
       "<span class=\"part3\"> 给 </span><span class=\"part4\"><a href=\"link[UserInfo:30003]\">Cat(30003)</a></span>"
       "<span class=\"part5\"> 送 3朵 玫瑰</span><span class=\"part6\">(9:05:01)</span></div>"},
      {"anonymous gift to me", lines_.showGift(anonymousToMe), LineKind::kGive,
       "<div class=\"GiveMsg\"><span class=\"part1\">★礼物★：</span>"
       "<span class=\"part2\"><a href=\"link[UserInfo:20002]\">Bob(20002)</a></span>"
       "<span class=\"part3\"> 匿名 给 </span><span class=\"part4\">您</span>"
       "<span class=\"part5\"> 送 3朵 玫瑰</span><span class=\"part6\">(9:05:01)</span></div>"},
      {"anonymous gift seen by bystanders", lines_.showGiftPicture(anonymousByOthers), LineKind::kGive,
       "<div class=\"GiveMsg\"><span class=\"part1\">★礼物★：</span><span class=\"part2\">神秘人</span>"
       "<span class=\"part3\"> 给 </span><span class=\"part4\"><a href=\"link[UserInfo:30003]\">Cat(30003)</a></span>"
       "<span class=\"part5\"> 送 3朵 玫瑰" + img + "</span><span class=\"part6\">(9:05:01)</span></div>"},
      {"gift elsewhere", lines_.showGiftElsewhere(give, 1001), LineKind::kGive,
       "<div class=\"GiveMsg\"><span class=\"part1\">★礼物★：</span>"
       "<span class=\"part2\"><a href=\"link[UserInfo:20002]\">Bob(20002)</a></span>"
       "<span class=\"part3\"> 给 </span><span class=\"part4\"><a href=\"link[UserInfo:30003]\">Cat(30003)</a></span>"
       "<span class=\"part5\"> 送 3朵 玫瑰</span><span class=\"part6\">(9:05:01)</span>"
       "<span class=\"part7\"><a href=\"link[RoomID:1001]\">【1001房间】</a></span></div>"},
      {"gift progress", lines_.showGiftProgress(give, 2, 9), LineKind::kGive,
       "<div class=\"GiveMsg\"><span class=\"part1\">★礼物★：</span>"
       "<span class=\"part2\"><a href=\"link[UserInfo:20002]\">Bob(20002)</a></span>"
       "<span class=\"part3\"> 给 </span><span class=\"part4\"><a href=\"link[UserInfo:30003]\">Cat(30003)</a></span>"
       "<span class=\"part5\"> 送 3朵 玫瑰" + img + img + "</span><span class=\"part6\">(共9朵)</span></div>"},
      {"gift broadcast", lines_.showGiftBroadcast("/rc/b.png", give, 1001), LineKind::kAllGift,
       "<div class=\"AllGiftMsg\"><span class=\"part1\"><img src=\"/rc/b.png\">★礼物★：</span>"
       "<span class=\"part2\">Bob(20002)</span><span class=\"part3\"> 在1001房间给 </span>"
       "<span class=\"part4\">Cat(30003)</span><span class=\"part5\"> 赠送了 3朵 玫瑰，感谢他的支持！</span>"
       "<span class=\"part6\">(9:05:01)</span>"
       "<span class=\"part7\"><a href=\"link[RoomID:1001]\">【1001房间】</a></span></div>"},
      {"gift notice", lines_.showGiftNotice(kRose, "全站<b>通知</b>"), LineKind::kAllGift,
       "<div class=\"AllGiftMsg\"><span class=\"part1\">" + img +
       "</span><span class=\"part3\">全站<b>通知</b></span></div>"},
      {"lucky gift, own anonymous win", lines_.showLuckyGift(10001, "Me", rose_, 10, 50, true),
       LineKind::kGiveLuck,
       "<div class=\"GiveLuckMsg\"><span class=\"part1\">★幸运礼物★：</span><span class=\"part3\">恭喜 </span>"
       "<span class=\"part4\">您</span><span class=\"part5\"> 匿名送出 玫瑰 获得10倍奖金共50金币。</span>"
       "<span class=\"part6\">多送多得，礼金翻倍来,继续努力！</span></div>"},
      {"lucky gift, another's win", lines_.showLuckyGift(20002, "Bob", rose_, 10, 50, false),
       LineKind::kGiveLuck,
       "<div class=\"GiveLuckMsg\"><span class=\"part1\">★幸运礼物★：</span><span class=\"part3\">恭喜 </span>"
       "<span class=\"part4\"><a href=\"link[UserInfo:20002]\">Bob(20002)</a></span>"
       "<span class=\"part5\"> 送出 玫瑰 获得10倍奖金共50金币。</span>"
       "<span class=\"part6\">多送多得，礼金翻倍来,快来试试吧！</span></div>"},
      {"lucky broadcast", lines_.showLuckyGiftBroadcast("/rc/p.png", 20002, "Bob", "玫瑰", 10, 50, false, 1001, {9, 5, 1}),
       LineKind::kGiveLuckBroadcast,
       "<div class=\"GiveLuckLabaMsg\"><span class=\"part1\"><img src=\"/rc/p.png\">★幸运礼物★：<br></span>"
       "<span class=\"part2\">恭喜 </span><span class=\"part3\">Bob(20002) </span>"
       "<span class=\"part4\">送出的 玫瑰, 赢取了10倍奖金共50金币。</span>"
       "<span class=\"part5\">大家快来试试自己的运气吧！</span><span class=\"part6\">(9:05:01)</span>"
       "<span class=\"part7\"><a href=\"link[RoomID:1001]\">【1001房间】</a></span></div>"},
      {"fireworks", lines_.showFireworks(20002, "Bob", 1, 5, managerFireworks, false), LineKind::kFireworks,
       "<div class=\"GiveFireworks\"><span class=\"part1\">★烟花★：</span>"
       "<span class=\"part2\"><a href=\"link[UserInfo:20002]\">Bob(20002)</a></span>"
       "<span class=\"part3\">为本房间所有管理员绽放了1束礼花。</span><span class=\"part4\">您分红5金币。</span></div>"},
      {"fireworks broadcast",
       lines_.showFireworksBroadcast("/rc/p.png", 20002, "Bob", 1001, "大厅", 1, managerFireworks, true, {9, 5, 1}),
       LineKind::kFireworks,
       "<div class=\"GiveFireworks\"><span class=\"part1\"><img src=\"/rc/p.png\">★烟花★：</span>"
       "<span class=\"part4\">神秘人</span>"
       "<span class=\"part5\">为大厅(1001)房间所有管理员绽放了1束礼花,此房间星光四射，激情无限！</span>"
       "<span class=\"part6\">(9:05:01)</span>"
       "<span class=\"part7\"><a href=\"link[RoomID:1001]\">【1001房间】</a></span></div>"},
      {"king", lines_.showKingEnter(5, "K", "/rc/k.png"), LineKind::kKingInRoom,
       "<div class=\"KingInRoom\"><span class=\"part1\">【系统】：</span><span class=\"part2\"><img src = \"/rc/k.png\"></span>"
       "<span class=\"part3\">城主</span><span class=\"part4\">K(5)</span><span class=\"part5\">进入房间</span></div>"},
      {"queen", lines_.showQueenEnter(6, "Q", "/rc/q.png"), LineKind::kQueenInRoom,
       "<div class=\"QueenInRoom\"><span class=\"part1\">【系统】：</span><span class=\"part2\"><img src = \"/rc/q.png\"></span>"
       "<span class=\"part3\">城后</span><span class=\"part4\">Q(6)</span><span class=\"part5\">进入房间</span></div>"},
      {"castle taken", lines_.showCastleTaken(1, "A", 2, "B", 30, {13, 0, 9}, "2012"), LineKind::kCastleTaken,
       "<div class=\"AtfdAtfd\"><span class=\"part1\">★攻城★：</span><span class=\"part2\">A(1)</span>"
       "<span class=\"part3\">用30个骑兵攻下了主城送给了</span><span class=\"part4\"> B(2) </span>"
       "<span class=\"part5\">,他们成为了2012城的城主城后.目前拥有30兵力.</span><span class=\"part6\">(13:00:09)</span></div>"},
      {"castle defence", lines_.showCastleDefence(1, "A", 2, "B", 5, 35, {13, 0, 9}, "2012"), LineKind::kCastleDefence,
       "<div class=\"AtfdDefense\"><span class=\"part1\">★攻城★：</span><span class=\"part2\">A(1)</span>"
       "<span class=\"part3\"> 和 </span><span class=\"part4\">B(2)</span><span class=\"part5\"> 向2012城堡增派了5个骑兵,</span>"
       "<span class=\"part6\">他们的守城总兵力达到35个骑兵.</span><span class=\"part7\">(13:00:09)</span></div>"},
      {"castle vacant", lines_.showCastleVacant("2012"), LineKind::kCastleVacant,
       "<div class=\"AtfdTimeOut\"><span class=\"part1\">★攻城★：上任城主的任期已到,现在2012城堡是一座空城,欢迎各位勇士占城为王.</span></div>"},
      {"seal added", lines_.showSealAdded("A", "B", "/rc/Picture/Seal/pig.png", {9, 5, 1}), LineKind::kSealAdd,
       "<div class=\"SealAdd\"><span class=\"part1\">★印章★ </span><span class=\"part2\">A</span>"
       "<span class=\"part3\">手起章落,</span><span class=\"part4\">B</span><span class=\"part5\">身上出现了一个大大的印章</span>"
       "<span class=\"part6\"><img src=\"/rc/Picture/Seal/pig.png\"></span><span class=\"part7\">(09:05:01)</span></div>"},
      {"seal removed", lines_.showSealRemoved(1, "A", "B", "/rc/missing.png", {9, 5, 1}), LineKind::kSealDel,
       "<div class=\"SealDel\"><span class=\"part1\">★印章★</span><span class=\"part2\">A</span>"
       "<span class=\"part3\">为</span><span class=\"part4\">B</span><span class=\"part5\">清除了身上的印章</span>"
       "<span class=\"part7\">(09:05:01)</span></div>"},
      {"seal expired", lines_.showSealRemoved(0, "", "B", "/rc/missing.png", {9, 5, 1}), LineKind::kSealDel,
       "<div class=\"SealDel\"><span class=\"part1\">★印章★</span><span class=\"part3\">印章系统有效期到,系统清除了</span>"
       "<span class=\"part4\">B</span><span class=\"part5\">身上的印章</span><span class=\"part7\">(09:05:01)</span></div>"},
      {"own mic change", lines_.showMicChange(10001, "Me", 0, 1), LineKind::kMicChange,
       "<div class=\"ReqVideoMsg\"><span class=\"part1\">【提示】：</span><span class=\"part2\">您</span>"
       "<span class=\"part3\"> 由 不在麦 转为上 公麦</span></div>"},
      {"another's private mic", lines_.showMicChange(20002, "Bob", 0, 2), LineKind::kMicChange,
       "<div class=\"ReqVideoMsg\"><span class=\"part1\">【提示】：</span>"
       "<span class=\"part2\"><a href=\"link[UserInfo:20002]\">Bob(20002) </a></span>"
       "<span class=\"part3\">开始在私麦(任何人可连接)上主持节目啦！</span>"
       "<span class=\"part4\"><a href=\"link[PriMic:20002]\">点击打开私麦</a></span></div>"},
      {"horn", lines_.showHornLine({"/rc/icon/a.png", "/rc/bg.png", "RoomID:1001", "进入", "hey", "Bob说：",
                                    FontDesc{"黑体", 10, 0, 0}}),
       LineKind::kHorn,
       "<div class=\"LabaMsg\"><span class=\"part1\"><img src=\"/rc/icon/a.png\">Bob说：</span>"
       "<span class=\"part3\"><font style=\"font:  10pt; text-decoration:  ; color:#000000; font-family: 黑体;\">hey</font></span>"
       "<span class=\"part4\"><a href=\"link[RoomID:1001]\">进入</a></span><BR></div>"},
      {"week star", lines_.showWeekStar("【系统】：%S %S(%d) 进入房间", rose_, "周星", "Bob", 20002),
       LineKind::kWeekStar,
       "<div class=\"WeekStar\"><span class=\"part1\">【系统】：<img src = \"/rc/Picture/Gift/rose.png\">玫瑰周星 Bob(20002) 进入房间</span></div>"},
      {"welcome", lines_.welcomeLine(" font:normal 9pt宋体;color:#0000FF ", "hello<script>x</script>"),
       LineKind::kRaw, "<FONT STYLE=\"font:normal 9pt宋体; color:#0000FF\">☆欢迎词☆:hello</FONT><BR>"},
      {"description", lines_.roomDescriptionLine("color:red", "about"), LineKind::kRaw,
       "<FONT STYLE=\"color:red\">☆房间说明☆:about</FONT><BR>"},
      {"owner without welcome", lines_.ownerWelcomeLine("color:red", " "), LineKind::kRaw,
       "<FONT STYLE=\"color:red\">房主未设置欢迎词!</FONT><BR>"},
      {"owner welcome", lines_.ownerWelcomeLine("color:red", "hi"), LineKind::kRaw,
       "<FONT STYLE=\"color:red\">房主欢迎您:hi</FONT><BR>"},
      {"announcement", lines_.systemAnnouncementLine("<b>维护</b>通知\r\nsecond"), LineKind::kRaw,
       "<font style=\"font:10pt 宋体;color:#ff0000\">系统公告：维护通知</FONT></BR>"},
      {"dice", lines_.diceLine(20002, "Bob", 3, 7), LineKind::kRaw,
       "★系统提示★：Bob(20002) 掷出骰子<img src=\"/rc/Picture/Dice/3.gif\"><BR>"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.line.kind, c.kind) << c.name;
    EXPECT_EQ(c.line.html, c.html) << c.name;
  }
}

// [%USER%] and [%userto%] match regardless of case and become linked names with escaped nicks;
// [%path%] becomes the word folder. Script elements are dropped.
TEST_F(ChatLinesTest, FunWordsPutLinkedNamesIntoTheirText) {
  CustomWord fun("/rc/Picture/CustomWord/");
  fun.setWords({"拥抱=[%USER%] 抱了抱 [%userto%]<img src=\"[%path%]hug.gif\"><script>x</script>", "空="});
  auto line = lines_.showFunWord(1, "A", 2, "B<", 200, fun);
  ASSERT_TRUE(line);
  EXPECT_EQ(line->html,
            "<div class=\"InterestMsg\"><span class=\"part3\"><a href=\"link[UserInfo:1]\">A(1)</a> 抱了抱 "
            "<a href=\"link[UserInfo:2]\">B&lt;(2)</a><img src=\"/rc/Picture/CustomWord/hug.gif\"></span></div>");
  // Indexes start at 200: 201 is the second word, whose text is empty, and 205 lies beyond the two
  // words.
  EXPECT_FALSE(lines_.showFunWord(1, "A", 2, "B", 201, fun));  // empty text: no line
  EXPECT_FALSE(lines_.showFunWord(1, "A", 2, "B", 205, fun));
}

TEST_F(ChatLinesTest, FlowerWordIsAChatLineInTheDefaultFont) {
  CustomWord flowers("/rc/Picture/CustomWord/");
  flowers.setWords({"玫瑰=送你一朵玫瑰"});
  // Index 100 picks the first flower word; {7, 8, 9} prints as 7:08:09.
  auto line = lines_.showFlowerWord(1, "A", 0, "大家", 100, flowers, {7, 8, 9});
  ASSERT_TRUE(line);
  // The default font prints size -1, colour #000000 and an empty family.
  EXPECT_NE(line->html.find("<font style=\"font:  -1pt; text-decoration:  ; color:#000000; font-family: ;\">"
                            "送你一朵玫瑰</font>"),
            std::string::npos)
      << line->html;
  EXPECT_NE(line->html.find("(7:08:09)"), std::string::npos);
}

// The font size of a chat or horn line is its sender's word; the line is drawn in a size the
// font dialog offers, however large or small the number that arrived.
TEST_F(ChatLinesTest, ASendersFontSizeIsDrawnWithinTheFontDialogsSizes) {
  struct Case {
    std::int32_t sent;
    std::int32_t drawn;
  } cases[] = {
      {2000000000, 24}, {25, 24}, {24, 24}, {12, 12}, {8, 8}, {7, 8}, {0, 8}, {-5, 8}, {INT32_MIN, 8},
  };
  for (const Case& c : cases) {
    const std::string drawn = "font:  " + std::to_string(c.drawn) + "pt; text-decoration:";
    ChatMessage chat{20002, "Bob", 10001, "Me", false, FontDesc{"宋体", c.sent, 0, 0}, "hi", "9:05:01", "", ""};
    ChatMessage whisper = chat;
    whisper.whisper = true;
    ChatLines::Horn horn;
    horn.html = "hi";
    horn.font = FontDesc{"宋体", c.sent, 0, 0};
    // Public chat, whisper and horn must all apply the same clamp.
    for (const Line& line : {lines_.showChat(chat), lines_.showChat(whisper), lines_.showHornLine(horn)}) {
      EXPECT_NE(line.html.find(drawn), std::string::npos) << c.sent << ": " << line.html;
    }
  }
}

TEST(ChatLinks, ValuesAndKinds) {
  // The value is the text inside link[...], after an optional "about:"; a missing closing bracket
  // still yields the rest, and text without link[ gives nothing.
  EXPECT_EQ(linkValueOf("about:link[UserInfo:5]"), "UserInfo:5");
  EXPECT_EQ(linkValueOf("about:blank"), "");
  EXPECT_EQ(linkValueOf("link[Welcome:3"), "Welcome:3");
  EXPECT_EQ(linkValueOf("http://x/"), "");
  struct Case {
    std::string value;
    int kind;
    std::string argument;
  } cases[] = {{"UserInfo:5", 0, "5"}, {"PlayFlash:", 1, ""}, {"RoomID: 1001 ", 2, "1001"},
               {"Pay:", 3, ""}, {"PriMic:7", 4, "7"}, {"Welcome:8", 5, "8"},
               {"Other:9", 6, "9"}, {"12", 6, ""}};
  for (const auto& c : cases) {
    LinkValue v = parseLinkValue(c.value);
    EXPECT_EQ(v.kind, c.kind) << c.value;
    EXPECT_EQ(v.argument, c.argument) << c.value;
  }
}

TEST(ChatLinks, ClicksDoWhatTheirKindSays) {
  using K = LinkAction::Kind;
  const std::int32_t me = 10001;
  struct Case {
    std::string value;
    LinkAction action;
  } cases[] = {
      {"UserInfo:20002", {K::kSelectUser, 20002, true}},
      {"UserInfo:0", {K::kSelectUser, 0, false}},  // everybody: selected, no user menu
      {"UserInfo:10001", {}},                        // the own name does nothing
      {"UserInfo:-1", {}},
      {"UserInfo:abc", {}},
      {"Whatever:7", {K::kSelectUser, 7, true}},
      {"RoomID:1001", {K::kEnterRoom, 1001, false}},
      {"PriMic:20002", {K::kRequestVideo, 20002, false}},
      {"PriMic:10001", {}},
      {"PriMic:-1", {}},
      {"Welcome:30003", {K::kWelcome, 30003, false}},
      {"PlayFlash:", {}},
      {"Pay:", {}},
      {"no colon", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(dispatchLink(c.value, me), c.action) << c.value;
  // Id 0 always names 大家; other nicks have %20 decoded to a space.
  EXPECT_EQ(selectedNick(0, "x"), "大家");
  EXPECT_EQ(selectedNick(5, "a%20b"), "a b");
}

TEST_F(ChatLinesTest, HostileNamesStayText) {
  // Every field carries markup: names, font name, text and time.
  ChatMessage m{1, "<img src=x onerror=alert(1)>", 2, "\"><script>", true, FontDesc{"x\";}body{", 9, 0, 0},
                "<a href=\"javascript:x\">hi</a>", "<b>", "", ""};
  Line line = lines_.showChat(m);
  // No tag may come through from any field, and a font name that would break out of the style is
  // dropped.
  EXPECT_EQ(line.html.find("<img"), std::string::npos);
  EXPECT_EQ(line.html.find("<script"), std::string::npos);
  EXPECT_EQ(line.html.find("javascript"), std::string::npos);
  EXPECT_EQ(line.html.find("body{"), std::string::npos);
  // The sender's name is escaped and shown as text, with its id.
  EXPECT_NE(line.html.find("&lt;img src=x onerror=alert(1)&gt;(1)"), std::string::npos);
}

}  // namespace
}  // namespace chat
