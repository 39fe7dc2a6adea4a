// The dispatcher without sockets: time-outs on a fake clock, and bad input counted.

#include "server/dispatcher.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "server/store_admin.h"
#include "server/unhandled_commands.h"

namespace server {
namespace {

constexpr std::uint32_t kClientIP = 0x0100007f;

class DispatcherTest : public ::testing::Test {
 protected:
  // dispatcher_ is declared after config_, store_ and log_, so they exist when it is built. No
  // password work is passed here, unlike the hardening fixture.
  DispatcherTest() : store_(":memory:"), log_(LogLevel::Error, nullptr), dispatcher_(store_, config_, log_) {
    initDemo(store_, 1000, std::string("pw"), std::string("door"));
  }

  std::vector<Datagram> hall(std::uint16_t fromPort, proto::Bytes data) {
    return dispatcher_.handle({config_.hallPort, kClientIP, fromPort, std::move(data)}, now_);
  }
  std::vector<Datagram> room(std::uint16_t fromPort, proto::Bytes data) {
    return dispatcher_.handle({config_.roomPorts[0], kClientIP, fromPort, std::move(data)}, now_);
  }
  static const Datagram* find(const std::vector<Datagram>& out, std::uint32_t command) {
    for (const auto& d : out) {
      if (proto::isCommand(d.data, command)) return &d;
    }
    return nullptr;
  }
  // Logs in from `hallPort`, enters room 1001 and joins it from `roomPort`.
  proto::SelfInfo joinRoom(std::int32_t userId, std::uint16_t hallPort, std::uint16_t roomPort) {
    // The steps run without checks: login on the hall port, entry on the room port from the same
    // source port, then a join from roomPort. A failed step dereferences a null pointer.
    auto login = proto::read<proto::HallLoginAck>(
        find(hall(hallPort, proto::build(proto::HallLogin{1, userId, clientDigest("pw"), ""})),
             proto::cmdHallLoginAck)->data);
    auto enter = room(hallPort, proto::build(proto::HallEnterRoom{userId, 1001, login->self.sessionKey, 2,
                                                          "", "", 0, 0, 0, 0}));
    // The entry ack's sessionValue is what later room commands must carry.
    auto self = proto::read<proto::HallEnterRoomAck>(find(enter, proto::cmdHallEnterRoomAck)->data)->self;
    room(roomPort, proto::build(proto::RoomJoin{self.userId, 1001, self.sessionValue, 0, ""}));
    return self;
  }

