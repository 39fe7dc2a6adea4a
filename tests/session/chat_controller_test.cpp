// The chat controller between a real room session (fake clock, recorded datagrams) and the two
// screen models: which screen each received record reaches, what the send path refuses and
// what it sends, the row limit, auto replies and the pacing of fun words and dice.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/clock.h"
#include "base/gbk.h"
#include "session/room/chat_controller.h"
#include "chat/emotion_table.h"
#include "chat/phrase_list.h"
#include "config/type_cfg.h"
#include "gifts/gift_catalogue.h"
#include "session/hall/hall_shared.h"
#include "proto/record.h"
#include "proto/records.h"
#include "room_fixture.h"
#include "user_fixtures.h"

namespace {

using session::ChatController;
using chat::Screen;
using session_test::kOwnId;
using session_test::kRoomId;
using session_test::U;

// A room that lets everybody chat in public and in private.
proto::RoomInfo openRoom() {
  proto::RoomInfo info = session_test::demoRoom();
  // All four chat bits set; the refusal cases later clear bit 0 to stop registered users' public
  // chat and bit 2 to stop guests', so this room refuses neither.
  info.chatBits = 0xF;
  return info;
}

// The gift catalogue of the star lines: gift 5, "玫瑰".
gifts::GiftCatalogue starGifts() {
  // One gift item encoded and parsed back as the whole catalogue: star lines naming gift 5 resolve
  // to "玫瑰", while gift 99 in the arrival test finds no entry.
  gifts::GiftItem rose;
  rose.giftId = 5;
  rose.giftName = "玫瑰";
  rose.unitName = "朵";
  std::string error;
  return gifts::GiftCatalogue::fromBytes(gifts::encodeGiftItem(rose), error);
}

// An entered room whose list holds the own user (500, "me"), 7 ("阿七") and 9 ("阿九"). It
// is entered as the hall opens rooms: with the forbidden word "badword", entry templates
// (none until a test adds some) and the hall's data.
struct ChatRoom {
  // Level 15 is the registered user of the refusal cases, 16 the guest and 3 the one allowed to
  // throw dice. The member initialisers run in declaration order, so setup() can take the
  // addresses of emotions, flowers, funWords, giftCatalogue and hall, which are declared above
  // controller and already built. The harness gets the controller as its hook.
  explicit ChatRoom(std::uint8_t ownLevel = 15, proto::RoomInfo info = openRoom(),
                    bool ownBanned = false)
      : controller(clock, setup()), h(clock, session::RoomHooks{&controller, nullptr, nullptr, nullptr}) {
    // Attached before entering, so the controller sees the entry and the first user list.
    controller.attach(h.room());
    // The word lists must be filled before any record arrives: the receive cases expect index 100
    // to show this flower text and index 200 this fun word, while 205 has no text and shows
    // nothing.
    flowers.setWords({"玫瑰=送你一朵玫瑰"});
    funWords.setWords({"拥抱=[%user%]抱了抱[%userto%]"});
    session::RoomEntry entry;
    entry.roomId = static_cast<std::int32_t>(info.roomId);
    entry.self = session_test::demoSelf(ownLevel);
    entry.room = info;
    entry.wordFilter = "badword";
    entry.roles = roles;
    entry.hall = &hall;
    // Entering with the forbidden word "badword" is what later turns "BadWord" in a typed message
    // into seven x's.
    h.enter(entry);
    proto::RoomUserList list;
    list.roomId = kRoomId;
    // Only 500, 7 and 9 are listed, so ids such as 44 and 12 count as unlisted until a test adds
    // them.
    list.users = {U(kOwnId).nick("me").level(ownLevel).banned(ownBanned).get(),
                  U(7).nick("阿七").get(), U(9).nick("阿九").get()};
    receive(proto::build(list));
    // Entry and the list may already have drawn rows and sent datagrams; clearing both lets each
    // test count only its own.
    controller.clearChatScreens();
    h.sent.clear();
  }
  session::ChatControllerSetup setup() {
    session::ChatControllerSetup s;
    s.programFolder = "/opt/rc/";
    s.emotions = &emotions;
    s.flowerWords = &flowers;
    s.funWords = &funWords;
    s.gifts = &giftCatalogue;
    s.siteName = "龙城";
    // A fixed time of day makes "9:05:07" appear in sent chat records and in the castle line.
    s.timeOfDay = [] { return chat::TimeOfDay{9, 5, 7}; };
    s.exists = [](const std::string&) { return false; };
    return s;
  }
  // Each step moves the fake clock 30 ms before the harness tick that handles queued messages, so
  // time-based checks see time pass.
  void step(base::TickMs ms = 30) {
    clock.advance(ms);
    h.tick();
  }
  // One queued message followed by one step, so the record has been handled when this returns.
  void receive(const proto::Bytes& message) {
    h.queue(message);
    step();
  }
  std::size_t rows(Screen s) { return controller.router().screen(s).rowCount(); }
  std::string last(Screen s) {
    const auto& r = controller.router().screen(s).rows();
    // An empty screen yields an empty string, so a find on it fails the expectation rather than
    // reading past an empty vector.
    return r.empty() ? std::string() : r.back();
  }
  std::vector<proto::RoomSendChat> sentChats() {
    // Only cmdRoomSendChat datagrams are decoded; fun words, dice and other sends in h.sent are
    // skipped.
    std::vector<proto::RoomSendChat> out;
    for (const auto& r : h.sent) {
      if (r.command() == proto::cmdRoomSendChat) out.push_back(*proto::read<proto::RoomSendChat>(r.data));
    }
    return out;
  }

