// Chat bans, notices, clearing and system notices on the server, on a fake clock.

#include <gtest/gtest.h>

#include "server_room_fixture.h"
#include "server/admin/admin_requests.h"
#include "server/room/room_broadcast.h"
#include "server/chat/chat_requests.h"

namespace server_test {
namespace {

using server::Datagram;

class RoomModerationTest : public RoomFixture {
 protected:
  // Joins six users in the order 10001 to 10006, so each field holds the member for that id. The
  // fake clock then moves 10 s past the joins before any test step runs.
  RoomModerationTest() {
    owner_ = join(10001);
    vice_ = join(10002);
    manager_ = join(10003);
    temp_ = join(10004);
    alice_ = join(10005);
    bob_ = join(10006);
    now_ += 10000;
  }
  // With lift false this bans `user`; with lift true it lifts the ban. The request carries the
  // actor's prefix, and the result is every datagram the server sent back for it.
  std::vector<Datagram> ban(const Member& by, std::uint32_t user, bool lift = false) {
    return from(by, proto::build(proto::RoomBanChat{by.prefix(), lift, user}));
  }
  std::vector<Datagram> say(const Member& m) {
    proto::RoomSendChat line;
    line.prefix = m.prefix();
    line.text = "hello";
    return from(m, proto::build(line));
  }
  // Moves the clock 5 s on, then makes `m` say a line. Returns the reason of the first
  // RoomChatRefused addressed to `m`, or 0 when none came back; the tests read 0 as the line being
  // let through.
  std::int32_t refusalOf(const Member& m) {
    now_ += 5000;
    const auto r = received<proto::RoomChatRefused>(say(m), m);
    return r.empty() ? 0 : r[0].reason;
  }
  // Matches the six members the constructor joined, so a broadcast to the whole room is expected
  // to reach this many ports.
  std::size_t members() const { return 6; }

  Member owner_, vice_, manager_, temp_, alice_, bob_;
};

TEST_F(RoomModerationTest, WhoMayBanWhom) {
  struct Case {
    const char* name;
    const Member* by;
    std::uint32_t target;
    std::int32_t result;
  };
  // All rows run against one room in order, so a ban a row carries out stays in force for the rows
  // after it. For example, alice is already banned when the owner bans the manager.
  const Case cases[] = {
      {"a user may not ban", &alice_, 10006, server::kBanNotAllowed},
      {"a manager may not ban a manager's superior", &manager_, 10001, server::kBanNotAllowed},
      {"a temporary manager may not ban a manager", &temp_, 10003, server::kBanNotAllowed},
      {"nobody bans himself", &owner_, 10001, server::kBanNotAllowed},
      {"the user must be in the room", &manager_, 10009, server::kBanTargetGone},
      {"a manager bans a user", &manager_, 10005, server::kBanDone},
      {"a temporary manager bans a user", &temp_, 10006, server::kBanDone},
      {"the owner bans a manager", &owner_, 10003, server::kBanDone},
  };
  for (const auto& c : cases) {
    const auto out = ban(*c.by, c.target);
    const auto acks = received<proto::RoomBanChatAck>(out, *c.by);
    ASSERT_EQ(acks.size(), 1u) << c.name;
    EXPECT_EQ(acks[0].result, c.result) << c.name;
    EXPECT_EQ(acks[0].user, c.target) << c.name;
    // A ban that is carried out is announced to every member, the actor and the banned user
    // included, so six ports get it. A refused ban reaches nobody.
    EXPECT_EQ(portsGetting(out, proto::cmdRoomChatBanned).size(), c.result == server::kBanDone ? members() : 0u)
        << c.name;
  }
}

// banMinutes 2 gives a ban of 120000 ms, measured from the moment it was imposed.
TEST_F(RoomModerationTest, ABanStopsChatUntilItEndsByItselfAndSurvivesReentering) {
  changeRoom([](proto::RoomInfo& r) { r.banMinutes = 2; });
  // Nobody here sends keep-alives: the presences must outlive the ban.
  config_.roomTimeoutMs = config_.hallTimeoutMs = 600000;
  // Before the ban, alice's line is not refused.
  ASSERT_EQ(refusalOf(alice_), 0);
  // Taken after refusalOf has moved the clock, so this is the exact moment the ban starts.
  const base::TickMs bannedAt = now_;
  auto out = ban(manager_, alice_.self.userId);
  const auto notices = received<proto::RoomChatBanned>(out, bob_);
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0].operatorId, manager_.self.userId);
  EXPECT_FALSE(notices[0].lifted);
  EXPECT_EQ(notices[0].minutes, 2);
  EXPECT_EQ(notices[0].user, alice_.self.userId);
  EXPECT_EQ(refusalOf(alice_), server::kRefusedBanned);

