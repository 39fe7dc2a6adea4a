// The mic desk on a room session: every refusal a user meets before anything is sent, the own
// mic state machine on the server's answers, other users' mic changes, the queue and its
// moves, and what a manager's operations send.

#include <gtest/gtest.h>

#include "mic_desk_fixture.h"

namespace {

using proto::MoveDirection;
using session::ChatScreen;
using session::SystemLine;
using session_test::Desk;
using session_test::fullRights;
using session_test::kOwnId;
using session_test::kRoomId;

// Each row gets a fresh Desk. A non-zero ownKind is first reached through an accepted answer. The
// request must then send nothing and show exactly one level-1 line on the private screen.
TEST(MicDeskRequest, RefusalsAreShownAndNothingIsSent) {
  struct Case {
    const char* name;
    std::uint8_t ownKind;  // reached through an answer first
    std::uint8_t kind;
    std::uint8_t micKinds;
    const char* text;
  };
  // "kind not granted" uses a mask with only bit 1 set, so kind 2 is refused. "kind above 7" is
  // refused even with all eight bits set.
  const Case cases[] = {
      {"leave while off", 0, 0, 0x7F, "错误:你不在麦上!"},
      {"queue twice", 6, 6, 0x7F, "你已经在排麦,不能重复排麦!"},
      {"queue from a mic", 1, 6, 0x7F, "你正在麦上,不能上排麦!"},
      {"kind not granted", 0, 2, 0b0000010, "错误:你的权限不够!"},
      {"kind above 7", 0, 8, 0xFF, "错误:你的权限不够!"},
  };
  for (const Case& c : cases) {
    proto::Rights rights = fullRights();
    rights.micKinds = c.micKinds;
    Desk d(rights);
    if (c.ownKind != 0) d.ack(0, c.ownKind);
    d.view.lines.clear();
    d.h.sent.clear();
    d.desk.requestMic(c.kind);
    EXPECT_TRUE(d.sent().empty()) << c.name;
    ASSERT_EQ(d.view.lines.size(), 1u) << c.name;
    EXPECT_EQ(d.view.lines[0], (SystemLine{1, ChatScreen::Private, c.text})) << c.name;
  }
}

// A price goes out only with kind 5 in this test: the same 33 and 2 give giftId 0 for kind 1.
TEST(MicDeskRequest, AllowedRequestsCarryKindAndAPaidMicsPrice) {
  Desk d;
  d.desk.requestMic(1, 33, 2);
  ASSERT_EQ(d.sent(), std::vector<std::uint32_t>{proto::cmdRoomMicRequest});
  auto m = d.lastSent<proto::RoomMicRequest>();
  EXPECT_EQ(m.micKind, 1);
  EXPECT_EQ(m.giftId, 0u);  // a price only goes with a paid mic
  d.desk.requestMic(5, 33, 2);
  m = d.lastSent<proto::RoomMicRequest>();
  EXPECT_EQ(m.micKind, 5);
  EXPECT_EQ(m.giftId, 33u);
  EXPECT_EQ(m.giftCount, 2u);
  EXPECT_EQ(m.header.userId, kOwnId);
  // Once on mic 1, asking for kind 0 (leaving) is sent.
  d.ack(0, 1);
  d.desk.requestMic(0);
  EXPECT_EQ(d.lastSent<proto::RoomMicRequest>().micKind, 0);
}

TEST(MicDeskAnswer, ResultsShowTheirLinesAndSetTheOwnKind) {
  struct Case {
    std::int32_t result;
    std::uint8_t kind;
    const char* text;  // nullptr: none
    std::uint8_t ownKind;
    bool publishing;
  };
  // A result of 0 sets the own kind to the requested one. Only kinds 1 and 3 start the publisher.
  // Result 12 turns the request into the queue (kind 6) without publishing. Results 11, 21, 31 and
  // the negative ones leave the user off. 7 is unknown and shows nothing.
  const Case cases[] = {
      {0, 1, "您上麦成功[公麦]！", 1, true},
      {0, 3, "您上麦成功[私麦(仅好友可连接)]！", 3, true},
      {0, 6, "您上麦成功[排麦(进入麦序)]！", 6, false},
      {12, 1, "公麦已满,自动转为麦序!", 6, false},
      {11, 1, "上麦失败!", 0, false},
      {21, 1, "上麦失败!", 0, false},
      {31, 1, "上麦失败!", 0, false},
      {-2, 1, "上麦权限不够!", 0, false},
      {-1, 1, "请求的麦状态与当前麦状态一致!", 0, false},
      {7, 1, nullptr, 0, false},
  };
  for (const Case& c : cases) {
    Desk d;
    d.ack(c.result, c.kind);
    EXPECT_EQ(d.desk.ownKind(), c.ownKind) << c.result;
    EXPECT_EQ(d.desk.publishing(), c.publishing) << c.result;
    EXPECT_EQ(d.publisher.started.size(), c.publishing ? 1u : 0u) << c.result;
    if (c.text) {
      ASSERT_EQ(d.view.lines.size(), 1u) << c.result;
      EXPECT_EQ(d.view.lines[0], (SystemLine{2, ChatScreen::Private, c.text})) << c.result;
    } else {
      EXPECT_TRUE(d.view.lines.empty()) << c.result;
    }
    // The queue view holds the own id exactly when the own kind ends as 6.
    const bool queued = c.ownKind == 6;
    EXPECT_EQ(d.view.queue, queued ? std::vector<std::uint32_t>{kOwnId} : std::vector<std::uint32_t>{});
  }
}

TEST(MicDeskAnswer, PublicMicShowsTheOwnPanelAndLeavingStopsPublishing) {
  Desk d;
  // The answer puts the own user on public panel 1 with the granted stream, and the publisher
  // starts on that same name.
  d.ack(0, 1, 1, "grant-a");
  EXPECT_EQ(d.publisher.started, std::vector<std::string>{"grant-a"});
  EXPECT_EQ(d.view.panels[1], std::make_pair(kOwnId, std::string("grant-a")));
  EXPECT_EQ(d.desk.publicPanels()[1], kOwnId);
  // Leaving stops the publisher once and clears the own panel.
  d.ack(0, 0);
  EXPECT_EQ(d.publisher.stops, 1);
  EXPECT_FALSE(d.view.panels.contains(1));
  EXPECT_EQ(d.view.lines.back().text, "您下麦成功！");
}

// The steps of the own mic changing reach the debug log; "切麦4" and "切麦5" stand either side
// of the publisher's start.
TEST(MicDeskAnswer, TheOwnMicChangeWritesItsStepsToTheDebugLog) {
  // Each step is logged together with the number of publisher starts seen at that moment. "切麦5:1"
  // therefore shows step 5 comes after the start, and step 4 before it. Queue and off answers stop
  // after step 3.
  struct Case {
    const char* name;
    std::uint8_t kind;
    std::vector<std::string> steps;  // each with the publisher starts seen when written
  };
  const Case cases[] = {
      {"public mic", 1, {"切麦1:0", "切麦2:0", "切麦3:0", "切麦4:0", "切麦5:1"}},
      {"private mic", 2, {"切麦1:0", "切麦2:0", "切麦3:0", "切麦4:0", "切麦5:1"}},
      {"queue", 6, {"切麦1:0", "切麦2:0", "切麦3:0"}},
      {"off", 0, {"切麦1:0", "切麦2:0", "切麦3:0"}},
  };
  for (const Case& c : cases) {
    Desk d;
    std::vector<std::string> log;
    d.desk.setDebugLog([&](const std::string& text) {
      log.push_back(text + ":" + std::to_string(d.publisher.started.size()));
    });
    d.ack(0, c.kind);
    EXPECT_EQ(log, c.steps) << c.name;
    // A refused request changes nothing and writes nothing.
    log.clear();
    // A refused answer (-2) must not add any step.
    d.ack(-2, 1);
    EXPECT_TRUE(log.empty()) << c.name;
  }
}

TEST(MicDeskAnswer, ThePublishKeyGoesToThePublisherAloneAndTheNameToThePanel) {
  // The own answer names the stream as its holder publishes it; the others play the name.
  Desk d;
  // The publisher gets the full name including "?key=…". ownStream() and the panel keep only the
  // part before '?'.
  d.ack(0, 1, 0, "m0a1b?key=0123456789abcdef0123456789abcdef");
  EXPECT_EQ(d.publisher.started, std::vector<std::string>{"m0a1b?key=0123456789abcdef0123456789abcdef"});
  EXPECT_EQ(d.desk.ownStream(), "m0a1b");
  EXPECT_EQ(d.view.panels[0], std::make_pair(kOwnId, std::string("m0a1b")));
}

TEST(MicDeskAnswer, AMoveToAnotherMicPublishesUnderTheNewName) {
  // The server takes the first name back with the first mic: the publisher must restart.
  Desk d;
  d.ack(0, 1, 0, "first");
  // Moving from public mic 0 to a private kind stops the publisher once and restarts it on
  // "second". Public panel 0 closes and a private panel opens for the own id with kind 2.
  d.ack(0, 2, 0, "second");
  EXPECT_EQ(d.publisher.started, (std::vector<std::string>{"first", "second"}));
  EXPECT_EQ(d.publisher.stops, 1);
  EXPECT_EQ(d.desk.ownStream(), "second");
  EXPECT_FALSE(d.view.panels.contains(0));
  ASSERT_EQ(d.view.privateOpened.size(), 1u);
  EXPECT_EQ(d.view.privateOpened[0], std::make_pair(kOwnId, std::uint8_t{2}));
}

TEST(MicDeskAnswer, AnOperatorsMoveNamesHim) {
  Desk d;
  // With operator 7, the line names him from the user list. Taking the user off the same way names
  // him again and leaves the own kind at 0.
  d.ack(0, 1, 0, "s", 7);
  EXPECT_EQ(d.view.lines.back(), (SystemLine{2, ChatScreen::Private, "你被 阿七(7) 抱上麦!"}));
  d.ack(0, 0, 0, "", 7);
  EXPECT_EQ(d.view.lines.back(), (SystemLine{2, ChatScreen::Private, "你被 阿七(7) 抱下麦!"}));
  EXPECT_EQ(d.desk.ownKind(), 0);
}

TEST(MicDeskAnswer, APublicMicIndexOutsideThePanelsIsIgnored) {
  Desk d;  // two public panels
  // Index 5 is past the two public panels, so the whole answer is ignored: no kind, no publishing,
  // no line.
  d.ack(0, 1, 5, "s");
  EXPECT_EQ(d.desk.ownKind(), 0);
  EXPECT_TRUE(d.publisher.started.empty());
  EXPECT_TRUE(d.view.lines.empty());
}

TEST(MicDeskOthers, AUserTakesAndLeavesAPublicMic) {
  Desk d;
  // User 7 taking public mic index 1 fills panel 1 with his stream, reports kind 1 through
  // otherMicChanged, and updates his listed micKind.
  d.receive(proto::build(proto::RoomMicChanged{0, kRoomId, 7, 1, 1, 300000, "seven"}));
  EXPECT_EQ(d.view.panels[1], std::make_pair(7u, std::string("seven")));
  EXPECT_EQ(d.view.changes, std::vector<std::uint8_t>{1});
  EXPECT_EQ(d.h.room().users()->store().listedUser(7)->micKind, 1);
  // Leaving clears the panel, resets the stored kind and writes a public-screen line naming him.
  d.receive(proto::build(proto::RoomMicChanged{0, kRoomId, 7, 0, 0, 0, ""}));
  EXPECT_FALSE(d.view.panels.contains(1));
  EXPECT_EQ(d.view.lines.back(), (SystemLine{2, ChatScreen::Public, "阿七(7)下麦成功！"}));
  EXPECT_EQ(d.h.room().users()->store().listedUser(7)->micKind, 0);
}

TEST(MicDeskOthers, OwnIdUnlistedUsersAndBadIndexesAreIgnored) {
  Desk d;
  // Changes for the own id, for unlisted user 4242 and for panel index 9 all leave the panels
  // empty.
  d.receive(proto::build(proto::RoomMicChanged{0, kRoomId, kOwnId, 1, 0, 0, "x"}));
  d.receive(proto::build(proto::RoomMicChanged{0, kRoomId, 4242, 1, 0, 0, "x"}));
  d.receive(proto::build(proto::RoomMicChanged{0, kRoomId, 7, 1, 9, 0, "x"}));
  EXPECT_TRUE(d.view.panels.empty());
  EXPECT_EQ(d.desk.ownKind(), 0);
}

TEST(MicDeskOthers, QueueRecordsAndDeparturesKeepTheQueueView) {
  Desk d;
  // Unlisted ids are dropped from the queue view when it is set.
  d.receive(proto::build(proto::RoomMicQueue{kOwnId, kRoomId, {7, 4242, 9}}));
  EXPECT_EQ(d.view.queue, (std::vector<std::uint32_t>{7, 9}));  // 4242 is not listed
  // A user leaving the room is removed from the queue view. When he held a public panel (8 below),
  // that panel is cleared too.
  d.receive(proto::build(proto::RoomUserLeft{7, kRoomId}));
  EXPECT_EQ(d.view.queue, std::vector<std::uint32_t>{9});
  d.receive(proto::build(proto::RoomPublicMicStream{kOwnId, kRoomId, {0, 8, 1, 1000, "eight"}}));
  EXPECT_EQ(d.view.panels[0], std::make_pair(8u, std::string("eight")));
  d.receive(proto::build(proto::RoomUserLeft{8, kRoomId}));
  EXPECT_TRUE(d.view.panels.empty());
}

TEST(MicDeskQueue, MovesAtTheEdgesSendNothing) {
  struct Case {
    std::size_t row;
    MoveDirection direction;
    bool sends;
  };
  // With rows {7, 8, 9}, moving up from row 0 or down from row 2 sends nothing. Every other move
  // sends RoomMoveQueue with the selected user, row and direction.
  const Case cases[] = {
      {0, MoveDirection::FirstUp, false}, {0, MoveDirection::MoveUp, false},
      {2, MoveDirection::MoveDown, false}, {2, MoveDirection::LastDown, false},
      {0, MoveDirection::MoveDown, true}, {2, MoveDirection::FirstUp, true},
      {1, MoveDirection::MoveUp, true},   {1, MoveDirection::LastDown, true},
  };
  for (const Case& c : cases) {
    Desk d;
    d.receive(proto::build(proto::RoomMicQueue{kOwnId, kRoomId, {7, 8, 9}}));
    // The user comes from the desk's own queue, so the selection matches what the view shows.
    const std::uint32_t user = d.desk.queue().rows()[c.row];
    d.desk.selectQueueRow(user, c.row);
    d.desk.moveInQueue(c.direction);
    if (!c.sends) {
      EXPECT_TRUE(d.sent().empty()) << c.row << " " << int(c.direction);
      continue;
    }
    ASSERT_EQ(d.sent(), std::vector<std::uint32_t>{proto::cmdRoomMoveQueue});
    const auto m = d.lastSent<proto::RoomMoveQueue>();
    EXPECT_EQ(m.user, user);
    EXPECT_EQ(m.row, c.row);
    EXPECT_EQ(m.direction, c.direction);
  }
}

TEST(MicDeskQueue, OneRowOrNoRightSendsNothing) {
  Desk one;
  one.receive(proto::build(proto::RoomMicQueue{kOwnId, kRoomId, {7}}));
  // With a single row there is nowhere to move, so nothing is sent and no line is shown.
  one.desk.selectQueueRow(7, 0);
  one.desk.moveInQueue(MoveDirection::LastDown);
  EXPECT_TRUE(one.sent().empty());

  proto::Rights rights = fullRights();
  rights.moveQueue = false;
  Desk d(rights);
  d.receive(proto::build(proto::RoomMicQueue{kOwnId, kRoomId, {7, 9}}));
  d.desk.selectQueueRow(7, 0);
  // Without the moveQueue right, the move is refused locally with a level-1 private line.
  d.desk.moveInQueue(MoveDirection::MoveDown);
  EXPECT_TRUE(d.sent().empty());
  EXPECT_EQ(d.view.lines.back(), (SystemLine{1, ChatScreen::Private, "权限不够，调整麦序失败！"}));
}

TEST(MicDeskQueue, TheBroadcastMovesTheViewAndNamesTheOperator) {
  Desk d;
  d.receive(proto::build(proto::RoomMicQueue{kOwnId, kRoomId, {7, 8, 9}}));
  // Operator 7 moves 9 to the top: {7, 8, 9} becomes {9, 7, 8}, with a public line naming the
  // operator.
  d.receive(proto::build(proto::RoomQueueMoved{7, kRoomId, 9, MoveDirection::FirstUp}));
  EXPECT_EQ(d.view.queue, (std::vector<std::uint32_t>{9, 7, 8}));
  EXPECT_EQ(d.view.lines.back(), (SystemLine{2, ChatScreen::Public, "用户阿七(7)调整麦序成功！"}));
  // When the own user is the operator, the line goes to the private screen without a name.
  // LastDown moves 9 back to the end.
  d.receive(proto::build(proto::RoomQueueMoved{kOwnId, kRoomId, 9, MoveDirection::LastDown}));
  EXPECT_EQ(d.view.queue, (std::vector<std::uint32_t>{7, 8, 9}));
  EXPECT_EQ(d.view.lines.back(), (SystemLine{2, ChatScreen::Private, "调整麦序成功！"}));
}

TEST(MicDeskManager, HoldMicChecksBeforeSending) {
  Desk d;
  // Before sending, holdMic refuses four cases: the own id, putting on a user already on a mic,
  // taking off a user not on one, and an unlisted user. None of these shows a line in this test.
  d.desk.holdMic(kOwnId, false);  // never oneself
  d.desk.holdMic(8, false);       // already on a mic
  d.desk.holdMic(7, true);        // not on one
  d.desk.holdMic(4242, false);    // not listed
  EXPECT_TRUE(d.sent().empty());
  d.desk.holdMic(7, false);
  d.desk.holdMic(8, true);
  ASSERT_EQ(d.sent(), (std::vector<std::uint32_t>{proto::cmdRoomHoldMic, proto::cmdRoomHoldMic}));
  const auto m = d.lastSent<proto::RoomHoldMic>();
  EXPECT_EQ(m.user, 8u);
  EXPECT_TRUE(m.takeOff);

  proto::Rights rights = fullRights();
  // Clearing every holdMic level leaves no right, so even a valid target only gets the refusal
  // line.
  rights.holdMic = {};
  Desk none(rights);
  none.desk.holdMic(7, false);
  EXPECT_TRUE(none.sent().empty());
  EXPECT_EQ(none.view.lines.back(), (SystemLine{1, ChatScreen::Private, "权限不够,抱麦失败"}));
}

TEST(MicDeskManager, HoldMicAnswersName) {
  struct Case {
    bool takeOff;
    std::int32_t result;
    const char* text;  // nullptr: no line
  };
  // Results not listed for their direction (5 and -1 for putting on; 2 and -1 for taking off) show
  // no line. Texts differ by direction and result.
  const Case cases[] = {
      {false, 5, nullptr}, {false, -1, nullptr}, {true, 2, nullptr}, {true, -1, nullptr},
      {false, 0, "抱用户【阿七(7)]】上麦成功!"},       {false, 1, "抱用户【阿七(7)]】上麦失败!(权限不够)"},
      {false, 2, "抱用户【阿七(7)]】上麦失败!(对方不在线)"}, {false, 3, "抱用户【阿七(7)]】上麦失败!(公麦已满)"},
      {false, 4, "抱用户【阿七(7)]】上麦失败!(上麦失败)"}, {true, 0, "抱用户【阿七(7)】下麦成功!"},
      {true, 1, "抱用户【阿七(7)】下麦失败!(权限不够)"},
  };
  for (const Case& c : cases) {
    Desk d;
    d.view.lines.clear();
    d.receive(proto::build(proto::RoomHoldMicAck{kOwnId, kRoomId, c.result, 7, "阿七", c.takeOff}));
    if (!c.text) {
      EXPECT_TRUE(d.view.lines.empty()) << c.takeOff << " " << c.result;
      continue;
    }
    ASSERT_EQ(d.view.lines.size(), 1u) << c.takeOff << " " << c.result;
    EXPECT_EQ(d.view.lines.back(), (SystemLine{2, ChatScreen::Private, c.text}));
  }
}

TEST(MicDeskManager, AddMicTimeRefusals) {
  struct Case {
    const char* name;
    bool right;
    std::uint32_t user;
    std::uint32_t micTimeMs;  // given to user 8 first
    const char* text;         // nullptr: sent
  };
  // Checks run in order: the right, then whether the user is listed, then the target's mic time.
  // 60,000,000 ms is refused, while 59,999,999 ms is sent.
  const Case cases[] = {
      {"no right", false, 8, 1000, "您的权限不够！"},
      {"not listed", true, 4242, 1000, "用户不在房间,操作失败！"},
      {"not a free mic", true, 8, 60000000, "此麦是非自由麦，添加麦时操作失败"},
      {"free mic", true, 8, 59999999, nullptr},
  };
  for (const Case& c : cases) {
    proto::Rights rights = fullRights();
    rights.addMicTime = c.right;
    Desk d(rights);
    // Writes the mic time straight into user 8's stored entry. The "not listed" row targets 4242,
    // so this setting does not affect it.
    d.h.room().users()->store().listedUser(8)->micTimeMs = c.micTimeMs;
    d.desk.addMicTime(c.user);
    if (c.text) {
      EXPECT_TRUE(d.sent().empty()) << c.name;
      ASSERT_EQ(d.view.lines.size(), 1u) << c.name;
      EXPECT_EQ(d.view.lines[0], (SystemLine{1, ChatScreen::Private, c.text})) << c.name;
    } else {
      EXPECT_EQ(d.sent(), std::vector<std::uint32_t>{proto::cmdRoomAddMicTime}) << c.name;
    }
  }
}

TEST(MicDeskManager, MicTimeAddedSaysYouForTheOwnUser) {
  Desk d;
  d.receive(proto::build(proto::RoomMicTimeAdded{8, kRoomId, "小八", 7, "阿七"}));
  EXPECT_EQ(d.view.lines.back(), (SystemLine{0, ChatScreen::Public, "阿七(7) 给 小八(8) 增加5分钟麦时"}));
  // When the target is the own user, the line says "你" instead of the name.
  d.receive(proto::build(proto::RoomMicTimeAdded{kOwnId, kRoomId, "me", 7, "阿七"}));
  EXPECT_EQ(d.view.lines.back().text, "阿七(7) 给 你 增加5分钟麦时");
}

TEST(MicDeskWatch, ConnectChecksInOrder) {
  struct Case {
    const char* name;
    bool right;
    std::uint8_t level;
    std::uint32_t user;
    std::uint8_t kind;  // given to the user first
    const char* text;   // the line; the request goes out only with kWatchAsked
  };
  const char* asked = "请求单连操作成功，等待连接中。。。";
  // Checks run in order: the watch right first. Then a confirm-first mic (kind 4) is refused to
  // levels 15 and 16 but allowed at level 1. Then targets off a mic, on a public mic or queued are
  // refused. A kind-2 mic is open even to level 16.
  const Case cases[] = {
      {"no right", false, 1, 9, 4, "您的权限不够,连接失败！"},
      {"guest on confirm-first", true, 16, 9, 4, "您是注册用户，不能连接需确认可连接的麦！"},
      {"registered on confirm-first", true, 15, 9, 4, "您是注册用户，不能连接需确认可连接的麦！"},
      {"not on a mic", true, 1, 7, 0, "该用户没有上麦，不能连接！"},
      {"public mic", true, 1, 7, 1, "该用户已经上了公麦！"},
      {"queued", true, 1, 7, 6, "该用户已经在排麦, 不能连接！"},
      {"member on confirm-first", true, 1, 9, 4, asked},
      {"anyone's", true, 16, 7, 2, asked},
  };
  for (const Case& c : cases) {
    proto::Rights rights = fullRights();
    rights.watchPrivateMic = c.right;
    Desk d(rights, c.level);
    // Sets the target's kind directly in the listed user store, bypassing any server message.
    d.h.room().users()->store().listedUser(c.user)->micKind = c.kind;
    d.desk.connectPrivateMic(c.user, d.clock.now());
    ASSERT_EQ(d.view.lines.size(), 1u) << c.name;
    EXPECT_EQ(d.view.lines[0], (SystemLine{2, ChatScreen::Private, c.text})) << c.name;
    // Only the "asked" text means the request went out; every other row must send nothing.
    const bool sent = std::string(c.text) == asked;
    EXPECT_EQ(d.sent(), sent ? std::vector<std::uint32_t>{proto::cmdRoomConnectMic} : std::vector<std::uint32_t>{})
        << c.name;
  }
}

TEST(MicDeskWatch, AGrantOpensThePanelOnceAndClosingSendsStopWatch) {
  Desk d;
  d.receive(proto::build(proto::RoomConnectMicGranted{kOwnId, kRoomId, 9, 4, "nine"}));
  EXPECT_EQ(d.view.lines.back().text, "单连视频成功！");
  ASSERT_EQ(d.view.privateOpened.size(), 1u);
  // A second grant for an owner already open only repeats a note and opens no second panel.
  d.receive(proto::build(proto::RoomConnectMicGranted{kOwnId, kRoomId, 9, 4, "nine"}));
  EXPECT_EQ(d.view.lines.back().text, "你已经打开了该用户的私麦！");
  EXPECT_EQ(d.view.privateOpened.size(), 1u);
  // Connecting to an owner whose panel is already open is refused locally, without sending.
  d.desk.connectPrivateMic(9, d.clock.now());
  EXPECT_EQ(d.view.lines.back().text, "你已经打开了该用户的私麦！");
  EXPECT_TRUE(d.sent().empty());
  // Closing someone else's private panel sends RoomStopWatch for that user and reports the close
  // to the view.
  d.desk.closePrivatePanel(9);
  EXPECT_EQ(d.sent(), std::vector<std::uint32_t>{proto::cmdRoomStopWatch});
  EXPECT_EQ(d.lastSent<proto::RoomStopWatch>().user, 9u);
  EXPECT_EQ(d.view.privateClosed, std::vector<std::uint32_t>{9});
}

TEST(MicDeskWatch, ClosingTheOwnPrivatePanelLeavesTheMic) {
  Desk d;
  d.ack(0, 2, 0, "mine");
  d.h.sent.clear();
  // Closing the panel of the own private mic is a request for kind 0, i.e. leaving the mic.
  d.desk.closePrivatePanel(kOwnId);
  ASSERT_EQ(d.sent(), std::vector<std::uint32_t>{proto::cmdRoomMicRequest});
  EXPECT_EQ(d.lastSent<proto::RoomMicRequest>().micKind, 0);
}

TEST(MicDeskWatch, ConnectFailuresSayWhy) {
  Desk d;
  // Failure codes 1 and 2 each produce their own line, in the order received.
  d.receive(proto::build(proto::RoomConnectMicFailed{kOwnId, kRoomId, 9, 1}));
  d.receive(proto::build(proto::RoomConnectMicFailed{kOwnId, kRoomId, 9, 2}));
  ASSERT_EQ(d.view.lines.size(), 2u);
  EXPECT_EQ(d.view.lines[0].text, "被请求用户已不再线，单连请求操作失败");
  EXPECT_EQ(d.view.lines[1].text, "请求对方好友私麦操作失败，请确认自己是否是对方好友");
}

TEST(MicDeskPrivate, ADroppedPrivateMicTellsEachSideAndStopsTheOwnPublisher) {
  Desk d;
  d.ack(0, 2, 0, "mine");
  // When the own user is the one dropped, the own kind returns to 0 and publishing stops.
  d.receive(proto::build(proto::RoomPrivateMicDropped{7, kRoomId, kOwnId, 0}));
  EXPECT_EQ(d.view.lines.back(), (SystemLine{2, ChatScreen::Private, "你被 阿七(7) 抱下私麦!"}));
  EXPECT_EQ(d.desk.ownKind(), 0);
  EXPECT_FALSE(d.desk.publishing());
  // When the own user did the dropping, a private line names the target.
  d.receive(proto::build(proto::RoomPrivateMicDropped{kOwnId, kRoomId, 9, 0}));
  EXPECT_EQ(d.view.lines.back(), (SystemLine{2, ChatScreen::Private, "用户 九(9) 被你抱下私麦!"}));
  // A drop between two other users is shown on the public screen. Result 4 (below) instead gives a
  // level-1 public refusal line.
  d.receive(proto::build(proto::RoomPrivateMicDropped{7, kRoomId, 8, 0}));
  EXPECT_EQ(d.view.lines.back(), (SystemLine{2, ChatScreen::Public, "用户 小八(8) 被用户 阿七(7) 抱下私麦!"}));
  d.receive(proto::build(proto::RoomPrivateMicDropped{kOwnId, kRoomId, 8, 4}));
  EXPECT_EQ(d.view.lines.back(), (SystemLine{1, ChatScreen::Public, "不能操作与自己权限相等或者比自己权限高的用户"}));
}

}  // namespace
