// The rules of the chat input: cleaning the editor's HTML, masking, emotion codes, the font
// description and its stored form, and the checks before sending.
#include <gtest/gtest.h>

#include <filesystem>

#include "base/ini_file.h"
#include "chat/chat_frame_state.h"
#include "chat/chat_input.h"
#include "chat/emotion_table.h"
#include "chat/send_rules.h"
#include "config/chat_cfg.h"

namespace chat {
namespace {

// Thirty-two characters, the length of an emotion code; kWink mixes digits and both letter cases
// so that matching on codes and file names is exercised across case.
const std::string kSmile(32, 'A');
const std::string kWink = "0123456789abcdef0123456789ABCDEF";

// Builds a table of two faces whose pictures resolve under the root "/rc/Picture/Emotion/", for
// example to /rc/Picture/Emotion/d/<id>.gif. The file check accepts every path, so neither face is
// dropped for a missing picture.
EmotionTable twoFaces() {
  std::string xml = "<?xml version=\"1.0\"?><FACESETTING><CUSTOMFACEGROUP name=\"默认\">"
                    "<FACE id=\"" + kSmile + "\" tip=\"笑\"><FILEORG>d/" + kSmile + ".gif</FILEORG>"
                    "<FILEFIXED>d/s.png</FILEFIXED></FACE>"
                    "<FACE id=\"" + kWink + "\" tip=\"眨眼\"><FILEORG>d/" + kWink + ".gif</FILEORG>"
                    "<FILEFIXED>d/w.png</FILEFIXED></FACE></CUSTOMFACEGROUP></FACESETTING>";
  std::string error;
  return EmotionTable::fromXml(xml, "/rc/Picture/Emotion/", error, [](const std::string&) { return true; });
}

// Each row pairs an editor document with the message text it must become.
TEST(CleanEditorHtml, UndoesTheEditorsWrapping) {
  struct Case {
    std::string in;
    std::string out;
  } cases[] = {
      {"<BODY contentEditable=true><P>&nbsp;hello</P></BODY>", "hello"},
      {"<body><p>one</p><p>two</p></body>", "one<BR>two"},
      {"<BODY>a\r\nb</BODY>", "ab"},
      {"<BODY><A href=\"http://x\">link</A> text</BODY>", "link text"},
      {"<body><P>&nbsp;&nbsp;x</P></body>", "&nbsp;x"},
      {"<bodyx>kept</bodyx>", "<bodyx>kept</bodyx>"},
      {"<b>bold</b><BR>next", "<b>bold</b><BR>next"},
  };
  for (const auto& c : cases) EXPECT_EQ(cleanEditorHtml(c.in), c.out) << c.in;
}

// Each matched character becomes one x, so "FOOL" gives four and the two-character word gives two.
// Text inside a tag, such as the face attribute, is not searched.
TEST(WordMask, MasksEachCharacterIgnoringCaseButNeverInsideTags) {
  WordMask mask("fool|坏蛋");
  ASSERT_TRUE(mask.valid());
  EXPECT_EQ(mask.mask("you FOOL, 坏蛋!"), "you xxxx, xx!");
  EXPECT_EQ(mask.mask("<font face=\"fool\">fool</font>"), "<font face=\"fool\">xxxx</font>");
  // An empty filter and a filter that fails to compile both leave the message as it was; valid()
  // reports the failed compile.
  EXPECT_EQ(WordMask("").mask("fool"), "fool");
  WordMask broken("(unclosed");
  EXPECT_FALSE(broken.valid());
  EXPECT_EQ(broken.mask("(unclosed"), "(unclosed");
  // The mask character is x, so masking "xx" changes nothing. The row checks that the empty
  // matches of "x*" neither insert characters nor stop the call from returning.
  WordMask empty("x*");
  EXPECT_EQ(empty.mask("axxb"), "axxb");
}

TEST(WordMask, AHostileFilterCannotMakeOneMessageExpensive) {
  // The first alternative backtracks about 2^n steps before the second one matches each "a".
  WordMask mask("(a+)+$|a");
  // Twelve letters cost about 2^12 = 4,096 steps on the first alternative.
  const std::string cheap = std::string(12, 'a') + "!";
  EXPECT_EQ(mask.mask(cheap), std::string(12, 'x') + "!");  // within the step limit: masked
  // About a million steps: more than the mask allows, though far fewer than the regular
  // expression library's own limit, which would let the search run on and mask it.
  const std::string costly = std::string(20, 'a') + "!";
  EXPECT_EQ(mask.mask(costly), costly);
}

TEST(EncodeEmotions, PicturesOfEmotionsBecomeCodesOthersStay) {
  EmotionTable faces = twoFaces();
  std::string smile = "<IMG src=\"file:///rc/Picture/Emotion/d/" + kSmile + ".gif\">";
  EXPECT_EQ(encodeEmotions(smile + "hi" + smile, faces), "{" + kSmile + "}hi{" + kSmile + "}");
  EXPECT_EQ(encodeEmotions("<img src='C:\\x\\" + kWink + ".GIF' >", faces), "{" + kWink + "}");
  // A picture whose name is no face id is kept, and a lone "<" that starts no tag is left as text.
  EXPECT_EQ(encodeEmotions("<img src=\"/a/other.gif\">", faces), "<img src=\"/a/other.gif\">");
  EXPECT_EQ(encodeEmotions("a < b", faces), "a < b");
}

// The full send path: clean the editor HTML, mask "Bad" as "xxx" regardless of case, turn the face
// picture into its code, then drop the trailing space.
TEST(ChatMessage, CleansMasksEncodesAndTrims) {
  EmotionTable faces = twoFaces();
  WordMask mask("bad");
  std::string body = "<BODY><P>&nbsp;Bad day <img src=\"/rc/Picture/Emotion/d/" + kSmile +
                     ".gif\"> </P></BODY>";
  EXPECT_EQ(chatMessage(body, faces, mask), "xxx day {" + kSmile + "}");
  // A paragraph holding only &nbsp; cleans to nothing, so the message is empty.
  EXPECT_EQ(chatMessage("<BODY><P>&nbsp;</P></BODY>", faces, mask), "");
}

// Codes match regardless of case: the upper- and lower-case smile both become its picture, while a
// well-formed code for no known face stays as text.
TEST(DecodeEmotions, KnownCodesWithPicturesBecomePicturesAnyCase) {
  EmotionTable faces = twoFaces();
  auto all = [](const std::string&) { return true; };
  std::string lowerSmile(32, 'a');
  std::string out = faces.decodeEmotions("{" + kSmile + "}x{" + lowerSmile + "}{" + std::string(32, 'B') + "}", all);
  std::string img = "<IMG src=\"/rc/Picture/Emotion/d/" + kSmile + ".gif\">";
  EXPECT_EQ(out, img + "x" + img + "{" + std::string(32, 'B') + "}");
  auto none = [](const std::string&) { return false; };
  // The picture check decides too: if it refuses the file, the code is left as written.
  EXPECT_EQ(faces.decodeEmotions("{" + kSmile + "}", none), "{" + kSmile + "}");
  // A 31-character code is not a code at all and stays as text.
  EXPECT_EQ(faces.decodeEmotions("{" + kSmile.substr(1) + "}", all), "{" + kSmile.substr(1) + "}");
}

TEST(EmotionCodes, RoundTripThroughEditorAndScreen) {
  EmotionTable faces = twoFaces();
  auto all = [](const std::string&) { return true; };
  for (const std::string& id : {kSmile, kWink}) {
    const EmotionInfo* face = faces.findEmotion(id);
    ASSERT_NE(face, nullptr);
    std::string sent = chatMessage("<body><img src=\"file://" + face->fileOrg + "\" ></body>", faces, WordMask());
    EXPECT_EQ(sent, "{" + id + "}");
    EXPECT_EQ(faces.decodeEmotions(sent, all), "<IMG src=\"" + face->fileOrg + "\">");
  }
}

// Angle brackets and ampersands are escaped, and CR LF becomes one <br>.
TEST(PlainTextAsHtml, PastedMarkupShowsAsText) {
  EXPECT_EQ(plainTextAsHtml("<b>x</b> & y\r\nz"), "&lt;b&gt;x&lt;/b&gt; &amp; y<br>z");
}

// Styles are bits: bold, italic, underline and strike-out together make 15.
TEST(FontDesc, StylesTextAndFontMarkup) {
  EXPECT_EQ(fontStylesText(kFontBold | kFontUnderline), "fsBold,fsUnderline,");
  EXPECT_EQ(parseFontStyles("fsBold,fsUnderline,"), kFontBold | kFontUnderline);
  EXPECT_EQ(fontStylesText(15), "fsBold,fsItalic,fsUnderline,fsStrikeOut");
  // A list with none of the names parses to no styles.
  EXPECT_EQ(parseFontStyles("[]"), 0);
  // The colour's low byte is printed first: 0x0000FF comes out as #FF0000. Style 15 gives "italic
  // bold" and both line decorations.
  EXPECT_EQ(formatFontHtml({"宋体", 9, 0x0000FF, 15}, "m"),
            "<font style=\"font:italic bold 9pt; text-decoration: underline line-through; color:#FF0000; "
            "font-family: 宋体;\">m</font>");
  // A name holding a quote, semicolon or brace is refused as a whole, giving an empty name; a
  // plain name only loses its outer spaces.
  EXPECT_EQ(safeFontName("Arial\";}x"), "");
  EXPECT_EQ(safeFontName(" Microsoft YaHei "), "Microsoft YaHei");
}

TEST(FontDesc, StoredInFontConfigAndReadBack) {
  base::IniFile ini = base::IniFile::fromBytes("");
  // An empty file yields the default font: 宋体, size 12, colour 0, no styles.
  EXPECT_EQ(loadFontConfig(ini), (FontDesc{"宋体", 12, 0, 0}));
  FontDesc font{"黑体", 16, 0x00FF00, kFontBold | kFontUnderline};
  saveFontConfig(ini, font);
  EXPECT_EQ(ini.readString("FONTCONFIG", "FontStyles"), "fsBold,fsUnderline,");
  // Saving and reading back through the file's bytes must give back every field.
  EXPECT_EQ(loadFontConfig(base::IniFile::fromBytes(ini.toBytes())), font);
}

TEST(ChatSendRules, EachRefusalAndTheInterval) {
  // All rows share one clock; each row gets its own rules object, so no row sees an interval left
  // by another.
  base::FakeClock clock(5000);
  const SenderFacts registered{kLevelRegistered, 0, false};
  const SenderFacts guest{kLevelGuest, 0, false};
  const SenderFacts member{3, 0, false};
  // The room bits, read from the rows below: 1 registered public, 2 registered whisper, 4 guest
  // public, 8 guest whisper; 0xF allows all. The second field is the interval.
  const RoomChatRules open{0xF, 0};
  struct Case {
    bool present;
    bool whisper;
    SenderFacts sender;
    RoomChatRules room;
    std::string refusal;  // empty: passes
  } cases[] = {
      {false, false, member, open, "此人已不在房间！"},
      {true, false, {3, 0, true}, open, "您已被禁言，不能发送聊天消息！"},
      {true, false, registered, {0xE, 0}, "本房间不允许注册用户公聊！您所发送的信息未发出！"},
      {true, true, registered, {0xD, 0}, "本房间不允许注册用户私聊！您所发送的信息未发出！"},
      {true, false, guest, {0xB, 0}, "本房间不允许游客公聊！您所发送的信息未发出！"},
      {true, true, guest, {0x7, 0}, "本房间不允许游客私聊！您所发送的信息未发出！"},
      {true, false, {kLevelRegistered, 2, false}, {0, 0}, ""},
      {true, true, member, {0, 0}, ""},
      {true, false, registered, open, ""},
  };
  for (const auto& c : cases) {
    ChatSendRules rules(clock);
    auto refusal = rules.check(c.present, c.whisper, c.sender, c.room);
    if (c.refusal.empty()) {
      EXPECT_FALSE(refusal) << refusal->text;
    } else {
      ASSERT_TRUE(refusal) << c.refusal;
      // Every refusal from check carries code 3 and goes to the private screen.
      EXPECT_EQ(*refusal, (Refusal{c.refusal, 3, Screen::kPrivate}));
    }
  }
}

TEST(ChatSendRules, IntervalCountsFromEntryAndFromEachMessageThatPasses) {
  // 0xFFFFF000 is 4,096 ticks short of the 32-bit wrap, so the first interval wraps: elapsed time
  // must be taken as an unsigned difference.
  base::FakeClock clock(0xFFFFF000u);  // across the tick's wrap
  ChatSendRules rules(clock);
  // An interval of 5 matches 5,000 clock ticks: 4,999 ticks after entering is refused, 5,000
  // passes.
  RoomChatRules room{0xF, 5};
  SenderFacts guest{kLevelGuest, 0, false};
  rules.enteredRoom();
  clock.advance(4999);
  auto refusal = rules.check(true, false, guest, room);
  ASSERT_TRUE(refusal);
  EXPECT_EQ(refusal->text, "注册用户的公聊间隔时间还没有到！您所发送的信息未发出！");
  clock.advance(1);
  EXPECT_FALSE(rules.check(true, false, guest, room));
  // The check at 184 passed, so the next one starts a new 5,000-tick wait; 4,000 ticks later it is
  // refused.
  clock.advance(4000);
  EXPECT_TRUE(rules.check(true, true, guest, room));  // a refusal does not restart it
  // 5,000 ticks after the pass at 184 it passes again, whisper or not, because the refusal at 186
  // did not move the start.
  clock.advance(1000);
  EXPECT_FALSE(rules.check(true, true, guest, room));

  // A nonzero second SenderFacts field skips the interval even right after entering.
  ChatSendRules withRole(clock);
  withRole.enteredRoom();
  EXPECT_FALSE(withRole.check(true, false, SenderFacts{kLevelGuest, 1, false}, room));
}

TEST(Pacers, FunWordsAndDiceCountDownInWholeSeconds) {
  // The fun word interval is 2,000 ticks, counted from the last check that passed (tick 100).
  base::FakeClock clock(100);
  FunWordPacer fun(clock);
  EXPECT_FALSE(fun.check());
  clock.advance(500);
  // 1,500 ticks are left; the seconds are rounded up, so the text says 2.
  EXPECT_EQ(fun.check(), (Refusal{"发送系统语言时间间隔为2秒，现在还有2秒。", 2, Screen::kPublic}));
  clock.advance(1000);
  // 500 ticks are left, which rounds up to 1 second.
  EXPECT_EQ(fun.check()->text, "发送系统语言时间间隔为2秒，现在还有1秒。");
  clock.advance(500);
  EXPECT_FALSE(fun.check());

  // Dice need level 3; the registered user's refusal goes to the private screen with code 1 and
  // does not start the interval.
  DicePacer dice(clock);
  EXPECT_EQ(dice.check({kLevelRegistered, 0, false}), (Refusal{"提示：您的等级不够，请升级VIP！", 1, Screen::kPrivate}));
  SenderFacts vip{3, 0, false};
  EXPECT_FALSE(dice.check(vip));
  // The interval is 5,000 ticks: 1,200 after the pass, 3,800 are left, shown rounded up as 4
  // seconds.
  clock.advance(1200);
  EXPECT_EQ(dice.check(vip), (Refusal{"骰子时间间隔为5秒，现在还有4秒。", 2, Screen::kPublic}));
  clock.advance(3800);
  EXPECT_FALSE(dice.check(vip));
}

TEST(CutChatText, AtMostAThousandGbkBytesAtACharacter) {
  EXPECT_FALSE(cutChatText("short").wasCut);
  std::string wide;
  // In UTF-8 each "中" is 3 bytes, in GBK 2, so the limit counts GBK bytes while the result's size
  // counts UTF-8 bytes.
  for (int i = 0; i < 501; ++i) wide += "中";  // 1,002 GBK bytes
  CutText cut = cutChatText("a" + wide);
  EXPECT_TRUE(cut.wasCut);
  // "a" plus 500 characters would be 1,001 GBK bytes, over the limit, so the cut falls after 499
  // characters: 999 GBK bytes, 1 + 1,497 = 1,498 UTF-8 bytes.
  EXPECT_EQ(cut.text.size(), 1 + 499 * 3u);  // "a" + 499 characters = 999 bytes
}

TEST(OutgoingChat, EmptyNeverGoesAndWhisperNeedsAUser) {
  // Empty text makes no message at all; a whisper needs a nonzero recipient, so recipient 0 sends
  // publicly even when whisper is ticked.
  EXPECT_FALSE(makeOutgoingChat("", 5, true, {}, false));
  EXPECT_FALSE(makeOutgoingChat("hi", 0, true, {}, false)->whisper);
  EXPECT_TRUE(makeOutgoingChat("hi", 5, true, {}, false)->whisper);
  EXPECT_FALSE(makeOutgoingChat("hi", 5, false, {}, false)->whisper);
}

TEST(RecipientList, ChoosingTheSameUserTwiceAddsOneItem) {
  // A new list holds one item: id 0, named 大家.
  RecipientList list;
  EXPECT_EQ(list.recipientId(), 0);
  EXPECT_EQ(list.items()[0].nick, "大家");
  list.selectRecipient(7, std::string(40, 'n'));
  list.selectRecipient(8, "b");
  // Choosing 7 again selects the existing item, so there are three items, not four, and its first
  // name stays.
  list.selectRecipient(7, "renamed");
  EXPECT_EQ(list.items().size(), 3u);
  EXPECT_EQ(list.recipientId(), 7);
  // Names are cut to 30 bytes: the 40-byte name keeps 30.
  EXPECT_EQ(list.items()[1].nick.size(), 30u);
  list.selectIndex(0);
  EXPECT_EQ(list.recipientId(), 0);
}

TEST(AutoReply, AnswersOnlyAddressedHumanMessages) {
  // setText keeps the text of the first line with its tags removed.
  AutoReply reply;
  reply.setText("<b>稍后回复</b>\r\nsecond line");
  EXPECT_EQ(reply.text(), "稍后回复");
  EXPECT_FALSE(reply.replyTo(2, 1, 1, false));  // not enabled
  reply.enabled = true;
  // The reply goes to the first argument, and only when the second and third arguments match and
  // the fourth is false.
  EXPECT_EQ(reply.replyTo(2, 1, 1, false), 2);
  EXPECT_FALSE(reply.replyTo(2, 1, 1, true));
  EXPECT_FALSE(reply.replyTo(2, 3, 1, false));
  // Empty text turns replying off even while enabled.
  reply.setText("");
  EXPECT_FALSE(reply.replyTo(2, 1, 1, false));
}

class ChatSettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps separate test runs apart; the "10001" folder is the user folder, where
    // each user's Config.ini is written.
    home_ = std::filesystem::temp_directory_path() / ("rc_chatset_" + std::to_string(::getpid()));
    std::filesystem::create_directories(home_ / "10001");
  }
  void TearDown() override { std::filesystem::remove_all(home_); }
  std::filesystem::path home_;
};