  // Leaving and entering again does not shed the ban.
  from(alice_, proto::build(proto::RoomLeave{alice_.prefix()}));
  // A fresh join gives alice a new Member, yet the refusal below still comes back. This shows the
  // ban belongs to the user id in the room, not to the presence.
  alice_ = join(10005);
  now_ += 10000;
  EXPECT_EQ(refusalOf(alice_), server::kRefusedBanned);

  // At 119999 ms nothing is announced. At exactly 120000 ms the tick lifts the ban, so the limit
  // is reached on equality.
  now_ = bannedAt + 119999;
  EXPECT_TRUE(portsGetting(dispatcher_.tick(now_), proto::cmdRoomChatBanned).empty());
  now_ = bannedAt + 120000;  // two minutes after the ban
  const auto lifted = dispatcher_.tick(now_);
  const auto lines = received<proto::RoomChatBanned>(lifted, bob_);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].operatorId, 0u) << "lifted by the system";
  EXPECT_TRUE(lines[0].lifted);
  EXPECT_EQ(lines[0].user, alice_.self.userId);
  EXPECT_EQ(refusalOf(alice_), 0);
}

// Alice cannot lift her own ban. The manager's lift is acknowledged as done and announced with
// lifted set.
TEST_F(RoomModerationTest, ALiftedBanLetsTheUserChatAgain) {
  ban(manager_, alice_.self.userId);
  ASSERT_EQ(refusalOf(alice_), server::kRefusedBanned);
  auto out = ban(alice_, alice_.self.userId, true);
  EXPECT_EQ(received<proto::RoomBanChatAck>(out, alice_).at(0).result, server::kBanNotAllowed)
      << "the banned user lifts nothing";
  out = ban(manager_, alice_.self.userId, true);
  EXPECT_EQ(received<proto::RoomBanChatAck>(out, manager_).at(0).result, server::kBanDone);
  EXPECT_TRUE(received<proto::RoomChatBanned>(out, bob_).at(0).lifted);
  EXPECT_EQ(refusalOf(alice_), 0);
}

// lastJoin_ holds the datagrams answering the latest join. The late member's user list flags alice
// as chat banned and leaves bob unflagged.
TEST_F(RoomModerationTest, TheUserListShowsTheBan) {
  ban(manager_, alice_.self.userId);
  const Member late = join(10007);
  bool found = false;
  for (const auto& list : received<proto::RoomUserList>(lastJoin_, late)) {
    for (const auto& u : list.users) {
      if (u.userId == alice_.self.userId) {
        found = true;
        EXPECT_TRUE(u.chatBanned);
      }
      if (u.userId == bob_.self.userId) {
        EXPECT_FALSE(u.chatBanned);
      }
    }
  }
  EXPECT_TRUE(found);
}

// The owner and the manager may post; the temporary manager and a plain user may not. The markup
// in the text passes through unchanged.
TEST_F(RoomModerationTest, NoticesNeedTheirRight) {
  struct Case {
    const Member* by;
    bool posted;
  };
  const Case cases[] = {{&owner_, true}, {&manager_, true}, {&temp_, false}, {&alice_, false}};
  for (const auto& c : cases) {
    const auto out = from(*c.by, proto::build(proto::RoomPostNotice{c.by->prefix(), "今晚八点<b>开会</b>"}));
    EXPECT_EQ(portsGetting(out, proto::cmdRoomNotice).size(), c.posted ? members() : 0u) << c.by->self.userId;
    // When posted, the notice is the only datagram, one per member. When refused, nothing at all
    // comes back, not even an answer to the poster.
    EXPECT_EQ(out.size(), c.posted ? members() : 0u);
    if (c.posted) {
      const auto n = received<proto::RoomNotice>(out, bob_).at(0);
      EXPECT_EQ(n.poster, c.by->self.userId);
      EXPECT_EQ(n.posterName, c.by->self.nick);
      EXPECT_EQ(n.text, "今晚八点<b>开会</b>");
    }
  }
}