  // The fake clock starts at 1000 ms, not zero.
  base::FakeClock clock{1000};
  chat::EmotionTable emotions;
  chat::CustomWord flowers;
  chat::CustomWord funWords;
  gifts::GiftCatalogue giftCatalogue = starGifts();
  session::HallShared hall;
  // No UserLevel.ini there: the templates start empty.
  std::shared_ptr<config::TypeCfg> roles = std::make_shared<config::TypeCfg>("/nonexistent-rc-home/");
  // Declared after every member its setup points at, and before h, which holds a pointer to it.
  ChatController controller;
  session_test::RoomHarness h;
};

// Addressee 0 is "everybody" in the receive cases; the font size of 12 is one the clamping test
// overrides.
proto::RoomChat chatRecord(std::uint32_t from, std::uint32_t to, bool whisper, std::string text) {
  proto::RoomChat m;
  m.sender = from;
  m.roomId = kRoomId;
  m.addressee = to;
  m.time = "12:00:01";
  m.whisper = whisper;
  m.fontName = "宋体";
  m.fontSize = 12;
  m.text = std::move(text);
  return m;
}

proto::RoomWhisper whisperRecord(std::uint32_t from, std::uint32_t to, std::string text) {
  proto::RoomWhisper m;
  // The record is always addressed to the own session, whatever the addressee in the text's header
  // says.
  m.userId = kOwnId;
  m.roomId = kRoomId;
  m.addressee = to;
  m.sender = from;
  m.time = "12:00:02";
  m.whisper = true;
  m.text = std::move(text);
  return m;
}

// Each case is one record into a fresh room, checked by the number of rows it adds to each screen
// and by a word of the drawn line.
TEST(ChatController, EachReceivedRecordReachesItsScreen) {
  struct Case {
    const char* name;
    proto::Bytes message;
    std::size_t publicRows;
    std::size_t privateRows;
    // Where a line is expected, no case adds rows to both screens, so the screen to search follows
    // from publicRows alone.
    const char* needle;  // in the line shown; nullptr when nothing shows
  };
  const Case cases[] = {
      {"chat between others", proto::build(chatRecord(7, 9, false, "你好阿九")), 1, 0, "你好阿九"},
      {"chat to everybody", proto::build(chatRecord(7, 0, false, "大家好")), 1, 0, "大家好"},
      {"chat to me", proto::build(chatRecord(7, kOwnId, false, "你好我")), 0, 1, "你好我"},
      {"whispered chat between others", proto::build(chatRecord(7, 9, true, "秘密")), 0, 0, nullptr},
      {"chat echoing my own id", proto::build(chatRecord(kOwnId, 7, false, "回声")), 0, 0, nullptr},
      {"chat from an unlisted sender", proto::build(chatRecord(44, 0, false, "陌生")), 0, 0, nullptr},
      {"chat to an unlisted addressee", proto::build(chatRecord(7, 44, false, "陌生")), 0, 0, nullptr},
      {"whisper to me", proto::build(whisperRecord(9, kOwnId, "悄悄话")), 0, 1, "悄悄说"},
      {"whisper between others", proto::build(whisperRecord(9, 7, "他们的")), 1, 0, "他们的"},
      {"whisper from an unlisted sender", proto::build(whisperRecord(44, kOwnId, "x")), 0, 0, nullptr},
      {"flower to me", proto::build(proto::RoomFunWord{7, kRoomId, kOwnId, 100, 45000.5}), 0, 1,
       "送你一朵玫瑰"},
      {"flower to another", proto::build(proto::RoomFunWord{7, kRoomId, 9, 100, 45000.5}), 1, 0,
       "送你一朵玫瑰"},
      {"fun word to another", proto::build(proto::RoomFunWord{9, kRoomId, 7, 200, 0}), 1, 0, "抱了抱"},
      {"fun word to me", proto::build(proto::RoomFunWord{9, kRoomId, kOwnId, 200, 0}), 0, 1, "抱了抱"},
      {"fun word without a text", proto::build(proto::RoomFunWord{9, kRoomId, 7, 205, 0}), 0, 0, nullptr},
      {"dice", proto::build(proto::RoomDice{7, kRoomId, 3, 6}), 1, 0, "掷出骰子"},
      {"dice of an unlisted thrower", proto::build(proto::RoomDice{44, kRoomId, 3, 6}), 0, 0, nullptr},
      {"fun word refused for myself", proto::build(proto::RoomSendFunWordAck{kOwnId, kRoomId, 7, 1}), 0,
       1, "不能对自己发送趣语"},
      {"fun word addressee gone", proto::build(proto::RoomSendFunWordAck{kOwnId, kRoomId, 7, 2}), 0, 1,
       "接受趣语用户已经退出房间"},
      {"fun word accepted", proto::build(proto::RoomSendFunWordAck{kOwnId, kRoomId, 7, 0}), 0, 0, nullptr},
  };
  // A fresh room per case keeps rows from one case out of the next case's counts.
  for (const Case& c : cases) {
    ChatRoom room;
    room.receive(c.message);
    EXPECT_EQ(room.rows(Screen::kPublic), c.publicRows) << c.name;
    EXPECT_EQ(room.rows(Screen::kPrivate), c.privateRows) << c.name;
    if (c.needle) {
      // Public when the case expects a public row, otherwise private; for "whisper to me" the
      // needle is the drawn "悄悄说", not the text.
      const Screen s = c.publicRows ? Screen::kPublic : Screen::kPrivate;
      EXPECT_NE(room.last(s).find(c.needle), std::string::npos) << c.name << ": " << room.last(s);
    }
  }
}

TEST(ChatController, LinesShowTheListedNicksAndEscapeThem) {
  ChatRoom room;
  // A nick holding markup, to see it escaped when drawn.
  proto::RoomUser sly = U(12).nick("<b>x</b>").get();
  room.receive(proto::build(proto::RoomUserEntered{kRoomId, sly}));
  room.receive(proto::build(chatRecord(12, 7, false, "hi")));
  const std::string line = room.last(Screen::kPublic);
  // Nicks are drawn as nick(id), with the angle brackets turned into entities.
  EXPECT_NE(line.find("&lt;b&gt;x&lt;/b&gt;(12)"), std::string::npos) << line;
  EXPECT_NE(line.find("阿七(7)"), std::string::npos) << line;
}

// A line as received is drawn in a font size the font dialog offers, whatever its record
// carries: 2,000,000,000 points would fill every screen of the room.
TEST(ChatController, AReceivedLinesFontSizeIsDrawnWithinTheDialogsSizes) {
  struct Case {
    std::int32_t sent;
    const char* drawn;
  } cases[] = {{2000000000, " 24pt;"}, {30, " 24pt;"}, {16, " 16pt;"}, {1, " 8pt;"}, {-2000000000, " 8pt;"}};
  for (const Case& c : cases) {
    ChatRoom room;
    proto::RoomChat line = chatRecord(7, 0, false, "大家好");
    line.fontSize = c.sent;
    room.receive(proto::build(line));
    proto::RoomWhisper whisper = whisperRecord(9, kOwnId, "悄悄话");
    whisper.fontSize = c.sent;
    room.receive(proto::build(whisper));
    // The chat goes public and the whisper private, each adding exactly one row drawn at the
    // clamped size.
    for (const Screen s : {Screen::kPublic, Screen::kPrivate}) {
      ASSERT_EQ(room.rows(s), 1u) << c.sent;
      EXPECT_NE(room.last(s).find(c.drawn), std::string::npos) << c.sent << ": " << room.last(s);
    }
  }
}

TEST(ChatController, WindowLinesGoWhereTheRoomSays) {
  ChatRoom room;
  // The number picks the style tag: 2 gives SystemMsg2 on the public screen and 3 gives SystemMsg3
  // on the private one.
  room.controller.showSystemLine({2, session::ChatScreen::Public, "公屏提示"});
  room.controller.showSystemLine({3, session::ChatScreen::Private, "私屏提示"});
  EXPECT_NE(room.last(Screen::kPublic).find("SystemMsg2"), std::string::npos);
  EXPECT_NE(room.last(Screen::kPublic).find("公屏提示"), std::string::npos);
  EXPECT_NE(room.last(Screen::kPrivate).find("SystemMsg3"), std::string::npos);
  // An HTML line lands on the private screen; the welcome text stays while the script element and
  // the onerror attribute are removed.
  room.controller.showHtmlLine("<FONT STYLE=\"color:red\">☆欢迎词☆:hi<script>alert(1)</script>"
                               "<img src=x onerror=alert(1)></FONT><BR>");
  const std::string welcome = room.last(Screen::kPrivate);
  EXPECT_NE(welcome.find("☆欢迎词☆:hi"), std::string::npos) << welcome;
  EXPECT_EQ(welcome.find("script"), std::string::npos) << welcome;
  EXPECT_EQ(welcome.find("onerror"), std::string::npos) << welcome;
  // With true a leave line is drawn; with false the row count stays as it was.
  room.controller.userLeft(U(7).nick("阿七").get(), true);
  EXPECT_NE(room.last(Screen::kPublic).find("离开房间"), std::string::npos);
  const std::size_t before = room.rows(Screen::kPublic);
  room.controller.userLeft(U(9).get(), false);
  EXPECT_EQ(room.rows(Screen::kPublic), before);
  // Both screens are emptied.
  room.controller.clearChatScreens();
  EXPECT_EQ(room.rows(Screen::kPublic), 0u);
  EXPECT_EQ(room.rows(Screen::kPrivate), 0u);
}

TEST(ChatController, CastleNewsShowsOnThePrivateScreenWithTheBlocksNames) {
  ChatRoom room;
  session::CastleNotice notice;
  notice.castle.kingId = 11;
  // The king's nick carries markup to check that it is escaped in each castle line.
  notice.castle.kingNick = "<b>甲</b>";
  notice.castle.queenId = 12;
  notice.castle.queenNick = "乙";
  notice.castle.troops = 300;
  struct Case {
    std::uint8_t kind;
    std::int32_t value;
    std::vector<std::string> parts;  // each must be in the line
  };
  // Kind 1 says the castle is empty, kind 2 that it was taken with 300 troops (and shows the fixed
  // time), kind 3 that 50 troops were added to a total of 300; the site name "龙城" is woven into
  // each.
  const Case cases[] = {
      {1, 0, {"AtfdTimeOut", "现在龙城城堡是一座空城"}},
      {2, 0, {"AtfdAtfd", "&lt;b&gt;甲&lt;/b&gt;(11)", "用300个骑兵攻下了主城送给了", " 乙(12) ",
              "他们成为了龙城城的城主城后.目前拥有300兵力.", "9:05:07"}},
      {3, 50, {"AtfdDefense", "(11)", " 和 ", "乙(12)", " 向龙城城堡增派了50个骑兵,",
               "他们的守城总兵力达到300个骑兵."}},
  };
  for (const Case& c : cases) {
    notice.kind = c.kind;
    notice.value = c.value;
    const std::size_t publicRows = room.rows(Screen::kPublic);
    const std::size_t privateRows = room.rows(Screen::kPrivate);
    room.controller.castleNotice(notice);
    // Each castle kind from 1 to 3 adds exactly one private row and no public one.
    EXPECT_EQ(room.rows(Screen::kPrivate), privateRows + 1) << int(c.kind);
    EXPECT_EQ(room.rows(Screen::kPublic), publicRows) << int(c.kind);
    const std::string line = room.last(Screen::kPrivate);
    for (const std::string& part : c.parts) EXPECT_NE(line.find(part), std::string::npos) << part << "\n" << line;
    // No raw bold tag survives in any castle line.
    EXPECT_EQ(line.find("<b>"), std::string::npos) << line;
  }
  // Kind 0 only refreshes the title strip's label.
  notice.kind = 0;
  const std::size_t rows = room.rows(Screen::kPrivate);
  // Kind 0 adds no row to the private screen.
  room.controller.castleNotice(notice);
  EXPECT_EQ(room.rows(Screen::kPrivate), rows);
}

TEST(ChatController, TheRoomsOwnLinesReachTheScreensThroughTheView) {
  // The session's own refusal line of 19015 goes through RoomView; a window forwarding it
  // shows it on the public screen.
  ChatRoom room;
  // Refusal code 3 is turned by the room into a line handed to the view, not drawn directly.
  room.receive(proto::build(proto::RoomChatRefused{kOwnId, kRoomId, 3}));
  ASSERT_EQ(room.h.view.lines.size(), 1u);
  // Forwarding that view line puts it on the public screen.
  room.controller.showSystemLine(room.h.view.lines[0]);
  EXPECT_NE(room.last(Screen::kPublic).find("巡管号码禁止聊天！"), std::string::npos);
}

TEST(ChatController, AnArrivalShowsItsEntryLineWelcomedOnceThenItsStarAndCastleLines) {
  ChatRoom room;
  // One role name and its template, filled after entry, take effect for the next arrival.
  room.roles->roleNames = {"L15"};
  room.roles->roleTemplates = {"[ROLE] [USER]进入房间"};
  // User 12 is week star for gift 5 and for gift 99; only the gift-5 entry yields a line, so 12
  // gets one week-star row, not two.
  room.hall.weekStars = {{12, 5}, {44, 5}, {12, 99}};  // gift 99 is not in the catalogue
  room.hall.monthStars = {{12, 5}};
  session::CastleNotice taken;
  taken.kind = 2;
  taken.castle.kingId = 12;
  taken.castle.queenId = 13;
  // A kind-2 notice given to the room makes 12 king and 13 queen; the line it draws is cleared
  // next so the arrival rows start at zero.
  room.h.room().castleNotice(taken);
  room.controller.clearChatScreens();

  room.controller.userEntered(U(12).nick("星").get());
  // A reference, so the later size checks see rows added after it was taken.
  const auto& rows = room.controller.router().publicScreen().rows();
  // Entry line, week-star line, month-star line and king line, in that order.
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_NE(rows[0].find("SystemMsg2"), std::string::npos) << rows[0];
  EXPECT_NE(rows[0].find("【系统提示】："), std::string::npos) << rows[0];
  EXPECT_NE(rows[0].find("L15 <a href=\"link[UserInfo:12]\">星(12)</a>进入房间"), std::string::npos) << rows[0];
  const std::string welcome = "link[Welcome:12]";
  const std::size_t first = rows[0].find(welcome);
  ASSERT_NE(first, std::string::npos) << rows[0];
  // The welcome link appears once in the entry line, not twice.
  EXPECT_EQ(rows[0].find(welcome, first + 1), std::string::npos) << rows[0];
  EXPECT_NE(rows[1].find("WeekStar"), std::string::npos) << rows[1];
  EXPECT_NE(rows[1].find("【系统】：玫瑰周星 星(12) 进入房间"), std::string::npos) << rows[1];
  EXPECT_NE(rows[2].find("【系统】：玫瑰月星 星(12) 进入房间"), std::string::npos) << rows[2];
  EXPECT_NE(rows[3].find("KingInRoom"), std::string::npos) << rows[3];
  EXPECT_NE(rows[3].find("/opt/rc/Picture/User/King.gif"), std::string::npos) << rows[3];
  EXPECT_NE(rows[3].find("城主"), std::string::npos) << rows[3];

  // The lady's title has no template: only her castle line shows.
  room.controller.userEntered(U(13).level(3).nick("后").get());
  // User 13 at level 3 finds no template, so only the queen line is added.
  ASSERT_EQ(rows.size(), 5u);
  EXPECT_NE(rows[4].find("QueenInRoom"), std::string::npos) << rows[4];
  EXPECT_NE(rows[4].find("城后"), std::string::npos) << rows[4];
  EXPECT_NE(rows[4].find("后(13)"), std::string::npos) << rows[4];

  // "屏蔽进出消息" hides the entry line, not the star's.
  room.controller.router().hideEnterLeave = true;
  room.controller.userEntered(U(44).nick("周").get());
  ASSERT_EQ(rows.size(), 6u);
  EXPECT_NE(rows[5].find("周(44)"), std::string::npos) << rows[5];
  EXPECT_EQ(rows[5].find("link[Welcome:44]"), std::string::npos) << rows[5];
}

// "欢迎" on an entry line: the user's entry text as plain words, without the role picture,
// becomes the room notice; nothing for a user who has gone or whose title has no template.
TEST(ChatController, AWelcomeIsTheEntryTextWithoutItsTags) {
  ChatRoom room;
  // Templates are still empty here, so no notice is made.
  EXPECT_EQ(room.controller.welcomeNotice(7), std::nullopt);  // no template for his title yet
  room.roles->roleNames = {"L15"};
  room.roles->roleTemplates = {"[ROLEGIF]<b>[ROLE]</b> [USER]进入房间\r\n第二行"};
  // The role picture tag and the bold tags are dropped, and only the text before the line break is
  // kept.
  EXPECT_EQ(room.controller.welcomeNotice(7), "L15 阿七(7)进入房间");
  // Unlisted user 12 and id 0 give no notice.
  EXPECT_EQ(room.controller.welcomeNotice(12), std::nullopt);  // not in the room
  EXPECT_EQ(room.controller.welcomeNotice(0), std::nullopt);
}

TEST(ChatController, APostedRoomNoticeShowsAsTheRoomsNoticeNotAsASystemLine) {
  ChatRoom room;
  proto::RoomNotice notice;
  notice.poster = 7;
  notice.roomId = kRoomId;
  notice.posterName = "阿七";
  notice.text = "今晚八点开会";
  // A posted notice reaches the view as one line rather than being drawn directly.
  room.receive(proto::build(notice));
  ASSERT_EQ(room.h.view.lines.size(), 1u);
  room.controller.showSystemLine(room.h.view.lines[0]);
  ASSERT_EQ(room.rows(Screen::kPublic), 1u);
  const std::string line = room.last(Screen::kPublic);
  EXPECT_NE(line.find("SystemMsg4"), std::string::npos) << line;
  EXPECT_NE(line.find("☆房间公告☆："), std::string::npos) << line;
  // Style SystemMsg4, the notice header, then the text followed by the poster as nick(id) and
  // "发布", without the system prompt header.
  EXPECT_NE(line.find("今晚八点开会 [阿七(7)  发布]"), std::string::npos) << line;
  EXPECT_EQ(line.find("【系统提示】："), std::string::npos) << line;
}

TEST(ChatController, TypedMessageLeavesAsOneChatRecordAndShowsOnThePrivateScreen) {
  ChatRoom room;
  room.controller.recipients().selectRecipient(7, "阿七");
  // Blue bold Heiti at 14 points; each field must come back unchanged in the record.
  chat::FontDesc font{"黑体", 14, 0x0000FF, chat::kFontBold};
  // Body and paragraph tags are stripped, inline bold stays, and "BadWord" matches the forbidden
  // "badword" regardless of case, becoming one x per letter.
  EXPECT_EQ(room.controller.sendEditorHtml("<BODY><P>hello BadWord <b>x</b></P></BODY>", font, true),
            ChatController::SendResult::kSent);
  const auto sent = room.sentChats();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].prefix.userId, kOwnId);
  EXPECT_EQ(sent[0].prefix.roomId, kRoomId);
  EXPECT_EQ(sent[0].addressee, 7u);
  EXPECT_TRUE(sent[0].whisper);
  EXPECT_FALSE(sent[0].autoReply);
  // The time comes from the fixed time of day.
  EXPECT_EQ(sent[0].time, "9:05:07");
  EXPECT_EQ(sent[0].fontName, "黑体");
  EXPECT_EQ(sent[0].fontSize, 14);
  EXPECT_EQ(sent[0].fontColor, 0x0000FF);
  EXPECT_EQ(sent[0].fontStyle, chat::kFontBold);
  EXPECT_EQ(sent[0].text, "hello xxxxxxx <b>x</b>");
  EXPECT_EQ(room.rows(Screen::kPrivate), 1u);
  // A whisper shows only on the private screen.
  EXPECT_NE(room.last(Screen::kPrivate).find("悄悄说"), std::string::npos);
  EXPECT_EQ(room.rows(Screen::kPublic), 0u);
}