TEST_F(ChatSettingsTest, EachItemStoresItsKeyAndTakesEffect) {
  // The config is built over the temporary home, so nothing is read from or written to the real
  // user files.
  config::ChatCfg cfg(home_.string() + "/", {}, home_ / "keys");
  cfg.currentUserId = 10001;
  EmotionTable faces;
  ChatLines lines(home_.string() + "/", faces);
  ChatRouter router(lines);
  ChatSettings settings(cfg, router);
  settings.applyFromConfig();
  // On a fresh config no item is checked, and the public screen scrolls.
  for (ChatSetting s : kAllChatSettings) EXPECT_FALSE(settings.isChecked(s)) << chatSettingCaption(s);
  EXPECT_TRUE(router.publicScreen().autoScroll);

  for (ChatSetting s : kAllChatSettings) settings.toggle(s);
  base::IniFile stored(home_ / "10001" / "Config.ini");
  for (ChatSetting s : kAllChatSettings) {
    EXPECT_TRUE(settings.isChecked(s)) << chatSettingCaption(s);
    // The two no-scroll items are stored inverted: checked means the stored value is false. Every
    // other item stores true when checked.
    bool inverted = s == ChatSetting::kNoScrollPublic || s == ChatSetting::kNoScrollPrivate;
    EXPECT_EQ(stored.readBool("Set", chatSettingKey(s), !inverted), !inverted) << chatSettingKey(s);
  }
  // Checking every item stops both screens, hides gift and enter/leave lines, and turns off gift
  // sound, flash and horn.
  EXPECT_FALSE(router.publicScreen().autoScroll);
  EXPECT_FALSE(router.privateScreen().autoScroll);
  EXPECT_TRUE(router.hideGiftMessages);
  EXPECT_TRUE(router.hideEnterLeave);
  EXPECT_FALSE(settings.giftSoundEnabled());
  EXPECT_FALSE(settings.flashEnabled());
  EXPECT_FALSE(settings.hornEnabled());
  EXPECT_STREQ(chatSettingCaption(ChatSetting::kHideFlash), "屏蔽Flash");
}

