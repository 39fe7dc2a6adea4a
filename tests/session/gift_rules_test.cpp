// The gift desk's rules without a room: answer texts, what each kind of gift becomes, the
// batch dialog's groups and total, the 200 ms rule, the horn text's cut, the luxury strip,
// the lucky-gift bar and the gift show record read whole.

#include <gtest/gtest.h>

#include <cctype>
#include <regex>
#include <set>

#include <string>
#include <vector>

#include "base/ole_date.h"
#include "gift_room_fixture.h"
#include "hostile_html.h"
#include "proto/codec.h"
#include "session/gifts/gift_sending.h"
#include "session/gifts/gift_show.h"
#include "session/gifts/gift_texts.h"
#include "session/gifts/horn.h"

namespace {

using namespace gift_test;
using session::GiftPlan;
using session::GiftPost;

// Each answer code maps to a fixed text; code 6 puts in the number actually sent, 37 here, and
// codes 0, 7 and 8 give no text at all.
TEST(GiftRules, EveryGiftAnswerHasItsText) {
  struct Case {
    std::int32_t result;
    std::int32_t sent;
    const char* text;
  };
  const Case cases[] = {
      {1, 0, "房间禁止送礼"},
      {2, 0, "不能给自己送礼"},
      {3, 0, "收礼用户不存在"},
      {4, 0, "送礼速度太快了"},
      {5, 0, "你帐户的余额为0"},
      {6, 37, "你帐户的余额不足送指定数量的礼品，实际送出的礼品数为 37"},
      {19, 0, "你帐户的余额不足送1份礼品"},
      {20, 0, "不能给游客送礼"},
      {21, 0, "号码被查封,你不能送礼"},
      {22, 0, "对方号码被查封,不允许收礼"},
      {0, 0, ""},
      {7, 0, ""},  // opens the receiver's private mic instead
      {8, 0, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(session::gift_text::sendGiftAnswer(c.result, c.sent), c.text) << c.result;
}

// planGift picks one step per gift kind; for kPost the whole GiftPost is compared, whose values
// line up with receiver 7, count 11, the gift's kind and the anonymous flag passed in below.
TEST(GiftRules, EachKindOfGiftTakesItsOwnWayOut) {
  const gifts::GiftCatalogue catalogue = testGifts();
  struct Case {
    const char* what;
    std::uint32_t gift;
    bool anonymous;
    GiftPlan::Step step;
    GiftPost post;  // for kPost
  };
  const Case cases[] = {
      {"ordinary", kRose, true, GiftPlan::Step::kPost, {7, kRose, 11, 0, true, ""}},
      {"site-wide goes where asked", kCar, false, GiftPlan::Step::kPost, {7, kCar, 11, 1, false, ""}},
      {"a castle gift always names its giver", kCastle, true, GiftPlan::Step::kPost, {7, kCastle, 11, 2, false, ""}},
      {"lucky", kLuckyStar, true, GiftPlan::Step::kPost, {7, kLuckyStar, 11, 3, true, ""}},
      {"managers' fireworks ask first", kManagerFire, false, GiftPlan::Step::kAskFireworks, {}},
      {"users' fireworks ask first", kUserFire, false, GiftPlan::Step::kAskFireworks, {}},
      {"a runway gift asks for words", kLetter, false, GiftPlan::Step::kAskDedication, {}},
      {"a site-wide runway gift asks for words and receiver", kPlane, false, GiftPlan::Step::kAskDedication, {}},
  };
  for (const Case& c : cases) {
    const GiftPlan plan = session::planGift(*catalogue.findGift(c.gift), 7, 11, c.anonymous);
    EXPECT_EQ(plan.step, c.step) << c.what;
    if (c.step == GiftPlan::Step::kPost) {
      EXPECT_EQ(plan.post, c.post) << c.what;
    }
  }

  // The question text depends on the kind: managers' fireworks (kind 4) and users' fireworks (kind
  // 5) get different texts.
  const GiftPlan fire = session::planGift(*catalogue.findGift(kManagerFire), 7, 11, true);
  EXPECT_EQ(fire.question.text, "是否为本房间所有管理员绽放一束烟花？");
  EXPECT_EQ(session::planGift(*catalogue.findGift(kUserFire), 7, 11, false).question.text,
            "是否为本房间所有用户绽放一个礼花？");
  // Whatever the count box showed: one, to the whole room.
  EXPECT_EQ(session::fireworksPost(*catalogue.findGift(kManagerFire), true),
            (GiftPost{0, kManagerFire, 1, 4, true, ""}));

  const GiftPlan letter = session::planGift(*catalogue.findGift(kLetter), 7, 11, false);
  EXPECT_FALSE(letter.dedication.askReceiver);
  EXPECT_EQ(letter.dedication.caption, "赠言");
  EXPECT_EQ(letter.dedication.wordsPrompt, "请输入赠言（限制20字）：");
  // With askReceiver false, the receiver argument 0 is ignored and the planned receiver 7 stays;
  // only the words are filled in.
  EXPECT_EQ(session::dedicatedPost(letter.dedication, *catalogue.findGift(kLetter), 0, "早安"),
            (GiftPost{7, kLetter, 11, 0, false, "早安"}));

  // Planned with receiver 0, count 3 and anonymous set: a site-wide runway gift asks for a
  // receiver id instead.
  const GiftPlan plane = session::planGift(*catalogue.findGift(kPlane), 0, 3, true);
  EXPECT_TRUE(plane.dedication.askReceiver);
  EXPECT_EQ(plane.dedication.caption, "送礼");
  EXPECT_EQ(plane.dedication.receiverPrompt, "请输入赠送用户的ID：");
  EXPECT_EQ(session::dedicatedPost(plane.dedication, *catalogue.findGift(kPlane), 0, "hi"), std::nullopt)
      << "no receiver id: nothing leaves";
  // Given receiver 9, the post keeps the planned count 3, kind 1 and anonymous flag.
  EXPECT_EQ(session::dedicatedPost(plane.dedication, *catalogue.findGift(kPlane), 9, "hi"),
            (GiftPost{9, kPlane, 3, 1, true, "hi"}));
}

// Kinds 1, 4 and 5 always go to receiver 0, whoever is chosen; kinds 0, 2 and 3 need a chosen
// user, and with none (0) panelReceiver yields nullopt.
TEST(GiftRules, ThePanelsReceiverDependsOnTheKind) {
  for (std::int8_t kind : {1, 4, 5}) {
    EXPECT_EQ(session::panelReceiver(kind, 7), 0u) << int(kind);
    EXPECT_EQ(session::panelReceiver(kind, 0), 0u) << int(kind);
  }
  for (std::int8_t kind : {0, 2, 3}) {
    EXPECT_EQ(session::panelReceiver(kind, 7), 7u) << int(kind);
    EXPECT_EQ(session::panelReceiver(kind, 0), std::nullopt) << int(kind);
  }
}

// GiftPace keeps the tick of the last send and allows a gift once 200 ms have passed, so after a
// send at 1000, 1199 is refused and 1200 is allowed.
TEST(GiftRules, TwoHundredMillisecondsBetweenGifts) {
  session::GiftPace pace;
  EXPECT_TRUE(pace.allows(0)) << "the first gift is never refused, even at tick 0";
  pace.sent(1000);
  EXPECT_FALSE(pace.allows(1000));
  EXPECT_FALSE(pace.allows(1199));
  EXPECT_TRUE(pace.allows(1200));
  // The tick count wraps; the gap is still measured right.
  pace.sent(0xFFFFFFF0u);
  // Worked wrap: sent at 0xFFFFFFF0, tick 0x10 is 0x20 = 32 ms later and refused, while 0xC0 is
  // 0xD0 = 208 ms later and allowed.
  EXPECT_FALSE(pace.allows(0x00000010u));
  EXPECT_TRUE(pace.allows(0x000000C0u));
}

TEST(GiftRules, BatchGroupsTotalsAndCount) {
  // The four users are built so each group picks a different set: the first only for kGuests, the
  // second for kMembers, the third for kManagers, the second and third for kRegistered, and the
  // last only for kAll.
  const std::vector<session::BatchGiftUser> users = {
      {1, "guest", 2, 0, 10}, {2, "member", 1, 14, 15}, {3, "manager", 0, 3, 15}, {4, "plain", 0, 0, 1}};
  struct Case {
    session::BatchGroup group;
    std::vector<bool> members;
  };
  const Case cases[] = {
      {session::BatchGroup::kAll, {true, true, true, true}},
      {session::BatchGroup::kGuests, {true, false, false, false}},
      {session::BatchGroup::kMembers, {false, true, false, false}},
      {session::BatchGroup::kManagers, {false, false, true, false}},  // role 14 is no manager
      {session::BatchGroup::kRegistered, {false, true, true, false}},
  };
  for (const Case& c : cases) {
    std::vector<bool> marks(users.size(), false);
    // Each case starts from all-false marks, so the result shows exactly the marks that checking
    // the group sets.
    session::chooseBatchGroup(c.group, true, users, marks);
    EXPECT_EQ(marks, c.members) << int(c.group);
  }
  // A group unchecked keeps the others' marks.
  std::vector<bool> marks(users.size(), true);
  // Unchecking managers on all-true marks clears only the manager's mark at index 2.
  session::chooseBatchGroup(session::BatchGroup::kManagers, false, users, marks);
  EXPECT_EQ(marks, (std::vector<bool>{true, true, false, true}));

  // batchTotal multiplies its three arguments: 5 × 3 × 10 = 150.
  EXPECT_EQ(session::batchTotal(5, 3, 10), 150);
  // 9999999 × 100 × 3000 = 2 999 999 700 000, far past the 32-bit range, so the product has to be
  // kept in 64 bits.
  EXPECT_EQ(session::batchTotal(9999999, 100, 3000), 2999999700000LL) << "no overflow of 32 bits";
  EXPECT_EQ(session::batchChosenText(3), "3人");
}

// Fixed sender 77 and room 1001; the two lengths are the wire lengths of the link text and link
// value, which cutHornText takes from the end of the text.
proto::RoomHorn horn(std::string text, std::int32_t linkText, std::int32_t linkValue) {
  proto::RoomHorn h;
  h.sender = 77;
  h.senderNick = "阿七";
  h.params.roomNumber = 1001;
  h.params.linkTextLength = linkText;
  h.params.linkValueLength = linkValue;
  h.text = std::move(text);
  return h;
}

// cutHornText splits the text into message, link text and link value by wire byte lengths;
// negative lengths, or lengths that do not fit in the text, give nullopt.
TEST(GiftRules, TheHornTextIsCutByItsWireLengths) {
  using session::HornText;
  struct Case {
    const char* what;
    proto::RoomHorn horn;
    std::optional<HornText> cut;
  };
  // Worked: the five Chinese characters take 10 wire bytes, so the last 2 bytes give one character
  // of link value, the 4 before give two of link text, and two remain for the message; in 'lengths
  // past the text', 2 + 2 = 4 bytes exceed the 3 of abc, and the huge case must be refused even
  // though its sum would not fit in 32 bits.
  const Case cases[] = {
      {"no link", horn("hello", 0, 0), HornText{"hello", "", ""}},
      {"both links", horn("hi【去】RoomID:5", 6, 8), HornText{"hi", "【去】", "RoomID:5"}},
      // Chinese characters take two bytes each on the wire.
      {"lengths count wire bytes", horn("你好链接值", 4, 2), HornText{"你好", "链接", "值"}},
      {"the whole text a link", horn("abcd", 2, 2), HornText{"", "ab", "cd"}},
      {"lengths past the text", horn("abc", 2, 2), std::nullopt},
      {"negative link text", horn("abc", -1, 0), std::nullopt},
      {"negative link value", horn("abc", 0, -5), std::nullopt},
      {"huge lengths", horn("abc", 0x7FFFFFFF, 0x7FFFFFFF), std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(session::cutHornText(c.horn), c.cut) << c.what;
}

// hornLine chooses the prefix by sender: 0 is an official notice with the room link, 1001 gets the
// system prefix and no link, any other sender shows nick(id) with the room link.
TEST(GiftRules, HornPrefixLinkAndBackground) {
  chat::EmotionTable emotions;
  // The ChatLines formatter treats every file as existing, so only the horn's own check decides
  // the background.
  chat::ChatLines lines(kFolder, emotions, [](const std::string&) { return true; });
  const std::string bk2 = std::string(kFolder) + "Picture/Laba/LabaBk_2.gif";
  // Only the LabaBk_2.gif path exists, so background 2 resolves to it, while background 3's file
  // is missing and leaves the path empty.
  const chat::FileCheck exists = [&](const std::string& p) { return p == bk2; };
  struct Case {
    const char* what;
    std::uint32_t sender;
    std::uint8_t background;
    std::string prefix;
    std::string linkText;
    std::string linkValue;
    std::string backgroundPath;
  };
  const Case cases[] = {
      {"official", 0, 0, "官方公告：", "【1001房间】", "RoomID:1001", ""},
      {"system: no room", 1001, 0, "系统消息：", "", "", ""},
      {"user", 77, 2, "阿七(77):", "【1001房间】", "RoomID:1001", bk2},
      {"missing background", 77, 3, "阿七(77):", "【1001房间】", "RoomID:1001", ""},
  };
  for (const Case& c : cases) {
    session::HornInput in;
    in.senderId = c.sender;
    in.senderNick = "阿七";
    in.params.roomNumber = 1001;
    in.params.background = c.background;
    in.text.message = "<b>hi</b>";
    const session::HornLine h = session::hornLine(in, &lines, kFolder, exists);
    EXPECT_EQ(h.prefix, c.prefix) << c.what;
    EXPECT_EQ(h.linkText, c.linkText) << c.what;
    EXPECT_EQ(h.linkValue, c.linkValue) << c.what;
    EXPECT_EQ(h.backgroundPath, c.backgroundPath) << c.what;
    EXPECT_EQ(h.line.background, c.backgroundPath) << c.what;
    // The prefix must also appear in the line's rendered html.
    EXPECT_NE(h.line.html.find(c.prefix), std::string::npos) << c.what;
  }
  // A link the record carries wins over the room's.
  session::HornInput in;
  in.senderId = 77;
  in.params.roomNumber = 1001;
  // The text holds message, link text and link value; its value RoomID:8 replaces the RoomID:1001
  // built from the room number.
  in.text = {"m", "看看", "RoomID:8"};
  EXPECT_EQ(session::hornLine(in, &lines, kFolder, exists).linkValue, "RoomID:8");
}

// hornRecord trims the text, stamps the own id, sends the link text length as 0 and shortens the
// font name; text that trims to nothing gives nullopt.
TEST(GiftRules, AHornLeavesWithItsFrameAndNothingEmptyLeaves) {
  proto::RoomPrefix prefix;
  prefix.userId = kOwnId;
  proto::HornParams params;
  params.senderId = 1;  // replaced by the own id
  params.fontName = "一二三四五六七八九十一二三四五六七";
  params.linkTextLength = 9;  // sent as 0
  const auto record = session::hornRecord(prefix, "me", params, "  你好  ");
  ASSERT_TRUE(record);
  // Worked: the text trims to the two characters and gains an empty paragraph in front.
  EXPECT_EQ(record->text, "<p></p>你好");
  EXPECT_EQ(record->params.senderId, kOwnId);
  EXPECT_EQ(record->params.linkTextLength, 0);
  // The 17-character font name comes back as its first 15 characters.
  EXPECT_EQ(record->params.fontName, "一二三四五六七八九十一二三四五");
  EXPECT_EQ(session::hornRecord(prefix, "me", params, "   "), std::nullopt);
}

// Fixed giver 11, receiver 22 and count 520, given at a fixed civil time converted to the OLE
// date-time that the record carries.
proto::GiftShow show(std::uint32_t gift, bool anonymous, std::uint32_t room, std::string words) {
  proto::GiftShow s;
  s.giverId = 11;
  s.giverNick = "送礼人";
  s.receiverId = 22;
  s.receiverNick = "收礼人";
  s.giftId = gift;
  s.count = 520;
  s.givenAt = *base::oleFromCivil(base::CivilTime{2026, 3, 4, 5, 6, 7, 0});
  s.anonymous = anonymous;
  s.roomNumber = room;
  s.words = std::move(words);
  return s;
}

// luxuryStrip turns each show into an entry and skips gifts that the catalogue lacks; if none is
// known it returns nullopt.
TEST(GiftRules, TheLuxuryStripShowsKnownGiftsOnly) {
  const gifts::GiftCatalogue catalogue = testGifts();
  const auto strip = session::luxuryStrip({show(kRose, false, 0, ""), show(kUnknownGift, false, 0, ""),
                                           show(kLetter, true, 1002, "  永远爱你 ")},
                                          catalogue, kFolder);
  ASSERT_TRUE(strip);
  ASSERT_EQ(strip->entries.size(), 2u) << "an unknown gift is skipped";
  const session::LuxuryEntry& first = strip->entries[0];
  EXPECT_EQ(first.giverText, "送礼人(11)");
  EXPECT_EQ(first.receiverText, "收礼人(22)");
  // Only month, day, hour and minute are printed, with no zero padding.
  EXPECT_EQ(first.timeText, "(3.4 5:6)");
  // The folder, then Picture/Gift/, then the catalogue's pictureFile, which is g1.png for the
  // rose.
  EXPECT_EQ(first.picturePath, "/opt/rc/Picture/Gift/g1.png");
  EXPECT_TRUE(first.linkValue.empty());
  EXPECT_EQ(first.html.find("roomlink"), std::string::npos);
  const session::LuxuryEntry& second = strip->entries[1];
  EXPECT_EQ(second.giverText, "神秘人") << "an anonymous giver is hidden";
  EXPECT_EQ(second.receiverText, "收礼人(22)") << "the receiver still shows";
  // The words lose their surrounding spaces.
  EXPECT_EQ(second.words, "永远爱你");
  EXPECT_EQ(second.roomText, "[1002房间]");
  EXPECT_EQ(second.linkValue, "RoomID:1002");
  EXPECT_NE(second.html.find("<span class=\"content\">永远爱你</span>"), std::string::npos);
  EXPECT_NE(second.html.find("<a href=\"link[RoomID:1002]\" class=\"roomlink\">[1002房间]</a>"), std::string::npos);
  // Entries are joined in order, separated by a fixed empty 300 px cell.
  EXPECT_NE(strip->html.find(first.html + "</td><td width=\"300px\" nowrap></td><td>" + second.html),
            std::string::npos);

  EXPECT_EQ(session::luxuryStrip({show(kUnknownGift, false, 0, "")}, catalogue, kFolder), std::nullopt)
      << "all unknown: the old strip stays";
}

// Nicks and words from peers are HTML-escaped, so a script tag survives only as the escaped text
// checked at the end.
TEST(GiftRules, PeerTextsInTheStripAreEscapedAndCarryNoScript) {
  const gifts::GiftCatalogue catalogue = testGifts();
  proto::GiftShow s = show(kRose, false, 0, "<img src=x onerror=alert(1)>");
  s.giverNick = "<script>alert(1)</script>";
  s.receiverNick = "\"><a href=javascript:x>";
  const auto strip = session::luxuryStrip({s}, catalogue, kFolder);
  ASSERT_TRUE(strip);
  for (const char* bad : {"<script", "<img src=x", "<a href=javascript", "onmouseover", "MARQUEE"}) {
    EXPECT_EQ(strip->html.find(bad), std::string::npos) << bad;
  }
  EXPECT_NE(strip->html.find("&lt;script&gt;"), std::string::npos);
}

// Every '<' left in the strip opens a real tag (peer text is escaped): each must be one of
// ours, with no event handler, script address or outside address.
void expectOnlyOwnTags(const std::string& html) {
  // Tag names the strip may emit; any other name means peer text reached the html as markup.
  static const std::set<std::string> allowed{"table", "tr", "td", "img", "span", "a"};
  // Matches an attribute starting with on after whitespace, a slash or a quote and followed by =,
  // in any letter case.
  static const std::regex handler(R"([\s/"']on[a-z]+\s*=)", std::regex::icase);
  // Visits every '<' in turn; p + 1 moves the search past the current one.
  for (std::size_t p = html.find('<'); p != std::string::npos; p = html.find('<', p + 1)) {
    const std::size_t close = html.find('>', p);
    // A '<' with no later '>' fails, and the message shows the rest of the html.
    ASSERT_NE(close, std::string::npos) << html.substr(p);
    const std::string tag = html.substr(p + 1, close - p - 1);
    std::string name;
    // The name is the run of letters and digits after '<' or '</', lowered, so '</TD>' gives td.
    for (char c : tag.substr(tag[0] == '/' ? 1 : 0)) {
      if (!std::isalnum(static_cast<unsigned char>(c))) break;
      name += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    // An empty name, as for '<!' or '< ', is not in the set and fails.
    EXPECT_TRUE(allowed.count(name)) << "<" << tag << ">";
    EXPECT_FALSE(std::regex_search(tag, handler)) << "<" << tag << ">";
    // The whole tag is lowered, so javascript and the outside address are found in any case.
    std::string lower = tag;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    EXPECT_EQ(lower.find("javascript"), std::string::npos) << "<" << tag << ">";
    EXPECT_EQ(lower.find("evil.example"), std::string::npos) << "<" << tag << ">";
  }
}

TEST(GiftRules, HostileNamesAndWordsCarryNoMarkupOfTheirsIntoTheStrip) {
  const gifts::GiftCatalogue catalogue = testGifts();
  // Each hostile sample is used at once as giver nick, receiver nick and words.
  for (const char* vector : chat_test::kHostile) {
    SCOPED_TRACE(vector);
    proto::GiftShow s = show(kRose, false, 1002, vector);
    s.giverNick = vector;
    s.receiverNick = vector;
    const auto strip = session::luxuryStrip({s}, catalogue, kFolder);
    ASSERT_TRUE(strip);
    expectOnlyOwnTags(strip->html);
    // Our own markup keeps its shape whatever the names say: one table, one link, ours.
    EXPECT_EQ(strip->html.find("<table"), strip->html.rfind("<table"));
    EXPECT_EQ(strip->html.find("<a "), strip->html.rfind("<a "));
    EXPECT_NE(strip->html.find("<a href=\"link[RoomID:1002]\" class=\"roomlink\">[1002房间]</a>"),
              std::string::npos);
  }
}

TEST(GiftRules, TheLuckyBarWritesEachDigitAlone) {
  // Each decimal digit gets its own span, so 1200 gives four spans: 1, 2, 0, 0.
  EXPECT_EQ(session::luckyCoinDigits(1200),
            "<SPAN class = \"num\">1</SPAN><SPAN class = \"num\">2</SPAN><SPAN class = \"num\">0</SPAN>"
            "<SPAN class = \"num\">0</SPAN>");
  const gifts::GiftCatalogue catalogue = testGifts();
  // The last value, 12, times the lucky star's price of 100 gives the 1200 coins; the three values
  // before it fill the bar's three counts in order.
  const proto::RoomGiftValue m{7, kRoomId, kLuckyStar, 1, 2, 3, 12};
  const auto line = session::luckyBarLine(m, "阿七", catalogue, kFolder);
  ASSERT_TRUE(line);
  EXPECT_EQ(line->coins, 1200) << "count × price";
  // The bar uses the gift's card picture, card6.png, not its ordinary picture.
  EXPECT_EQ(line->picturePath, "/opt/rc/Picture/Gift/card6.png");
  EXPECT_EQ(line->html,
            "<div class=\"GiveLuckInfoMsg\"><img src=\"/opt/rc/Picture/Gift/card6.png\"><span class=\"giver\">"
            "阿七(7)</span>送出<span class=\"giftname\">幸运星</span>,获500倍<span class=\"count\">1</span>次,"
            "获50倍<span class=\"count\">2</span>次,获10倍<span class=\"count\">3</span>次,共 " +
                session::luckyCoinDigits(1200) + " 金币！</div>");
  // A gift that is not in the catalogue gives no line.
  EXPECT_EQ(session::luckyBarLine(proto::RoomGiftValue{7, kRoomId, kUnknownGift, 0, 0, 0, 1}, "x", catalogue,
                                  kFolder),
            std::nullopt);
}

TEST(GiftRules, CardCountsAndNoticeNames) {
  // Only the listed special counts pass; neighbours such as 519 and 521 do not.
  for (std::int32_t c : {520, 888, 999, 1314, 3344, 9999}) EXPECT_TRUE(session::isCardCount(c)) << c;
  for (std::int32_t c : {1, 519, 521, 1000, 5920}) EXPECT_FALSE(session::isCardCount(c)) << c;
  // giftNoticeName drops '<' and '>' and keeps at most 30 characters, so 40 x's give 30.
  EXPECT_EQ(session::giftNoticeName("<b>阿七</b>"), "b阿七/b");
  EXPECT_EQ(session::giftNoticeName(std::string(40, 'x')), std::string(30, 'x'));
}

// Encoding and then decodeGiftShow gives back an equal record, so every field survives the round
// trip.
TEST(GiftRules, TheGiftShowRecordIsReadWhole) {
  proto::GiftShow s = show(kLetter, true, 1002, "早安");
  s.showKind = 6;
  const auto bytes = proto::encode(s);
  // The encoding has a fixed size of 160 bytes, checked at compile time.
  static_assert(sizeof(bytes) == 160);
  EXPECT_EQ(proto::decodeGiftShow(bytes), s);
  // The offsets the room reads on its own agree with the whole record.
  EXPECT_EQ(bytes[106], 6);
  EXPECT_EQ(bytes[152] | bytes[153] << 8, 1002);
  EXPECT_EQ(bytes[149], 1);
}

}  // namespace