TEST_F(RoomModerationTest, ForceClearNeedsTheSettingsRightAndAConfirmation) {
  auto clear = [&](const Member& by, std::uint32_t user, bool confirmed = true) {
    // The request names the user, room and session value directly instead of carrying a prefix.
    return from(by, proto::build(proto::RoomForceClear{by.self.userId, kRoom, user, by.self.sessionValue, confirmed}));
  };
  struct Case {
    const char* name;
    const Member* by;
    std::uint32_t user;
    bool confirmed;
    std::size_t clearScreens;  // 8015 receivers
    std::size_t clearedUsers;  // 81052 receivers
  };
  // User 0 clears the whole room, so six members get the screen clear. A user id instead sends one
  // done message, and it goes to alice.
  const Case cases[] = {
      {"owner clears the room", &owner_, 0, true, 6, 0},
      {"owner clears alice", &owner_, 10005, true, 0, 1},
      {"vice owner clears the room", &vice_, 0, true, 6, 0},
      {"a manager has no settings right", &manager_, 0, false, 0, 0},
      {"a user has none either", &alice_, 10006, true, 0, 0},
      {"unconfirmed", &owner_, 0, false, 0, 0},
      {"a user not in the room", &owner_, 10009, true, 0, 0},
  };
  for (const auto& c : cases) {
    const auto out = clear(*c.by, c.user, c.confirmed);
    EXPECT_EQ(portsGetting(out, proto::cmdRoomClearScreen).size(), c.clearScreens) << c.name;
    EXPECT_EQ(portsGetting(out, proto::cmdRoomForceClearDone).size(), c.clearedUsers) << c.name;
    if (c.clearedUsers) {
      EXPECT_EQ(received<proto::RoomForceClearDone>(out, alice_).at(0).user, 10005u) << c.name;
    }
  }
}

// Builds the sessions by hand with three members in kRoom and one in room 1002. The notice must go
// only to the three, through the local port each joined on, with the text unaltered.
TEST(SystemNotice, ReachesEveryMemberOfThatRoomOnly) {
  server::ServerConfig config;
  server::ServerLog log(server::LogLevel::Error, nullptr);
  server::DropCounters drops;
  server::Sessions sessions(config, log, drops);
  for (std::uint32_t id : {10001u, 10002u, 10003u}) {
    server::RoomMember m;
    m.sessionValue = id;
    m.ip = kClientIP;
    // Gives each member a distinct port: 10001 - 9000 = 1001, up to 1003.
    m.port = static_cast<std::uint16_t>(id - 9000);
    m.localPort = 20011;
    sessions.members(kRoom)[id] = m;
  }
  server::RoomMember elsewhere;
  elsewhere.ip = kClientIP;
  elsewhere.port = 4000;
  elsewhere.localPort = 20022;
  sessions.members(1002)[10004] = elsewhere;
  server::Out out;
  server::sendSystemNotice(sessions, kRoom, "系统维护<script>x</script>", out);
  ASSERT_EQ(out.size(), 3u);
  for (const auto& d : out) {
    EXPECT_NE(d.port, 4000);
    EXPECT_EQ(d.localPort, 20011);
    const auto notice = proto::read<proto::RoomSystemNotice>(d.data);
    ASSERT_TRUE(notice);
    EXPECT_EQ(notice->roomId, kRoom);
    // The client strips its tags before showing it.
    EXPECT_EQ(notice->text, "系统维护<script>x</script>");
  }
  out.clear();
  // Room 1003 has no members, so nothing is sent. The count check below shows the send did not
  // create an entry for the room.
  server::sendSystemNotice(sessions, 1003, "nobody", out);
  EXPECT_TRUE(out.empty());
  EXPECT_EQ(sessions.memberCount(1003), 0u) << "asking about a room does not open it";
}

}  // namespace
}  // namespace server_test