TEST_F(ChatSettingsTest, SettingAStateTwiceKeepsIt) {
  config::ChatCfg cfg(home_.string() + "/", {}, home_ / "keys");
  cfg.currentUserId = 10001;
  EmotionTable faces;
  ChatLines lines(home_.string() + "/", faces);
  ChatRouter router(lines);
  ChatSettings settings(cfg, router);
  settings.applyFromConfig();
  // A floating button stopped the scrolling without storing it; the menu item then shows
  // checked, and choosing it stores "scrolling on" rather than flipping the stored value.
  router.publicScreen().autoScroll = false;
  // Setting unchecked stores scrolling on and starts the screen again, whatever the screen's own
  // flag said before.
  settings.setChecked(ChatSetting::kNoScrollPublic, false);
  EXPECT_TRUE(router.publicScreen().autoScroll);
  EXPECT_TRUE(cfg.isRollPub());
  // setChecked sets a state and does not flip it, so calling it twice leaves the horn hidden and
  // stored as true.
  for (int i = 0; i < 2; ++i) settings.setChecked(ChatSetting::kHideHorn, true);
  EXPECT_TRUE(settings.isChecked(ChatSetting::kHideHorn));
  EXPECT_TRUE(base::IniFile(home_ / "10001" / "Config.ini").readBool("Set", "IsMessageLaba", false));
}