TEST(ChatController, WhisperNeedsAUserRecipient) {
  ChatRoom room;
  // With no recipient chosen, whisper=true still sends to everybody: addressee 0 and no whisper
  // flag.
  EXPECT_EQ(room.controller.sendEditorHtml("<BODY>hi all</BODY>", {}, true),
            ChatController::SendResult::kSent);
  const auto sent = room.sentChats();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].addressee, 0u);
  EXPECT_FALSE(sent[0].whisper);
}

TEST(ChatController, EmptyMessagesSendNothing) {
  ChatRoom room;
  // An empty string, an empty body, a lone non-breaking space and plain spaces all count as empty.
  for (const char* html : {"", "<BODY></BODY>", "<BODY><P>&nbsp;</P></BODY>", "<BODY>   </BODY>"}) {
    EXPECT_EQ(room.controller.sendEditorHtml(html, {}, false), ChatController::SendResult::kEmpty) << html;
  }
  // Nothing is sent and no line is drawn for an empty message.
  EXPECT_TRUE(room.h.sent.empty());
  EXPECT_EQ(room.rows(Screen::kPrivate), 0u);
}

TEST(ChatController, RefusalsShowTheirLineAndSendNothing) {
  struct Case {
    const char* name;
    std::uint8_t level;
    std::int32_t chatBits;
    bool banned;
    std::int32_t recipient;
    const char* text;
  };
  // 44 is unlisted, level 1 is banned, level 15 meets a room with bit 0 cleared and level 16 one
  // with bit 2 cleared.
  const Case cases[] = {
      {"addressee gone", 15, 0xF, false, 44, "此人已不在房间！"},
      {"banned", 1, 0xF, true, 0, "您已被禁言，不能发送聊天消息！"},
      {"registered public", 15, 0b1110, false, 0, "本房间不允许注册用户公聊！您所发送的信息未发出！"},
      {"guest public", 16, 0b1011, false, 0, "本房间不允许游客公聊！您所发送的信息未发出！"},
  };
  for (const Case& c : cases) {
    proto::RoomInfo info = session_test::demoRoom();
    info.chatBits = c.chatBits;
    ChatRoom room(c.level, info, c.banned);
    if (c.recipient) room.controller.recipients().selectRecipient(c.recipient, "gone");
    EXPECT_EQ(room.controller.sendEditorHtml("<BODY>hi</BODY>", {}, false),
              ChatController::SendResult::kRefused)
        << c.name;
    EXPECT_TRUE(room.sentChats().empty()) << c.name;
    // Every refusal draws exactly one private line and sends no chat record.
    ASSERT_EQ(room.rows(Screen::kPrivate), 1u) << c.name;
    EXPECT_NE(room.last(Screen::kPrivate).find(c.text), std::string::npos) << c.name << ": "
                                                                           << room.last(Screen::kPrivate);
  }
}

