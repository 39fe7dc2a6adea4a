// Chat on the server: who a line reaches, the refusals, fun words and dice, on a fake clock.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <set>
#include <string>

#include "server_room_fixture.h"
#include "server/chat/chat_requests.h"

namespace server_test {
namespace {

using server::Datagram;

// Every test starts with the same five members in room 1001, joined here in this order; a line to
// everybody therefore reaches four room ports, since the sender gets no echo, while fun words and
// dice go to all five.
class RoomChatTest : public RoomFixture {
 protected:
  RoomChatTest() {
    owner_ = join(10001);
    manager_ = join(10003);
    alice_ = join(10005);
    bob_ = join(10006);
    carol_ = join(10007);
    now_ += 10000;  // past the room's chat interval for everybody
  }
  // Builds a chat request with the sender's own prefix, a fixed time, font and size 10, and passes
  // it to from() for that member; the result is what the server sent in answer, so an empty vector
  // means the request was dropped without any reply.
  std::vector<Datagram> say(const Member& from, std::uint32_t to, bool whisper, const std::string& text) {
    proto::RoomSendChat m;
    m.prefix = from.prefix();
    m.addressee = to;
    m.time = "9:30:00";
    m.whisper = whisper;
    m.fontName = "宋体";
    m.fontSize = 10;
    m.text = text;
    return this->from(from, proto::build(m));
  }
  // Converts the text to GBK and searches the raw bytes of every datagram for it, so the text is
  // found inside any kind of message without parsing it; this lets the whisper test show that no
  // other member's traffic carries the text.
  static bool anyCarries(const std::vector<Datagram>& out, const std::string& text) {
    const std::string gbkText = base::utf8ToGbk(text);
    const std::vector<std::uint8_t> gbk(gbkText.begin(), gbkText.end());
    return std::any_of(out.begin(), out.end(), [&](const Datagram& d) {
      return std::search(d.data.begin(), d.data.end(), gbk.begin(), gbk.end()) != d.data.end();
    });
  }
  std::vector<Member> everybody() const { return {owner_, manager_, alice_, bob_, carol_}; }
  // A set of room ports, so a comparison with portsGetting ignores order.
  std::set<std::uint16_t> portsOf(std::initializer_list<Member> ms) const {
    std::set<std::uint16_t> ports;
    for (const auto& m : ms) ports.insert(m.roomPort);
    return ports;
  }