// Each floating "滚屏" button stops its own screen without storing it; changing any other
// item of the menu leaves both screens as the buttons set them.
TEST_F(ChatSettingsTest, AnItemLeavesTheScreensScrollingAlone) {
  config::ChatCfg cfg(home_.string() + "/", {}, home_ / "keys");
  cfg.currentUserId = 10001;
  EmotionTable faces;
  ChatLines lines(home_.string() + "/", faces);
  ChatRouter router(lines);
  ChatSettings settings(cfg, router);
  settings.applyFromConfig();
  // Each item is toggled on and back off, so the loop ends with the settings as they began.
  for (ChatSetting s : kAllChatSettings) {
    router.publicScreen().autoScroll = false;
    router.privateScreen().autoScroll = false;
    settings.toggle(s);
    // (A scrolling item checked stops its own screen, as the button had.)
    EXPECT_FALSE(router.publicScreen().autoScroll) << chatSettingCaption(s);
    EXPECT_FALSE(router.privateScreen().autoScroll) << chatSettingCaption(s);
    settings.toggle(s);
  }
  // Unchecking a scrolling item starts its screen again, and only that one.
  router.publicScreen().autoScroll = false;
  router.privateScreen().autoScroll = false;
  // Unchecking the private no-scroll item restarts only the private screen; the public screen
  // stays stopped, though both are stored as scrolling.
  settings.setChecked(ChatSetting::kNoScrollPrivate, false);
  EXPECT_FALSE(router.publicScreen().autoScroll);
  EXPECT_TRUE(router.privateScreen().autoScroll);
  EXPECT_TRUE(cfg.isRollPub());
  EXPECT_TRUE(cfg.isRollPri());
}

