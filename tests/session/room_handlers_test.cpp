// The room's handlers on decoded records: what each answer shows, which hook each topic record
// reaches (decoded, field by field), which timed request each answer settles, and what the
// dispatch counts when a message is not for the client.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "base/clock.h"
#include "proto/record.h"
#include "proto/records.h"
#include "../proto/record_sample.h"
#include "room_fixture.h"
#include "user_fixtures.h"

namespace {

using session::ChatScreen;
using session::SystemLine;
using session_test::kOwnId;
using session_test::kRoomId;
using session_test::RoomHarness;

// An entered room on a fake clock whose list holds the own user and users 7 ("阿七") and 9.
struct Room {
  explicit Room(session::RoomHooks hooks = {}, session::RoomSessionOptions options = {})
      : h(clock, hooks, std::move(options)) {
    h.enter();
    proto::RoomUserList list;
    list.roomId = kRoomId;
    list.users = {session_test::U(kOwnId).get(), session_test::U(7).nick("阿七").get(),
                  session_test::U(9).get()};
    h.queue(proto::build(list));
    step();
    h.view.lines.clear();
  }
  void step(base::TickMs ms = 30) {
    clock.advance(ms);
    h.tick();
  }
  void receive(const proto::Bytes& message) {
    h.queue(message);
    step();
  }
  base::FakeClock clock{1000};
  RoomHarness h;
};

TEST(RoomChatRefused, ReasonsShowTheirLineOnThePublicScreen) {
  struct Case {
    std::int32_t reason;
    const char* text;  // nullptr: no line
  };
  const Case cases[] = {
      {1, "用户等级小于本房间公聊最低用户等级,请升级会员！"},
      {2, "用户等级小于本房间私聊最低用户等级,请升级会员！"},
      {3, "巡管号码禁止聊天！"},
      {0, nullptr},
      {4, nullptr},
      {-1, nullptr},
  };
  for (const Case& c : cases) {
    session_test::RecordingHooks chat;
    Room r(session::RoomHooks{&chat, nullptr, nullptr, nullptr});
    r.receive(proto::build(proto::RoomChatRefused{kOwnId, kRoomId, c.reason}));
    if (c.text) {
      ASSERT_EQ(r.h.view.lines.size(), 1u) << c.reason;
      EXPECT_EQ(r.h.view.lines[0], (SystemLine{2, ChatScreen::Public, c.text})) << c.reason;
    } else {
      EXPECT_TRUE(r.h.view.lines.empty()) << c.reason;
    }
    ASSERT_EQ(chat.refusals.size(), 1u) << c.reason;
    EXPECT_EQ(chat.refusals[0].reason, c.reason);
  }
}

TEST(RoomChatHooks, ChatRowsArriveDecodedInOrder) {
  session_test::RecordingHooks chat;
  Room r(session::RoomHooks{&chat, nullptr, nullptr, nullptr});
  proto::RoomChat line;
  line.sender = 7;
  line.roomId = kRoomId;
  line.addressee = 0;
  line.time = "12:30:01";
  line.fontName = "宋体";
  line.fontSize = 10;
  line.fontColor = 0xFF0000;
  line.fontStyle = 1;
  line.text = "大家好";
  proto::RoomWhisper whisper;
  whisper.userId = kOwnId;
  whisper.roomId = kRoomId;
  whisper.addressee = kOwnId;
  whisper.sender = 9;
  whisper.time = "12:30:02";
  whisper.whisper = true;
  whisper.text = "只给你看";
  const proto::RoomFunWord fun{9, kRoomId, kOwnId, 12, 45000.5};
  const proto::RoomDice dice{7, kRoomId, 3, 6};
  r.h.queue(proto::build(line));
  r.h.queue(proto::build(whisper));
  r.h.queue(proto::build(fun));
  r.h.queue(proto::build(dice));
  r.step();
  EXPECT_EQ(chat.commands, (std::vector<std::uint32_t>{proto::cmdRoomChat, proto::cmdRoomWhisper,
                                                       proto::cmdRoomFunWord, proto::cmdRoomDice}));
  ASSERT_EQ(chat.chats.size(), 1u);
  EXPECT_EQ(chat.chats[0], line);
  ASSERT_EQ(chat.whispers.size(), 1u);
  EXPECT_EQ(chat.whispers[0], whisper);
  ASSERT_EQ(chat.funWords.size(), 1u);
  EXPECT_EQ(chat.funWords[0], fun);
  ASSERT_EQ(chat.dice.size(), 1u);
  EXPECT_EQ(chat.dice[0], dice);
}

TEST(RoomUserIP, AnswersShowTheirLineWithTheListedNameAndThePlace) {
  struct Case {
    const char* name;
    std::int32_t result;
    std::uint32_t user;
    std::string place;  // what the location lookup answers
    const char* text;   // nullptr: no line
  };
  const std::uint32_t address = 0x0403A8C0;  // 192.168.3.4 in network order
  const Case cases[] = {
      {"found", 0, 7, "广东 深圳", "阿七(7)的IP是：[192.168.3.*] 来自：广东 深圳"},
      {"no place", 0, 7, "", "阿七(7)的IP是：[192.168.3.*] 来自：获取失败"},
      {"gone", -1, 4242, "x", "用户4242已退出房间或不存在!"},
      {"no right", 1, 9, "x", "权限不够，user9(9)IP地址查询失败。"},
      {"unknown result", 2, 7, "x", nullptr},
  };
  for (const Case& c : cases) {
    std::vector<std::string> asked;
    session::RoomSessionOptions options;
    options.ipLocation = [&](const std::string& dotted) {
      asked.push_back(dotted);
      return c.place;
    };
    Room r({}, options);
    r.receive(proto::build(proto::RoomUserIP{kOwnId, kRoomId, c.user, address, c.result}));
    if (c.text) {
      ASSERT_EQ(r.h.view.lines.size(), 1u) << c.name;
      EXPECT_EQ(r.h.view.lines[0], (SystemLine{4, ChatScreen::Private, c.text})) << c.name;
    } else {
      EXPECT_TRUE(r.h.view.lines.empty()) << c.name;
    }
    // Only a found address is looked up, and by its full text.
    EXPECT_EQ(asked, c.result == 0 ? std::vector<std::string>{"192.168.3.4"}
                                   : std::vector<std::string>{})
        << c.name;
  }
}

TEST(RoomUserInfo, TheProfileTheUserAskedForReachesTheView) {
  Room r;
  proto::UserProfile profile;
  profile.userId = 7;
  profile.nick = "阿七";
  profile.sex = 1;
  profile.age = 28;
  profile.province = "广东";
  profile.note = "你好";
  r.h.room().chooseUserMenuItem(session::SubMenuEnum::DispInfo, 7, r.clock.now());
  r.receive(proto::build(proto::RoomUserInfo{kOwnId, kRoomId, profile}));
  ASSERT_EQ(r.h.view.profiles.size(), 1u);
  EXPECT_EQ(r.h.view.profiles[0], profile);

  // The same answer again, with no request waiting: no window opens.
  r.receive(proto::build(proto::RoomUserInfo{kOwnId, kRoomId, profile}));
  EXPECT_EQ(r.h.view.profiles.size(), 1u);
}

TEST(RoomUserInfo, AProfileNobodyAskedForOpensNothing) {
  Room r;
  proto::UserProfile profile;
  profile.userId = 9;
  // A request for another user does not let this one through.
  r.h.room().chooseUserMenuItem(session::SubMenuEnum::DispInfo, 7, r.clock.now());
  r.receive(proto::build(proto::RoomUserInfo{kOwnId, kRoomId, profile}));
  EXPECT_TRUE(r.h.view.profiles.empty());
  // One that comes after its request timed out is no answer either.
  profile.userId = 7;
  r.step(11000);
  r.receive(proto::build(proto::RoomUserInfo{kOwnId, kRoomId, profile}));
  EXPECT_TRUE(r.h.view.profiles.empty());
}

// Each answer that settles a timed request: the request sent for key 42 stays quiet when the
// answer names 42, and times out when the answer names somebody else. Where the room has a
// sender of its own for the request, the row goes through it, so the number it is filed
// under is the one the program uses.
TEST(RoomTimedRequests, EachAnswerSettlesItsRequestByTheKeyItCarries) {
  struct Case {
    const char* name;
    std::uint32_t request;
    std::function<proto::Bytes(std::uint32_t key)> answer;
    const char* timeout;  // the line of an unsettled request for key 42
    std::function<void(Room&, std::uint32_t key)> send = nullptr;  // none: a bare record
  };
  const Case cases[] = {
      {"profile", proto::cmdRoomGetUserInfo,
       [](std::uint32_t key) {
         proto::RoomUserInfo m{kOwnId, kRoomId, {}};
         m.profile.userId = key;
         return proto::build(m);
       },
       "网络超时!查看用户(42)信息失败!请稍候再试!"},
      {"put out", proto::cmdRoomKick,
       [](std::uint32_t key) { return proto::build(proto::RoomKickAck{kOwnId, kRoomId, 0, 0, key}); },
       "网络超时!踢用户(42)出房间时失败!请稍候再试!"},
      {"IP", proto::cmdRoomGetUserIP,
       [](std::uint32_t key) {
         return proto::build(proto::RoomUserIP{kOwnId, kRoomId, key, 0, 7});
       },
       "网络超时!查看用户(42)IP失败！请稍候再试!"},
      {"chat ban", proto::cmdRoomBanChat,
       [](std::uint32_t key) {
         return proto::build(proto::RoomBanChatAck{kOwnId, kRoomId, 0, false, key});
       },
       "网络超时!请稍候再试!"},
      {"gift", proto::cmdRoomSendGift,
       [](std::uint32_t key) {
         proto::RoomSendGiftAck m;
         m.receiver = key;
         return proto::build(m);
       },
       "网络超时!给用户(42)送礼失败!请稍候再试!"},
      {"fun word", proto::cmdRoomSendFunWord,
       [](std::uint32_t key) {
         return proto::build(proto::RoomSendFunWordAck{kOwnId, kRoomId, key, 0});
       },
       "网络超时!请稍候再试!",
       [](Room& r, std::uint32_t key) { r.h.room().sendFunWord(key, 201, r.clock.now()); }},
      {"exchange", proto::cmdRoomExchange,
       [](std::uint32_t key) { return proto::build(proto::RoomExchangeAck{key, kRoomId, 0, 0, 0}); },
       "网络超时!兑换礼品不成功!请稍候再试!"},
      {"private mic granted", proto::cmdRoomConnectMic,
       [](std::uint32_t key) {
         proto::RoomConnectMicGranted m;
         m.owner = key;
         return proto::build(m);
       },
       "网络超时!打开用户(42)私麦失败!请稍候再试!"},
      {"private mic failed", proto::cmdRoomConnectMic,
       [](std::uint32_t key) {
         proto::RoomConnectMicFailed m;
         m.user = key;
         return proto::build(m);
       },
       "网络超时!打开用户(42)私麦失败!请稍候再试!"},
  };
  for (const Case& c : cases) {
    for (const bool matching : {true, false}) {
      Room r;
      if (c.send) {
        c.send(r, 42);
      } else {
        r.h.room().sendWatched(proto::RecordWriter(30, c.request).bytes(), 42, r.clock.now());
      }
      ASSERT_EQ(r.h.room().watcher().size(), 1u) << c.name;
      r.receive(c.answer(matching ? 42 : 43));
      r.h.view.lines.clear();
      r.step(10000);
      if (matching) {
        EXPECT_TRUE(r.h.view.lines.empty()) << c.name;
      } else {
        ASSERT_EQ(r.h.view.lines.size(), 1u) << c.name;
        EXPECT_EQ(r.h.view.lines[0], (SystemLine{2, ChatScreen::Private, c.timeout})) << c.name;
      }
    }
  }
}

TEST(RoomDispatchCounts, WhatIsNotTheClientsIsCountedAndDropped) {
  session_test::RecordingHooks chat;
  Room r(session::RoomHooks{&chat, nullptr, nullptr, nullptr});
  const auto before = r.h.room().dispatchCounts();
  proto::Bytes wrongMagic = proto::build(proto::RoomDice{7, kRoomId, 1, 2});
  wrongMagic[0] ^= 0xFF;
  r.h.queue(wrongMagic);
  r.h.queue(proto::Bytes{1, 2, 3});
  // A request the server reads, not something a server sends to a client.
  r.h.queue(proto::build(proto::RoomSendChat{}));
  r.h.queue(proto::RecordWriter(40, 77777).take());
  r.h.queue(proto::build(proto::RoomDice{7, kRoomId, 1, 2}));
  r.step();
  const auto after = r.h.room().dispatchCounts();
  EXPECT_EQ(after.notAMessage - before.notAMessage, 2u);
  EXPECT_EQ(after.unrouted - before.unrouted, 2u);
  EXPECT_EQ(after.handled - before.handled, 1u);
  EXPECT_EQ(chat.commands, std::vector<std::uint32_t>{proto::cmdRoomDice});
  EXPECT_FALSE(r.h.room().ended());
}

// A short record reads its missing fields as zero: a 19004 cut before its reason is a plain
// put-out answer, never a forced exit.
TEST(RoomShortRecords, MissingFieldsReadAsZero) {
  Room r;
  proto::Bytes ack = proto::build(proto::RoomKickAck{kOwnId, kRoomId, -1, 10, 9});
  ack.resize(20);
  r.receive(ack);
  EXPECT_TRUE(r.h.view.exits.empty());
  ASSERT_EQ(r.h.view.lines.size(), 1u);
  EXPECT_EQ(r.h.view.lines[0].text, "踢用户出房间失败！");
}

TEST(RoomAdminHooks, AnotherUserPutOutReachesTheHookBeforeHeLeaves) {
  session_test::RecordingAdminHooks admin;
  Room r(session::RoomHooks{nullptr, nullptr, nullptr, &admin});
  r.receive(proto::build(proto::RoomKicked{static_cast<std::int32_t>(kOwnId), kRoomId, 2, 9}));
  ASSERT_EQ(admin.kicked.size(), 1u);
  EXPECT_EQ(admin.kicked[0].user, 9u);
  EXPECT_EQ(admin.kicked[0].kind, 2);
  EXPECT_EQ(r.h.view.left, std::vector<std::uint32_t>{9});
  EXPECT_EQ(r.h.room().users()->store().listedUser(9), nullptr);
  EXPECT_TRUE(r.h.view.exits.empty());
}

// Every record of a topic row, as the command table routes it: it reaches its topic's hook,
// decoded, and no other hook hears it. The chat ban is held back when it names users the
// list does not hold (RoomChatBanned tests that), so here it only must not go astray.
#define RC_TEST_HEAR(Record) \
  void on##Record(const proto::Record&) override { heard.push_back(#Record); }
struct ChatHeard : session::RoomChatHooks {
  std::vector<std::string> heard;
  RC_ROOM_CHAT_RECORDS(RC_TEST_HEAR)
};
struct GiftHeard : session::RoomGiftHooks {
  std::vector<std::string> heard;
  RC_ROOM_GIFT_RECORDS(RC_TEST_HEAR)
};
struct MicHeard : session::RoomMicHooks {
  std::vector<std::string> heard;
  RC_ROOM_MIC_RECORDS(RC_TEST_HEAR)
};
struct AdminHeard : session::RoomAdminHooks {
  std::vector<std::string> heard;
  RC_ROOM_ADMIN_RECORDS(RC_TEST_HEAR)
};
#undef RC_TEST_HEAR

TEST(RoomTopicHooks, EveryTopicRowReachesItsOwnHookAndNoOther) {
  struct Row {
    std::string record;
    proto::Topic topic;
    proto::Bytes message;
  };
  std::vector<Row> rows;
#define RC_TEST_ROW(name, number, channel, direction, topic, Record)   \
  RC_PROTO_WHEN(channel, direction, Room, Client,                      \
                rows.push_back({#Record, proto::Topic::topic,          \
                                proto::build(proto::test::sample<proto::Record>())});)
  RC_PROTO_COMMANDS(RC_TEST_ROW)
#undef RC_TEST_ROW
  std::size_t routed = 0;
  for (const Row& row : rows) {
    if (row.topic == proto::Topic::Session) continue;
    SCOPED_TRACE(row.record);
    ++routed;
    ChatHeard chat;
    GiftHeard gifts;
    MicHeard mics;
    AdminHeard admin;
    Room r(session::RoomHooks{&chat, &gifts, &mics, &admin});
    r.receive(row.message);
    const std::vector<std::string> once{row.record};
    const std::vector<std::string> none;
    const bool mayHoldBack = row.record == "RoomChatBanned";
    const auto expect = [&](proto::Topic topic, const std::vector<std::string>& heard) {
      if (topic != row.topic) {
        EXPECT_EQ(heard, none);
      } else if (!(mayHoldBack && heard.empty())) {
        EXPECT_EQ(heard, once);
      }
    };
    expect(proto::Topic::Chat, chat.heard);
    expect(proto::Topic::Gift, gifts.heard);
    expect(proto::Topic::Mic, mics.heard);
    expect(proto::Topic::Admin, admin.heard);
  }
  EXPECT_GT(routed, 60u);
}

}  // namespace