// The ban broadcast alone (no new user list) bans the own chat, and its lift frees it.
TEST(ChatController, ABanBroadcastStopsTheOwnChatUntilItIsLifted) {
  ChatRoom room(1);
  // User 7 bans the own user (ban flag false, value 5); no new user list follows.
  room.receive(proto::build(proto::RoomChatBanned{7, kRoomId, false, 5, kOwnId}));
  EXPECT_TRUE(room.h.room().chatBanned());
  // Cleared so the refusal line is the only private row.
  room.controller.clearChatScreens();
  EXPECT_EQ(room.controller.sendEditorHtml("<BODY>hi</BODY>", {}, false),
            ChatController::SendResult::kRefused);
  EXPECT_TRUE(room.sentChats().empty());
  EXPECT_NE(room.last(Screen::kPrivate).find("您已被禁言，不能发送聊天消息！"), std::string::npos)
      << room.last(Screen::kPrivate);

  // A ban of somebody else leaves the own chat alone; the system's lift frees the own.
  room.receive(proto::build(proto::RoomChatBanned{kOwnId, kRoomId, false, 5, 9}));
  // Sender 0 with the lift flag set frees the own user.
  room.receive(proto::build(proto::RoomChatBanned{0, kRoomId, true, 0, kOwnId}));
  EXPECT_FALSE(room.h.room().chatBanned());
  EXPECT_EQ(room.controller.sendEditorHtml("<BODY>again</BODY>", {}, false),
            ChatController::SendResult::kSent);
  EXPECT_EQ(room.sentChats().size(), 1u);
}