  Member owner_, manager_, alice_, bob_, carol_;
};

// Four ways alice can address one line, 5000 ms apart so that pace never refuses one. Only a
// whisper with an addressee goes to that member alone and as a whisper. A line to bob without the
// flag, and a whisper to nobody, both go as public chat to all four others, and the whisper to
// nobody has its flag cleared.
TEST_F(RoomChatTest, LinesReachTheirMembersAndNoOneElse) {
  struct Case {
    const char* name;
    bool toBob;
    bool whisper;
    std::uint32_t command;  // what the receivers get
    std::set<std::uint16_t> receivers;
    bool whisperFlag;  // as relayed
  };
  const Case cases[] = {
      {"to everybody", false, false, proto::cmdRoomChat, portsOf({owner_, manager_, bob_, carol_}), false},
      {"addressed to bob", true, false, proto::cmdRoomChat, portsOf({owner_, manager_, bob_, carol_}), false},
      {"whisper to bob", true, true, proto::cmdRoomWhisper, portsOf({bob_}), true},
      {"whisper to nobody is public", false, true, proto::cmdRoomChat,
       portsOf({owner_, manager_, bob_, carol_}), false},
  };
  int n = 0;
  for (const auto& c : cases) {
    now_ += 5000;
    // The counter makes each case's text different, and the markup in it is expected back
    // unchanged.
    const std::string text = "第" + std::to_string(++n) + "句 <b>hello</b>";
    const auto out = say(alice_, c.toBob ? bob_.self.userId : 0, c.whisper, text);
    // Exactly one datagram goes to each receiver, so nothing else, such as an answer to alice,
    // goes out for a relayed line.
    EXPECT_EQ(out.size(), c.receivers.size()) << c.name;
    EXPECT_EQ(portsGetting(out, c.command), c.receivers) << c.name;
    EXPECT_TRUE(received<proto::RoomChat>(out, alice_).empty()) << c.name << ": no echo";
    for (const auto& d : out) {
      if (c.command == proto::cmdRoomChat) {
        auto line = proto::read<proto::RoomChat>(d.data);
        ASSERT_TRUE(line) << c.name;
        EXPECT_EQ(line->sender, alice_.self.userId);
        EXPECT_EQ(line->addressee, c.toBob ? bob_.self.userId : 0u);
        EXPECT_EQ(line->whisper, c.whisperFlag);
        EXPECT_EQ(line->text, text);
        EXPECT_EQ(line->fontName, "宋体");
      } else {
        auto line = proto::read<proto::RoomWhisper>(d.data);
        ASSERT_TRUE(line) << c.name;
        EXPECT_EQ(line->sender, alice_.self.userId);
        EXPECT_EQ(line->addressee, bob_.self.userId);
        EXPECT_TRUE(line->whisper);
        EXPECT_EQ(line->text, text);
      }
    }
  }
}

// Splits the output by destination port and checks each member's share at byte level, so the
// secret must not appear in any message to anyone but bob.
TEST_F(RoomChatTest, AWhispersTextLeavesForItsAddresseeOnly) {
  const std::string secret = "只给你看的秘密";
  auto out = say(alice_, bob_.self.userId, true, secret);
  for (const auto& m : everybody()) {
    std::vector<Datagram> mine;
    for (const auto& d : out) {
      if (d.port == m.roomPort) mine.push_back(d);
    }
    EXPECT_EQ(anyCarries(mine, secret), m.roomPort == bob_.roomPort) << m.self.userId;
  }
}

// 10009 is not in the room, and a whisper to oneself has no other receiver; in each case the
// server answers nothing, not even a refusal.
TEST_F(RoomChatTest, LinesToAbsentUsersOrToOneselfGoNowhere) {
  EXPECT_TRUE(say(alice_, 10009, false, "anyone?").empty());
  EXPECT_TRUE(say(alice_, 10009, true, "anyone?").empty());
  EXPECT_TRUE(say(alice_, alice_.self.userId, true, "me").empty());
}

// Each copy differs from alice in one thing: a port she did not join from, or a session value with
// its lowest bit flipped. Each is dropped silently.
TEST_F(RoomChatTest, ALineFromAStrangerOrAnotherAddressIsDropped) {
  Member forged = alice_;
  forged.roomPort = 49999;
  EXPECT_TRUE(say(forged, 0, false, "forged").empty());
  Member wrongValue = alice_;
  wrongValue.self.sessionValue ^= 1;
  EXPECT_TRUE(say(wrongValue, 0, false, "forged").empty());
}

// The 1500 characters are relayed as their first 1000, so the line is cut rather than refused.
TEST_F(RoomChatTest, ALongLineIsCutToWhatAClientMaySend) {
  const auto out = say(alice_, 0, false, std::string(1500, 'x'));
  ASSERT_FALSE(out.empty());
  EXPECT_EQ(proto::read<proto::RoomChat>(out[0].data)->text, std::string(1000, 'x'));
}

// The font size is the sender's word: the room relays it within the sizes the font dialog
// offers, in lines and whispers alike.
TEST_F(RoomChatTest, AFontSizeIsRelayedWithinTheFontDialogsSizes) {
  // relayed is sent clamped to 8 through 24: 25 gives 24 and 7 gives 8. The extremes 2000000000
  // and INT32_MIN check that the clamp holds at both ends of the int32 range.
  struct Case {
    std::int32_t sent;
    std::int32_t relayed;
  } cases[] = {
      {2000000000, 24}, {25, 24}, {24, 24}, {12, 12}, {8, 8}, {7, 8}, {0, 8}, {-1, 8}, {INT32_MIN, 8},
  };
  for (const Case& c : cases) {
    // Each size is sent once as an open line and once as a whisper to bob, 5000 ms apart, and read
    // back from bob's copy.
    for (const bool whisper : {false, true}) {
      now_ += 5000;
      proto::RoomSendChat m;
      m.prefix = alice_.prefix();
      m.addressee = bob_.self.userId;
      m.time = "9:30:00";
      m.whisper = whisper;
      m.fontName = "宋体";
      m.fontSize = c.sent;
      m.text = "大字";
      const auto out = from(alice_, proto::build(m));
      if (whisper) {
        const auto got = received<proto::RoomWhisper>(out, bob_);
        ASSERT_EQ(got.size(), 1u) << c.sent;
        EXPECT_EQ(got[0].fontSize, c.relayed) << c.sent;
      } else {
        const auto got = received<proto::RoomChat>(out, bob_);
        ASSERT_EQ(got.size(), 1u) << c.sent;
        EXPECT_EQ(got[0].fontSize, c.relayed) << c.sent;
        EXPECT_EQ(got[0].text, "大字");
      }
    }
  }
}

// Refusals: each case sets up the room, then one member sends; the refusal (or 0 when the
// line goes) is what the sender gets.
TEST_F(RoomChatTest, RefusalsFollowTheRoomsRules) {
  // The cases show what the bits do: clearing bit 0 (0xe) stops registered users' open lines and
  // clearing bit 1 (0xd) their whispers. Bits 0x3 leave a registered whisper free, and a manager
  // sends even with 0.
  struct Case {
    const char* name;
    std::int32_t chatBits;
    bool byManager;
    bool whisper;
    std::int32_t reason;
  };
  const Case cases[] = {
      {"all allowed", 0xf, false, false, 0},
      {"registered public off", 0xe, false, false, server::kRefusedPublicChat},
      {"registered private off", 0xd, false, true, server::kRefusedPrivateChat},
      {"registered private off, public line", 0xd, false, false, 0},
      {"guest bits do not bind registered users", 0x3, false, true, 0},
      {"a manager is not bound by the bits", 0x0, true, false, 0},
  };
  for (const auto& c : cases) {
    // Before each send the room is changed and the clock moved 10000 ms, so the bits alone decide
    // and the interval never does.
    changeRoom([&](proto::RoomInfo& r) { r.chatBits = c.chatBits; });
    now_ += 10000;
    const Member& sender = c.byManager ? manager_ : alice_;
    const auto out = say(sender, bob_.self.userId, c.whisper, c.name);
    const auto refused = received<proto::RoomChatRefused>(out, sender);
    if (c.reason == 0) {
      EXPECT_TRUE(refused.empty()) << c.name;
      EXPECT_FALSE(out.empty()) << c.name;
    } else {
      // A refusal leaves exactly one datagram in the output, the refusal to the sender, so the
      // line itself reaches no one.
      ASSERT_EQ(refused.size(), 1u) << c.name;
      EXPECT_EQ(refused[0].reason, c.reason) << c.name;
      EXPECT_EQ(out.size(), 1u) << c.name << ": refused lines reach nobody";
    }
  }
}

// join(0) enters a guest. The four cases show that bit 2 gates a guest's open lines (0xb refuses)
// and bit 3 his whispers (0x7 refuses, 0x8 allows).
TEST_F(RoomChatTest, GuestsNeedTheGuestBits) {
  const Member guest = join(0);
  ASSERT_EQ(guest.self.level, server::kLevelGuest);
  now_ += 10000;
  struct Case {
    std::int32_t bits;
    bool whisper;
    std::int32_t reason;
  };
  const Case cases[] = {{0xf, false, 0}, {0xb, false, server::kRefusedPublicChat},
                        {0x7, true, server::kRefusedPrivateChat}, {0x8, true, 0}};
  for (const auto& c : cases) {
    changeRoom([&](proto::RoomInfo& r) { r.chatBits = c.bits; });
    now_ += 10000;
    const auto refused = received<proto::RoomChatRefused>(say(guest, bob_.self.userId, c.whisper, "hi"), guest);
    // No refusal counts as reason 0, so one comparison covers both outcomes.
    EXPECT_EQ(refused.empty() ? 0 : refused[0].reason, c.reason) << c.bits;
  }
}

// The interval is 3 s, set before both members join, and the clock adds up through the steps. late
// is refused at 0 and at 2999 ms and goes at 3000. He is refused again at 5000, 2 s after that
// line, and goes at 6000, so the interval runs from the last line that went. lateManager goes
// every time.
TEST_F(RoomChatTest, PlainUsersKeepTheRoomsIntervalFromEnteringAndBetweenLines) {
  changeRoom([](proto::RoomInfo& r) { r.chatIntervalSeconds = 3; });
  const Member late = join(10008);
  const Member lateManager = join(10004);  // a temporary manager: no interval
  struct Step {
    base::TickMs advanceMs;
    const Member* who;
    bool goes;
  };
  const Step steps[] = {
      {0, &late, false},          // just entered
      {0, &lateManager, true},    // a role holder never waits
      {2999, &late, false},       // 2.999 s after entering
      {1, &late, true},           // 3 s
      {2000, &late, false},       // 2 s after his line
      {1000, &late, true},        // 3 s after it; the refused one did not restart it
      {0, &lateManager, true},
  };
  int i = 0;
  for (const auto& s : steps) {
    now_ += s.advanceMs;
    const auto out = say(*s.who, 0, false, "line");
    const auto refused = received<proto::RoomChatRefused>(out, *s.who);
    EXPECT_EQ(refused.empty(), s.goes) << "step " << i;
    // The reason is checked only when a refusal came, so a missing refusal fails once, in the
    // expectation above, instead of reading an empty vector.
    if (!s.goes && !refused.empty()) {
      EXPECT_EQ(refused[0].reason, server::kRefusedInterval) << "step " << i;
    }
    ++i;
  }
}

// A room without an interval asks none of plain users, and role holders never keep one: each
// line in still becomes a line to every member, so every sender meets the server's floor.
TEST_F(RoomChatTest, EverySenderKeepsAFloorEvenWhenTheRoomAsksNoInterval) {
  // With no room interval, the server's own floor applies to each sender. 4 × burst lines back to
  // back relay exactly burst and refuse the other 3 × burst with the interval reason; were burst
  // 5, that would be 5 relayed of 20. One refill period then allows exactly one more line.
  changeRoom([](proto::RoomInfo& r) { r.chatIntervalSeconds = 0; });
  const std::uint32_t burst = server::ChatPace::kLineFloor.burst;
  // The owner and alice are both tried, so a role holder and a plain user meet the same floor; the
  // 60000 ms before each run lets each start with the full burst.
  for (const Member* sender : {&owner_, &alice_}) {
    now_ += 60000;
    std::uint32_t relayed = 0, refused = 0;
    for (std::uint32_t i = 0; i < 4 * burst; ++i) {
      const auto out = say(*sender, 0, false, "flood");
      relayed += received<proto::RoomChat>(out, bob_).size();
      const auto r = received<proto::RoomChatRefused>(out, *sender);
      if (!r.empty()) {
        EXPECT_EQ(r[0].reason, server::kRefusedInterval);
        ++refused;
      }
    }
    EXPECT_EQ(relayed, burst) << sender->self.userId;
    EXPECT_EQ(refused, 3 * burst) << sender->self.userId;
    // Then one line per refill, and no more.
    now_ += server::ChatPace::kLineFloor.refillMs;
    EXPECT_EQ(received<proto::RoomChat>(say(*sender, 0, false, "again"), bob_).size(), 1u);
    EXPECT_EQ(received<proto::RoomChat>(say(*sender, 0, false, "again"), bob_).size(), 0u);
    // The floor is each sender's own: another member is not held back by this one.
    EXPECT_EQ(received<proto::RoomChat>(say(carol_, 0, false, "mine"), bob_).size(), 1u);
  }
}

// The cases run in order on one clock. The refused words to oneself and to someone gone start no
// wait, since the flower right after them goes, to all five members including the sender. 1999 ms
// later a second word gets no answer at all. 1 ms more, 2000 ms after the flower, it goes, and an
// unknown word number is ignored without an answer.
TEST_F(RoomChatTest, FunWords) {
  auto send = [&](const Member& from, std::uint32_t to, std::uint32_t word) {
    return this->from(from, proto::build(proto::RoomSendFunWord{from.prefix(), to, word}));
  };
  struct Case {
    const char* name;
    std::uint32_t to;
    std::uint32_t word;
    base::TickMs advanceMs;
    int answer;  // -1: no answer at all
    bool relayed;
  };
  const Case cases[] = {
      {"to oneself", alice_.self.userId, 201, 0, server::kFunWordToSelf, false},
      {"to someone gone", 10009, 201, 0, server::kFunWordAddresseeGone, false},
      {"a flower to bob", bob_.self.userId, 105, 0, server::kFunWordSent, true},
      {"again within 2 s", bob_.self.userId, 201, 1999, -1, false},
      {"after 2 s", bob_.self.userId, 201, 1, server::kFunWordSent, true},
      {"a number no list has", bob_.self.userId, 7, 5000, -1, false},
  };
  for (const auto& c : cases) {
    now_ += c.advanceMs;
    const auto out = send(alice_, c.to, c.word);
    const auto acks = received<proto::RoomSendFunWordAck>(out, alice_);
    if (c.answer < 0) {
      EXPECT_TRUE(acks.empty()) << c.name;
    } else {
      ASSERT_EQ(acks.size(), 1u) << c.name;
      EXPECT_EQ(acks[0].result, c.answer) << c.name;
      EXPECT_EQ(acks[0].addressee, c.to) << c.name;
    }
    const auto words = portsGetting(out, proto::cmdRoomFunWord);
    // Relayed words go to every member's port, the sender's included, unlike chat lines.
    EXPECT_EQ(words.size(), c.relayed ? everybody().size() : 0u) << c.name;
    if (c.relayed) {
      auto w = received<proto::RoomFunWord>(out, carol_);
      ASSERT_EQ(w.size(), 1u);
      EXPECT_EQ(w[0].sender, alice_.self.userId);
      EXPECT_EQ(w[0].addressee, bob_.self.userId);
      EXPECT_EQ(w[0].code, static_cast<std::int32_t>(c.word));
      EXPECT_GT(w[0].sentAt, 40000.0);  // a date-time of this century
    }
  }
}

// A plain user's throw gets nothing back. Each of the manager's throws reaches all five members
// with two faces from 1 to 6. A second throw 4999 ms later is dropped and one at 5000 goes. Across
// the 60 throws, every face must appear at least once.
TEST_F(RoomChatTest, DiceAreDrawnByTheServerForRoleHoldersEveryFiveSeconds) {
  auto throwDice = [&](const Member& m) { return from(m, proto::build(proto::RoomThrowDice{m.header()})); };
  EXPECT_TRUE(throwDice(alice_).empty()) << "a registered user without a role";
  std::set<std::int32_t> seen;
  for (int i = 0; i < 60; ++i) {
    const auto out = throwDice(manager_);
    ASSERT_EQ(portsGetting(out, proto::cmdRoomDice).size(), everybody().size());
    const auto dice = received<proto::RoomDice>(out, carol_);
    ASSERT_EQ(dice.size(), 1u);
    EXPECT_EQ(dice[0].thrower, manager_.self.userId);
    for (auto v : {dice[0].dice1, dice[0].dice2}) {
      EXPECT_GE(v, 1);
      EXPECT_LE(v, 6);
      seen.insert(v);
    }
    now_ += 4999;
    EXPECT_TRUE(throwDice(manager_).empty()) << "within 5 s";
    now_ += 1;
  }
  EXPECT_EQ(seen.size(), 6u) << "120 draws show every face";
}

}  // namespace
}  // namespace server_test