  ServerConfig config_;
  Store store_;
  ServerLog log_;
  Dispatcher dispatcher_;
  base::TickMs now_ = 5000;
};

TEST_F(DispatcherTest, SilentRoomMemberIsDroppedAndTheOthersAreTold) {
  config_.hallTimeoutMs = 3600000;  // only the room presence times out here
  proto::SelfInfo talker = joinRoom(10002, 40001, 40002);
  proto::SelfInfo quiet = joinRoom(10003, 40003, 40004);
  std::vector<Datagram> lastTick;
  // Each step advances the clock 30000 and keeps only the talker alive. The loop ends once the
  // silence has passed roomTimeoutMs, and lastTick keeps the last non-empty tick output, where the
  // leave notice appears.
  for (base::TickMs silent = 0; silent <= config_.roomTimeoutMs; silent += 30000) {
    now_ += 30000;
    room(40002, proto::build(proto::RoomKeepAlive{{talker.userId, 1001, talker.sessionValue, 0, 0}}));
    auto out = dispatcher_.tick(now_);
    if (!out.empty()) lastTick = out;
  }
  EXPECT_EQ(dispatcher_.roomMemberCount(1001), 1u);
  const Datagram* left = find(lastTick, proto::cmdRoomUserLeft);
  ASSERT_NE(left, nullptr);
  // port is the talker's room source port 40002, the destination of the notice.
  EXPECT_EQ(left->port, 40002);  // told to the one still there
  EXPECT_EQ(proto::read<proto::RoomUserLeft>(left->data)->userId, quiet.userId);
}

// Each of the four inputs raises a different counter, and none of them opens a session.
TEST_F(DispatcherTest, BadInputIsDroppedAndCounted) {
  proto::Bytes login = proto::build(proto::HallLogin{1, 10002, clientDigest("pw"), ""});
  proto::Bytes wrongMagic = login;
  // Flipping the first byte breaks the magic, which counts as malformed, not too short.
  wrongMagic[0] ^= 0xff;
  hall(1, wrongMagic);
  hall(1, proto::Bytes(login.begin(), login.begin() + 30));  // cut inside the password
  hall(1, proto::build(proto::RoomJoin{1, 2, 3, 0, ""}));            // a room command on the hall port
  // A keep-alive with a session value that was never issued counts as badSession.
  room(1, proto::build(proto::RoomKeepAlive{{10002, 1001, 12345, 0, 0}}));
  const DropCounters& d = dispatcher_.drops();
  EXPECT_EQ(d.malformed, 1u);
  EXPECT_EQ(d.tooShort, 1u);
  EXPECT_EQ(d.unknownCommand, 1u);
  EXPECT_EQ(d.badSession, 1u);
  EXPECT_EQ(dispatcher_.sessionCount(), 0u);
}

TEST_F(DispatcherTest, UsersWithoutKeepAliveEndBeforeIdleGuests) {
  joinRoom(10002, 40001, 40002);
  auto guest = proto::read<proto::HallLoginAck>(
      find(hall(40005, proto::build(proto::HallLogin{1, 0, "", ""})), proto::cmdHallLoginAck)->data);
  ASSERT_TRUE(guest);
  EXPECT_EQ(dispatcher_.sessionCount(), 2u);
  // Only the registered user times out here. The guest is kept until guestIdleMs more has passed.
  now_ += config_.hallTimeoutMs + 1;
  dispatcher_.tick(now_);
  EXPECT_EQ(dispatcher_.sessionCount(), 1u);  // the guest: guests send no keep-alive
  now_ += config_.guestIdleMs;
  dispatcher_.tick(now_);
  EXPECT_EQ(dispatcher_.sessionCount(), 0u);
}

// Each port takes only its own channel's commands; a room command the server has no handler
// for yet is routed, dropped and counted, and a record cut before its fields is too short.
TEST_F(DispatcherTest, CommandsAreRoutedByPortAndUnhandledRoomCommandsCounted) {
  struct Case {
    const char* what;
    bool onHall;
    proto::Bytes data;
    // counter points to the DropCounters member each case expects to rise by one.
    std::uint64_t DropCounters::*counter;
  };
  // The records are cut to 30 and 20 bytes so that their fields are incomplete.
  proto::Bytes cutJoin = proto::build(proto::RoomJoin{10002, 1001, 12345, 0, ""});
  cutJoin.resize(30);
  proto::Bytes cutKeepAlive = proto::build(proto::RoomKeepAlive{{10002, 1001, 12345, 0, 0}});
  cutKeepAlive.resize(20);
  const Case cases[] = {
      {"room entry on the hall port", true,
       proto::build(proto::HallEnterRoom{10002, 1001, 1, 2, "", "", 0, 0, 0, 0}),
       &DropCounters::unknownCommand},
      {"login on a room port", false, proto::build(proto::HallLogin{1, 10002, clientDigest("pw"), ""}),
       &DropCounters::unknownCommand},
      {"chat on the hall port", true, proto::build(proto::RoomSendChat{}),
       &DropCounters::unknownCommand},
      {"chat on a room port from nobody in the room", false, proto::build(proto::RoomSendChat{}),
       &DropCounters::badSession},
      {"seal clearing on a room port from nobody in the room", false, proto::build(proto::RoomClearSeal{}),
       &DropCounters::badSession},
      {"gift on a room port from nobody in the room", false, proto::build(proto::RoomSendGift{}),
       &DropCounters::badSession},
      {"kick on a room port from nobody in the room", false, proto::build(proto::RoomKick{}),
       &DropCounters::badSession},
      {"mic request on a room port from nobody in the room", false, proto::build(proto::RoomMicRequest{}),
       &DropCounters::badSession},
      {"holding a mic on a room port from nobody in the room", false, proto::build(proto::RoomHoldMic{}),
       &DropCounters::badSession},
      {"a client's own command on a room port", false,
       proto::build(proto::RoomUserLeft{10002, 1001}), &DropCounters::unknownCommand},
      {"join cut short", false, cutJoin, &DropCounters::tooShort},
      {"keep-alive cut short", false, cutKeepAlive, &DropCounters::tooShort},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A snapshot is taken before each case. Exactly one named counter must rise, and the total
    // must rise by one, so no other counter moved.
    const DropCounters before = dispatcher_.drops();
    auto out = c.onHall ? hall(1, c.data) : room(1, c.data);
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(dispatcher_.drops().*c.counter, before.*c.counter + 1);
    EXPECT_EQ(dispatcher_.drops().total(), before.total() + 1);
  }
}

TEST(DispatcherLog, AnUnhandledRoomCommandIsLoggedOnceAndCountedEachTime) {
  // Every routed room command has its handler now: the drop of one still to be written is
  // exercised on its own, with the context a handler set is made from.
  ServerConfig config;
  Store store(":memory:");
  // The log goes to a temporary file at Info level so its lines can be read back.
  std::FILE* file = std::tmpfile();
  ASSERT_NE(file, nullptr);
  ServerLog log(LogLevel::Info, file);
  DropCounters drops;
  RoomRegistry rooms(store);
  Sessions sessions(config, log, drops);
  RateLimits limits(config.limits);
  Pbkdf2Hasher hasher(1000);
  InlinePasswordWork work(hasher);
  StreamGrants streams;
  MicBoard mics(streams);
  ServerContext context{store, rooms, config, log, drops, sessions, limits, work, mics};
  UnhandledCommands unhandled(context);
  Out out;
  // An empty datagram on the room port is enough, since drop only needs the request context.
  const Datagram in{config.roomPorts[0], kClientIP, 1, {}};
  const Request req{in, 0, out};
  // Three drops of one command and one of another make four counted drops, but each command should
  // be logged only once.
  for (int i = 0; i < 3; ++i) unhandled.drop(proto::cmdRoomClearSeal, req);
  unhandled.drop(proto::cmdRoomSendGift, req);
  EXPECT_EQ(drops.unknownCommand, 4u);
  EXPECT_TRUE(out.empty());
  std::string text;
  std::rewind(file);
  // The log file is read back whole, one character at a time.
  for (int ch = std::fgetc(file); ch != EOF; ch = std::fgetc(file)) text.push_back(static_cast<char>(ch));
  std::fclose(file);
  auto occurrences = [&](const std::string& needle) {
    std::size_t n = 0;
    // Searching again from at + 1 counts every occurrence, including ones that overlap.
    for (auto at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) ++n;
    return n;
  };
  EXPECT_EQ(occurrences("not handled yet: cmdRoomClearSeal"), 1u);
  EXPECT_EQ(occurrences("not handled yet: cmdRoomSendGift"), 1u);
}

}  // namespace
}  // namespace server