TEST(ChatController, TheChatIntervalHoldsBackRegisteredUsers) {
  proto::RoomInfo info = openRoom();
  info.chatIntervalSeconds = 5;
  ChatRoom room(15, info);
  // The first send comes a full 5 s after the room was set up.
  room.clock.advance(5000);
  EXPECT_EQ(room.controller.sendEditorHtml("<BODY>one</BODY>", {}, false), ChatController::SendResult::kSent);
  // 2 s after "one", within the 5 s interval, so it is refused.
  room.clock.advance(2000);
  EXPECT_EQ(room.controller.sendEditorHtml("<BODY>two</BODY>", {}, false),
            ChatController::SendResult::kRefused);
  EXPECT_NE(room.last(Screen::kPrivate).find("公聊间隔时间还没有到"), std::string::npos);
  // Now 5 s after "one": the refused attempt did not restart the wait.
  room.clock.advance(3000);
  EXPECT_EQ(room.controller.sendEditorHtml("<BODY>three</BODY>", {}, false),
            ChatController::SendResult::kSent);
  const auto sent = room.sentChats();
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].text, "one");
  EXPECT_EQ(sent[1].text, "three");
}

TEST(ChatController, LongTextIsCutWithANotice) {
  ChatRoom room;
  std::vector<std::string> notices;
  room.controller.onNotice = [&](const std::string& caption, const std::string& text) {
    notices.push_back(caption + "|" + text);
  };
  // 700 ASCII bytes plus 400 two-byte GBK characters make 1500 GBK bytes, over the limit.
  const std::string text(700, 'a');
  std::string han;
  for (int i = 0; i < 400; ++i) han += "汉";
  EXPECT_EQ(room.controller.sendEditorHtml("<BODY>" + text + han + "</BODY>", {}, false),
            ChatController::SendResult::kSent);
  // The cut is announced once through onNotice, as caption|text.
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0], "提示|你发送的文本内容过大,将自动截断");
  const auto sent = room.sentChats();
  ASSERT_EQ(sent.size(), 1u);
  // Cut to at most 1000 GBK bytes; 999 is allowed, since a two-byte character is not split.
  EXPECT_LE(base::utf8ToGbk(sent[0].text).size(), 1000u);
  EXPECT_GE(base::utf8ToGbk(sent[0].text).size(), 999u);
}

