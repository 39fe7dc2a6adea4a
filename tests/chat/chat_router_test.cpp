// Which screen each line reaches, under each switch, and the screens' row limits.
#include <gtest/gtest.h>

#include <functional>

#include "chat/chat_router.h"
#include "chat/emotion_table.h"
#include "chat/phrase_list.h"

namespace chat {
namespace {

// Own user id, set on lines_ by the fixture; chats, gifts, seals and lucky wins that involve it
// are expected on the private screen.
constexpr std::int32_t kMe = 10001;

// Records every ScreenSink callback so a test can see what the screen told its view: how many
// clears there were, each appended HTML line with its scroll flag, and the last background file
// named.
struct RecordingSink : ScreenSink {
  int cleared = 0;
  std::vector<std::pair<std::string, bool>> appended;
  std::string background;
  void screenCleared() override { ++cleared; }
  void lineAppended(const std::string& html, bool scroll) override { appended.emplace_back(html, scroll); }
  void backgroundChanged(const std::string& file) override { background = file; }
};

// Both router limits are checked. Appending exactly `limit` rows never clears. The next append
// clears first and then adds, so the count drops back to 1 rather than becoming limit + 1.
TEST(ScreenModel, ReachingTheRowLimitEmptiesTheScreenBeforeTheNextLine) {
  for (std::uint16_t limit : {ChatRouter::kPublicMaxRow, ChatRouter::kPrivateMaxRow}) {
    ScreenModel screen(limit);
    RecordingSink sink;
    screen.setSink(&sink);
    for (int i = 0; i < limit; ++i) screen.append({LineKind::kSystem, "l" + std::to_string(i), {}});
    EXPECT_EQ(sink.cleared, 0);
    EXPECT_EQ(screen.rowCount(), limit);
    // The clear happens inside this append, before "last" is stored, which is why "last" is the
    // only row left afterwards.
    screen.append({LineKind::kSystem, "last", {}});
    EXPECT_EQ(sink.cleared, 1);
    EXPECT_EQ(screen.rowCount(), 1u);
    ASSERT_EQ(screen.rows().size(), 1u);
    EXPECT_EQ(screen.rows().front(), "last");
  }
}

// disReceChat drops public chat and whispers, and disReceComeAndOut drops leave lines; append
// returns false for them and the sink never hears of them. A gift line is covered by neither
// switch.
TEST(ScreenModel, SwitchesDropTheirKindsAndScrollFollowsAutoScroll) {
  ScreenModel screen;
  RecordingSink sink;
  screen.setSink(&sink);
  screen.disReceChat = true;
  screen.disReceComeAndOut = true;
  EXPECT_FALSE(screen.append({LineKind::kPublicChat, "c", {}}));
  EXPECT_FALSE(screen.append({LineKind::kWhisper, "w", {}}));
  EXPECT_FALSE(screen.append({LineKind::kOutRoom, "o", {}}));
  EXPECT_TRUE(screen.append({LineKind::kGive, "g", {}}));
  // The scroll flag is read at each append. The first stored line therefore scrolled under
  // autoScroll's default, and this later line does not.
  screen.autoScroll = false;
  // The third field of a line reaches the sink as a background change.
  EXPECT_TRUE(screen.append({LineKind::kHorn, "h", "/rc/bg.png"}));
  ASSERT_EQ(sink.appended.size(), 2u);
  EXPECT_TRUE(sink.appended[0].second);
  EXPECT_FALSE(sink.appended[1].second);
  EXPECT_EQ(sink.background, "/rc/bg.png");
}

// A limit of 0 means the screen is never cleared, so rowCount keeps counting every append. The row
// list itself stops growing at kMaxKeptRows, here 10 rows short of the count.
TEST(ScreenModel, WithoutALimitItNeverClearsButKeepsABoundedModel) {
  ScreenModel screen(0);
  for (std::size_t i = 0; i < ScreenModel::kMaxKeptRows + 10; ++i) screen.append({LineKind::kSystem, "x", {}});
  EXPECT_EQ(screen.rowCount(), ScreenModel::kMaxKeptRows + 10);
  EXPECT_EQ(screen.rows().size(), ScreenModel::kMaxKeptRows);
}

// The members are built in declaration order: emotions_ before lines_, which uses it, and lines_
// before router_, which is given it.
class RouterTest : public ::testing::Test {
 protected:
  // ChatLines gets "/rc/" as home and a file check that always answers no.
  RouterTest() : lines_("/rc/", emotions_, [](const std::string&) { return false; }), router_(lines_) {
    lines_.setOwnUserId(kMe);
    rose_.giftName = "玫瑰";
    rose_.unitName = "朵";
  }
  EmotionTable emotions_;
  ChatLines lines_;
  ChatRouter router_;
  gifts::GiftItem rose_;
};

// Each case sets both hide switches, makes one router call and compares the screen it returns. The
// row counts before and after must show exactly one new row on that screen and none on the other.
// nullopt means nothing was shown anywhere, for example a whisper between two other users.
TEST_F(RouterTest, EachLineReachesItsScreen) {
  using R = std::optional<Screen>;
  const R pub = Screen::kPublic;
  const R pri = Screen::kPrivate;
  const R none = std::nullopt;
  CustomWord words("/rc/");
  words.setWords({"a=x"});
  // toMe and fromMe differ from others only in having kMe on one side, and that alone sends them
  // to the private screen.
  ChatMessage toMe{2, "B", kMe, "Me", false, {}, "hi", "1:00:00", "", ""};
  ChatMessage fromMe{kMe, "Me", 2, "B", true, {}, "hi", "1:00:00", "", ""};
  ChatMessage others{2, "B", 3, "C", false, {}, "hi", "1:00:00", "", ""};
  ChatMessage othersWhisper = others;
  othersWhisper.whisper = true;
  GiftEvent toMeGift{2, "B", kMe, "Me", 1, &rose_, false, {}};
  GiftEvent othersGift{2, "B", 3, "C", 1, &rose_, false, {}};

  // hideGifts and hideEnter are copied into router_ before route runs. Note that "gift to me,
  // hidden", "gift elsewhere to me, hidden" and "lucky win, mine" still show despite hideGifts.
  // Mic moves to 2 and 5 go private, while moves to 1 or from 1 to 6 go public.
  struct Case {
    const char* name;
    bool hideGifts;
    bool hideEnter;
    std::function<R()> route;
    R expected;
  } cases[] = {
      {"chat to me", false, false, [&] { return router_.chat(toMe); }, pri},
      {"chat from me", false, false, [&] { return router_.chat(fromMe); }, pri},
      {"chat between others", false, false, [&] { return router_.chat(others); }, pub},
      {"whisper between others", false, false, [&] { return router_.chat(othersWhisper); }, none},
      {"flower to me", false, false, [&] { return router_.flowerWord(2, "B", kMe, "Me", 100, words, {}); }, pri},
      {"flower to others", false, false, [&] { return router_.flowerWord(2, "B", 3, "C", 100, words, {}); }, pub},
      {"fun word to me", false, false, [&] { return router_.funWord(2, "B", kMe, "Me", 200, words); }, pri},
      {"fun word to others", false, false, [&] { return router_.funWord(2, "B", 3, "C", 200, words); }, pub},
      {"system to private", false, false, [&] { return router_.systemLine(3, Screen::kPrivate, "x"); }, pri},
      {"room notice to public", false, false, [&] { return router_.roomNotice(Screen::kPublic, "x"); }, pub},
      {"user left", false, false, [&] { return router_.userLeft(2, "B"); }, pub},
      {"user entered", false, false, [&] { return router_.userEntered(2, "B进入房间"); }, pub},
      {"user entered, hidden", false, true, [&] { return router_.userEntered(2, "B进入房间"); }, none},
      {"user without entry text", false, false, [&] { return router_.userEntered(2, ""); }, none},
      {"gift to others", false, false, [&] { return router_.gift(Screen::kPublic, ChatRouter::GiftLine::kPlain, othersGift); }, pub},
      {"gift to others, hidden", true, false, [&] { return router_.gift(Screen::kPublic, ChatRouter::GiftLine::kPicture, othersGift); }, none},
      {"gift to me, hidden", true, false, [&] { return router_.gift(Screen::kPrivate, ChatRouter::GiftLine::kPlain, toMeGift); }, pri},
      {"gift elsewhere to me, hidden", true, false, [&] { return router_.giftElsewhere(Screen::kPublic, toMeGift, 5); }, pub},
      {"progress, hidden", true, false, [&] { return router_.giftProgress(Screen::kPublic, toMeGift, 1, 1); }, none},
      {"progress", false, false, [&] { return router_.giftProgress(Screen::kPublic, toMeGift, 1, 1); }, pub},
      {"fireworks, hidden", true, false, [&] { return router_.fireworks(Screen::kPublic, 2, "B", 1, 0, rose_, false); }, none},
      {"fireworks", false, false, [&] { return router_.fireworks(Screen::kPublic, 2, "B", 1, 0, rose_, false); }, pub},
      {"lucky win, mine", true, false, [&] { return router_.luckyWin(kMe, "Me", rose_, 2, 2, false); }, pri},
      {"lucky win, another's", false, false, [&] { return router_.luckyWin(2, "B", rose_, 2, 2, false); }, pub},
      {"mic to private 2", false, false, [&] { return router_.micChange(2, "B", 0, 2); }, pri},
      {"mic to private 5", false, false, [&] { return router_.micChange(2, "B", 0, 5); }, pri},
      {"mic to public", false, false, [&] { return router_.micChange(2, "B", 0, 1); }, pub},
      {"mic to queue", false, false, [&] { return router_.micChange(2, "B", 1, 6); }, pub},
      {"seal on me", false, false, [&] { return router_.sealAdded(2, "B", kMe, "Me", "", {}); }, pri},
      {"seal by me", false, false, [&] { return router_.sealAdded(kMe, "Me", 3, "C", "", {}); }, pri},
      {"seal between others", false, false, [&] { return router_.sealAdded(2, "B", 3, "C", "", {}); }, pub},
      {"seal expired on others", false, false, [&] { return router_.sealRemoved(0, "", 3, "C", "", {}); }, pub},
      {"seal removed from me", false, false, [&] { return router_.sealRemoved(0, "", kMe, "Me", "", {}); }, pri},
      {"castle lord", false, false, [&] { return router_.castleLordEnters(false, 2, "B", "/k.png"); }, pub},
      {"castle taken", false, false, [&] { return router_.castleTaken(2, "B", 3, "C", 1, {}); }, pri},
      {"castle defence", false, false, [&] { return router_.castleDefence(2, "B", 3, "C", 1, 2, {}); }, pri},
      {"castle vacant", false, false, [&] { return router_.castleVacant(); }, pri},
      {"week star", false, false, [&] { return router_.weekStar(lines_.showWeekStar("%S", rose_, "周星", "B", 2)); }, pub},
      {"dice", false, false, [&] { return router_.dice(2, "B", 1, 2); }, pub},
      {"welcome", false, false, [&] { return router_.rawPrivate(lines_.welcomeLine("", "hi")); }, pri},
  };
  // The switches are reset on every pass, so no case inherits hiding from the one before it.
  for (const auto& c : cases) {
    router_.hideGiftMessages = c.hideGifts;
    router_.hideEnterLeave = c.hideEnter;
    // Both screens keep the rows of earlier cases, so only the difference made by this one call is
    // compared.
    std::size_t pubRows = router_.publicScreen().rowCount();
    std::size_t priRows = router_.privateScreen().rowCount();
    EXPECT_EQ(c.route(), c.expected) << c.name;
    // For example, "seal removed from me" expects pri: the public difference must be 0 and the
    // private difference 1.
    EXPECT_EQ(router_.publicScreen().rowCount() - pubRows, c.expected == pub ? 1u : 0u) << c.name;
    EXPECT_EQ(router_.privateScreen().rowCount() - priRows, c.expected == pri ? 1u : 0u) << c.name;
  }
}

// An entry line is wrapped in the SystemMsg2 system-prompt div, with a Welcome link for the same
// id (20002) after a non-breaking space. siteName is written into the vacant-castle text.
TEST_F(RouterTest, EntryLineCarriesTheWelcomeLinkAndCastleLinesNameTheSite) {
  router_.siteName = "星城";
  router_.userEntered(20002, "<a href=\"link[UserInfo:20002]\">B(20002)</a>进入房间");
  EXPECT_EQ(router_.publicScreen().rows().back(),
            "<div class=\"SystemMsg2\"><span class=\"part1\">【系统提示】：</span><span class=\"part2\">"
            "<a href=\"link[UserInfo:20002]\">B(20002)</a>进入房间&nbsp;<a href=\"link[Welcome:20002]\">"
            "<font color=\"#0000FF\">欢迎</font></a></span></div>");
  router_.castleVacant();
  EXPECT_NE(router_.privateScreen().rows().back().find("现在星城城堡"), std::string::npos);
  // clearBoth empties both screens, so the two counts sum to zero.
  router_.clearBoth();
  EXPECT_EQ(router_.publicScreen().rowCount() + router_.privateScreen().rowCount(), 0u);
}

// disReceChat set on the public screen alone drops a chat between others: the router returns
// nullopt and the screen stays empty.
TEST_F(RouterTest, DisReceChatOnAScreenDropsChatThere) {
  router_.publicScreen().disReceChat = true;
  ChatMessage others{2, "B", 3, "C", false, {}, "hi", "1:00:00", "", ""};
  EXPECT_EQ(router_.chat(others), std::nullopt);
  EXPECT_EQ(router_.publicScreen().rowCount(), 0u);
}

}  // namespace
}  // namespace chat