// The first button follows the exchange right alone; the other two are shown for levels 1 and 15
// and hidden for the guest level 16.
TEST(RightsButtons, ExchangeByTheRightRechargeAndGiftListForRegisteredUsers) {
  struct Case {
    bool exchangeRight;
    std::uint8_t level;
    RightsButtons shown;
  } cases[] = {
      {false, 15, {false, true, true}},
      {true, 15, {true, true, true}},
      {true, 1, {true, true, true}},
      {false, 16, {false, false, false}},  // a guest
      {true, 16, {true, false, false}},    // a room's rights may still grant a guest the exchange
  };
  for (const Case& c : cases) EXPECT_EQ(rightsButtons(c.exchangeRight, c.level), c.shown) << int(c.level);
}

// The file is prefix + room number + ".jpg"; a relative prefix is joined to the program folder, an
// absolute one is used as it is.
TEST(PublicBackground, PrefixRoomNumberAndJpgBelowTheProgramFolder) {
  struct Case {
    const char* prefix;
    proto::RoomId room;
    const char* file;
  } cases[] = {
      {"Picture/Room/Back/", 1003, "/opt/rc/Picture/Room/Back/1003.jpg"},
      {"/srv/pictures/room", 7, "/srv/pictures/room7.jpg"},
      {"", 1003, ""},
      // The screens fetch nothing from other machines.
      {"http://pictures.example/room/", 1003, ""},
      {"HTTPS://pictures.example/", 1003, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(publicBackgroundFile(c.prefix, c.room, "/opt/rc/"), c.file) << c.prefix;
  }
}

}  // namespace
}  // namespace chat