TEST(ChatController, PublicScreenEmptiesAtItsRowLimit) {
  ChatRoom room;
  // All 200 are queued first and handled in one step.
  for (int i = 1; i <= 200; ++i) room.h.queue(proto::build(chatRecord(7, 0, false, "line" + std::to_string(i))));
  room.step();
  EXPECT_EQ(room.rows(Screen::kPublic), 200u);
  // The 201st row empties the screen before it is drawn, leaving one row rather than dropping the
  // oldest.
  room.receive(proto::build(chatRecord(7, 0, false, "line201")));
  EXPECT_EQ(room.rows(Screen::kPublic), 1u);
  ASSERT_EQ(room.controller.router().publicScreen().rows().size(), 1u);
  EXPECT_NE(room.last(Screen::kPublic).find("line201"), std::string::npos);
}

TEST(ChatController, PrivateScreenEmptiesAtItsRowLimit) {
  ChatRoom room;
  for (int i = 1; i <= 151; ++i) room.controller.showSystemLine({2, session::ChatScreen::Private, "n" + std::to_string(i)});
  EXPECT_EQ(room.rows(Screen::kPrivate), 1u);
  EXPECT_NE(room.last(Screen::kPrivate).find("n151"), std::string::npos);
}

TEST(ChatController, AutoReplyAnswersOnceAndNeverAnAutoReply) {
  ChatRoom room;
  room.controller.autoReply().enabled = true;
  room.controller.autoReply().setText("我不在");
  // A chat addressed to the own user is answered once, to its sender.
  room.receive(proto::build(chatRecord(7, kOwnId, false, "在吗")));
  auto sent = room.sentChats();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].addressee, 7u);
  EXPECT_TRUE(sent[0].autoReply);
  EXPECT_EQ(sent[0].text, "我不在");
  proto::RoomChat reply = chatRecord(9, kOwnId, false, "自动的");
  // A record flagged as an auto reply gets no answer.
  reply.autoReply = true;
  room.receive(proto::build(reply));
  // A chat between others gets no answer either, so the count stays at one.
  room.receive(proto::build(chatRecord(9, 7, false, "not for me")));
  EXPECT_EQ(room.sentChats().size(), 1u);
}

TEST(ChatController, FunWordsAreTwoSecondsApart) {
  ChatRoom room;
  room.controller.recipients().selectRecipient(7, "阿七");
  EXPECT_EQ(room.controller.sendFunWord(201), ChatController::SendResult::kSent);
  // 1.5 s after the first word, under the 2 s gap.
  room.clock.advance(1500);
  EXPECT_EQ(room.controller.sendFunWord(100), ChatController::SendResult::kRefused);
  // This refusal is drawn on the public screen, unlike the send refusals, which go to the private
  // one.
  EXPECT_NE(room.last(Screen::kPublic).find("发送系统语言时间间隔为2秒"), std::string::npos);
  // Exactly 2 s after the first word, so it is sent.
  room.clock.advance(500);
  EXPECT_EQ(room.controller.sendFunWord(100), ChatController::SendResult::kSent);
  std::vector<proto::RoomSendFunWord> words;
  // Only fun-word datagrams are decoded; the chat helper would skip them.
  for (const auto& r : room.h.sent) {
    if (r.command() == proto::cmdRoomSendFunWord) words.push_back(*proto::read<proto::RoomSendFunWord>(r.data));
  }
  ASSERT_EQ(words.size(), 2u);
  EXPECT_EQ(words[0].addressee, 7u);
  EXPECT_EQ(words[0].wordIndex, 201u);
  EXPECT_EQ(words[1].wordIndex, 100u);
}

TEST(ChatController, DiceNeedARoleAndFiveSeconds) {
  {
    // Level 15 has no dice right: refused with a private line and nothing sent.
    ChatRoom plain(15);
    EXPECT_EQ(plain.controller.throwDice(), ChatController::SendResult::kRefused);
    EXPECT_NE(plain.last(Screen::kPrivate).find("您的等级不够"), std::string::npos);
    EXPECT_TRUE(plain.h.sent.empty());
  }
  ChatRoom vip(3);
  EXPECT_EQ(vip.controller.throwDice(), ChatController::SendResult::kSent);
  // 4 s after the first throw, under 5 s: refused with a public line.
  vip.clock.advance(4000);
  EXPECT_EQ(vip.controller.throwDice(), ChatController::SendResult::kRefused);
  EXPECT_NE(vip.last(Screen::kPublic).find("骰子时间间隔为5秒"), std::string::npos);
  // Only the first throw left the room.
  ASSERT_EQ(vip.h.sent.size(), 1u);
  const auto dice = proto::read<proto::RoomThrowDice>(vip.h.sent[0].data);
  ASSERT_TRUE(dice);
  EXPECT_EQ(dice->header.userId, kOwnId);
  EXPECT_EQ(dice->header.roomId, kRoomId);
  EXPECT_EQ(dice->header.sessionValue, 77u);
}

TEST(ChatController, NothingLeavesAnEndedRoom) {
  ChatRoom room;
  // Closing the room may send datagrams; they are cleared so only later sends are counted.
  room.h.room().close();
  room.h.sent.clear();
  EXPECT_EQ(room.controller.sendEditorHtml("<BODY>hi</BODY>", {}, false), ChatController::SendResult::kNoRoom);
  EXPECT_TRUE(room.h.sent.empty());
}

}  // namespace
