// The dispatcher under abuse, on a fake clock: rate limits with their texts, caps on
// guests and rooms, an unknown id costing what a known one does, password work that is
// slow or full, and a failing store that costs one request and nothing else.

#include <gtest/gtest.h>

#include <deque>

#include "server/store_admin.h"
#include "server/dispatcher.h"
#include "server/server_texts.h"

namespace server {
namespace {

constexpr std::uint32_t kAddressA = 0x0200007f;  // 127.0.0.2
constexpr std::uint32_t kAddressB = 0x0300007f;  // 127.0.0.3

// Checks like PBKDF2 does and remembers what each check would have cost.
class CountingHasher final : public PasswordHasher {
 public:
  // Hashing always uses 1000 rounds, the same as testConfig's passwordIterations, so new accounts
  // match the demo ones.
  PasswordHash hash(std::string_view digest) const override {
    ++hashes;
    return hashPassword(digest, 1000);
  }
  // Recording stored.iterations lets a test confirm that a login for an id with no account was
  // still checked against a hash of 1000 rounds.
  bool verify(std::string_view digest, const PasswordHash& stored) const override {
    ++verifies;
    lastIterations = stored.iterations;
    return verifyPassword(digest, stored);
  }
  // The counters are mutable because the overridden methods are const.
  mutable int hashes = 0;
  mutable int verifies = 0;
  mutable int lastIterations = 0;
};

// Password work that keeps its jobs until the test lets them run, with a queue bound.
class HeldPasswordWork final : public PasswordWork {
 public:
  // maxQueued caps the jobs held at once. When it is reached, submit returns false, and the
  // dispatcher then sheds the login.
  HeldPasswordWork(const PasswordHasher& hasher, std::size_t maxQueued)
      : hasher_(hasher), maxQueued_(maxQueued) {}
  bool submit(HashJob job) override {
    if (held_.size() >= maxQueued_) return false;
    held_.push_back(std::move(job));
    return true;
  }
  // Swapping out done_ hands each outcome to the caller exactly once.
  std::vector<HashOutcome> takeDone() override {
    std::vector<HashOutcome> out;
    out.swap(done_);
    return out;
  }
  // The held jobs run synchronously, in submission order, only when the test calls runAll.
  // finishPasswordWork then picks up their outcomes through takeDone.
  void runAll() {
    for (const HashJob& job : held_) done_.push_back(runHashJob(hasher_, job));
    held_.clear();
  }
  std::size_t held() const { return held_.size(); }

 private:
  const PasswordHasher& hasher_;
  std::size_t maxQueued_;
  std::deque<HashJob> held_;
  std::vector<HashOutcome> done_;
};

// The tests read each limit pair as a number of attempts within a window in ms. For example,
// loginPerUser {3, 10000} allows three tries for one id, then refuses until now_ has advanced
// 10000.
ServerConfig testConfig() {
  ServerConfig config;
  config.passwordIterations = 1000;  // what the demo accounts were hashed with
  config.limits.loginPerAddress = {4, 10000};
  config.limits.loginPerUser = {3, 10000};
  config.limits.registerPerAddress = {2, 60000};
  config.limits.guestPerAddress = {5, 1000};
  // These two caps are what GuestsBeyondTheCapsAreRefused runs into: two guests per address and
  // four in all.
  config.limits.guestsTotal = 4;
  config.limits.guestsPerAddress = 2;
  config.limits.roomPasswordPerAddress = {10, 10000};
  config.limits.roomPasswordPerUser = {2, 10000};
  config.limits.webGamePerAddress = {10, 10000};
  config.limits.webGamePerUser = {3, 10000};
  return config;
}

class DispatcherHardening : public ::testing::Test {
 protected:
  // The demo store is seeded with account password "pw" and room password "door", both at 1000
  // rounds.
  DispatcherHardening() : store_(":memory:"), log_(LogLevel::Error, nullptr) {
    initDemo(store_, 1000, std::string("pw"), std::string("door"));
  }

  // Hall traffic goes to hallPort and room traffic to the first room port, both stamped with the
  // fake clock now_.
  std::vector<Datagram> hall(std::uint32_t ip, std::uint16_t fromPort, proto::Bytes data) {
    return dispatcher_.handle({config_.hallPort, ip, fromPort, std::move(data)}, now_);
  }
  std::vector<Datagram> room(std::uint32_t ip, std::uint16_t fromPort, proto::Bytes data) {
    return dispatcher_.handle({config_.roomPorts[0], ip, fromPort, std::move(data)}, now_);
  }
  static std::optional<proto::Bytes> find(const std::vector<Datagram>& out, std::uint32_t command) {
    for (const auto& d : out) {
      if (proto::isCommand(d.data, command)) return d.data;
    }
    return std::nullopt;
  }
  // The login answer's error text ("" = logged in); "(none)" when nothing answered.
  std::string loginText(const std::vector<Datagram>& out) {
    // Only the first datagram carrying the login ack is read.
    auto ack = find(out, proto::cmdHallLoginAck);
    return ack ? proto::read<proto::HallLoginAck>(*ack)->errorText : "(none)";
  }
  std::string login(std::uint32_t ip, std::uint16_t port, std::int32_t userId, const std::string& pw) {
    // An empty pw sends an empty digest, which is how the guest logins here are made.
    return loginText(hall(ip, port, proto::build(proto::HallLogin{1, userId, pw.empty() ? "" : clientDigest(pw), ""})));
  }
  // This helper assumes the login succeeds and dereferences the ack without checking.
  proto::OwnUser loggedIn(std::uint32_t ip, std::uint16_t port, std::int32_t userId) {
    auto out = hall(ip, port, proto::build(proto::HallLogin{1, userId, clientDigest("pw"), ""}));
    return proto::read<proto::HallLoginAck>(*find(out, proto::cmdHallLoginAck))->self;
  }
  proto::HallEnterRoomAck enter(std::uint32_t ip, std::uint16_t port, const proto::OwnUser& self,
                                proto::RoomId roomId, const std::string& roomPassword = "") {
    auto out = room(ip, port, proto::build(proto::HallEnterRoom{self.userId, roomId, self.sessionKey, 2, "",
                                                         roomPassword, 0, 0, 0, 0}));
    return *proto::read<proto::HallEnterRoomAck>(*find(out, proto::cmdHallEnterRoomAck));
  }
  bool keepAliveAnswered(std::uint32_t ip, std::uint16_t port, const proto::OwnUser& self) {
    return find(hall(ip, port, proto::build(proto::HallKeepAlive{self.userId, self.sessionKey, 0, 0})),
                proto::cmdHallKeepAliveAck).has_value();
  }

  ServerConfig config_ = testConfig();
  Store store_;
  ServerLog log_;
  CountingHasher hasher_;
  InlinePasswordWork work_{hasher_};
  // Members are initialised in declaration order. config_, store_, log_ and work_ must come before
  // dispatcher_, which is built from them.
  Dispatcher dispatcher_{store_, config_, log_, work_};
  base::TickMs now_ = 5000;
};

// Each case comes from its own address, so the per-address limit of 4 never applies. The
// expectation is one verify at 1000 rounds per login, whatever the id or digest.
TEST_F(DispatcherHardening, EveryNonGuestLoginCostsExactlyOneCheckOfTheSameRounds) {
  struct Case {
    const char* what;
    std::int32_t userId;
    std::string digest;
    std::string text;
  };
  const Case cases[] = {
      {"known id, right password", 10002, clientDigest("pw"), ""},
      {"known id, wrong password", 10003, clientDigest("nope"), std::string(kTextLoginWrong)},
      {"unknown id", 99999, clientDigest("pw"), std::string(kTextLoginWrong)},
      {"not a digest", 10004, "pw", std::string(kTextLoginWrong)},
      {"negative id", -5, clientDigest("pw"), std::string(kTextLoginWrong)},
      {"id 0 with a password", 0, clientDigest("pw"), std::string(kTextLoginWrong)},
  };
  std::uint32_t lastOctet = 16;
  for (const Case& c : cases) {
    hasher_.verifies = 0;
    hasher_.lastIterations = 0;
    const std::uint32_t ip = 0x7f | ++lastOctet << 24;  // each from its own address
    EXPECT_EQ(loginText(hall(ip, 40000, proto::build(proto::HallLogin{1, c.userId, c.digest, ""}))), c.text)
        << c.what;
    EXPECT_EQ(hasher_.verifies, 1) << c.what;
    EXPECT_EQ(hasher_.lastIterations, 1000) << c.what;
  }
  EXPECT_EQ(login(kAddressA, 41000, 0, ""), "");  // a guest has no password to check
  // The guest login added no verify, so the count is still the 1 left by the last case.
  EXPECT_EQ(hasher_.verifies, 1);
}

TEST_F(DispatcherHardening, LoginsAreLimitedPerAddressAndPerUserWithAClearText) {
  for (std::int32_t user : {10005, 10006, 10007, 10008}) {
    // Four failures for four different ids spend kAddressA's loginPerAddress of 4 without reaching
    // any per-user limit.
    EXPECT_EQ(login(kAddressA, 40001, user, "wrong"), kTextLoginWrong);
  }
  EXPECT_EQ(login(kAddressA, 40001, 10002, "pw"), kTextLoginTooOften);  // the address is spent
  EXPECT_EQ(login(kAddressB, 40002, 10002, "pw"), "");                  // others are not
  // The user id: three tries from anywhere, then it waits.
  EXPECT_EQ(login(kAddressB, 40003, 10009, "wrong"), kTextLoginWrong);
  EXPECT_EQ(login(kAddressB, 40003, 10009, "wrong"), kTextLoginWrong);
  EXPECT_EQ(login(kAddressB, 40003, 10009, "wrong"), kTextLoginWrong);
  EXPECT_EQ(login(kAddressB + (9 << 24), 40004, 10009, "pw"), kTextLoginTooOften);
  now_ += 10000;
  EXPECT_EQ(login(kAddressB + (9 << 24), 40004, 10009, "pw"), "");
  // The two refusals counted are the one from the spent address and the one from the spent user
  // id.
  EXPECT_EQ(dispatcher_.drops().rateLimited, 2u);
}

TEST_F(DispatcherHardening, GuestsBeyondTheCapsAreRefused) {
  EXPECT_EQ(login(kAddressA, 40001, 0, ""), "");
  EXPECT_EQ(login(kAddressA, 40002, 0, ""), "");
  EXPECT_EQ(login(kAddressA, 40003, 0, ""), kTextGuestsFromAddress);
  EXPECT_EQ(login(kAddressB, 40001, 0, ""), "");
  EXPECT_EQ(login(kAddressB, 40002, 0, ""), "");
  // The third address has no guests of its own, so this refusal comes from guestsTotal, reached
  // with two guests each from A and B.
  EXPECT_EQ(login(kAddressB + (9 << 24), 40001, 0, ""), kTextGuestsFull);
  EXPECT_EQ(dispatcher_.sessionCount(), 4u);
  // Guest logins are rate-limited per address as well, refused or not.
  EXPECT_EQ(login(kAddressA, 40004, 0, ""), kTextGuestsFromAddress);
  EXPECT_EQ(login(kAddressA, 40005, 0, ""), kTextGuestsFromAddress);
  EXPECT_EQ(login(kAddressA, 40006, 0, ""), kTextGuestTooOften);
}

TEST_F(DispatcherHardening, RegistrationsAreLimitedPerAddress) {
  proto::Registration reg;
  reg.nick = "新人";
  reg.password = clientDigest("secret");
  auto result = [&](std::uint32_t ip) {
    return proto::read<proto::RegisterAck>(*find(hall(ip, 40001, proto::build(reg)), proto::cmdRegisterAck))->result;
  };
  EXPECT_EQ(result(kAddressA), 0);
  EXPECT_EQ(result(kAddressA), 0);
  // The third registration from kAddressA exceeds registerPerAddress {2, 60000}.
  EXPECT_EQ(result(kAddressA), kRegisterTooOften);
  EXPECT_EQ(result(kAddressB), 0);
  // Three hashes were made: two for kAddressA and one for kAddressB.
  EXPECT_EQ(hasher_.hashes, 3);  // the refused one cost no hash
}

TEST_F(DispatcherHardening, RoomPasswordAttemptsAreLimited) {
  proto::OwnUser self = loggedIn(kAddressA, 40001, 10005);
  // Room 1003 is the demo room with a password. Two wrong guesses spend roomPasswordPerUser {2,
  // 10000}.
  EXPECT_EQ(enter(kAddressA, 40001, self, 1003, "guess1").errorText, proto::kRoomPasswordWrongText);
  EXPECT_EQ(enter(kAddressA, 40001, self, 1003, "guess2").errorText, proto::kRoomPasswordWrongText);
  auto limited = enter(kAddressA, 40001, self, 1003, "door");
  EXPECT_EQ(limited.errorText, kTextRoomPasswordTooOften);
  // A refused entry carries no session value, so the client cannot go on to join.
  EXPECT_EQ(limited.self.sessionValue, 0u);
  EXPECT_EQ(enter(kAddressA, 40001, self, 1001).errorText, "");  // rooms without one are open
  now_ += 10000;
  // After the window has passed, the correct password is accepted.
  EXPECT_EQ(enter(kAddressA, 40001, self, 1003, "door").errorText, "");
}

TEST_F(DispatcherHardening, WebGameReportsAreLimited) {
  proto::OwnUser self = loggedIn(kAddressA, 40001, 10005);
  // Ten reports are sent in one instant. Only webGamePerUser's 3 are stored, since the per-address
  // 10 is not reached.
  for (int i = 0; i < 10; ++i) hall(kAddressA, 40001, proto::build(proto::HallWebGame{self.userId, "n", "egg", i, 0}));
  EXPECT_EQ(store_.webGameReportCount(), 3);
  now_ += 10000;
  hall(kAddressA, 40001, proto::build(proto::HallWebGame{self.userId, "n", "egg", 1, 0}));
  EXPECT_EQ(store_.webGameReportCount(), 4);
}

TEST_F(DispatcherHardening, RoomMembersStopAtTheRoomsMaximum) {
  // Room 1001's maximum is lowered to one member before anyone enters.
  Room small = *store_.room(1001);
  small.info.maxUsers = 1;
  store_.putRoom(small);
  proto::OwnUser a = loggedIn(kAddressA, 40001, 10002);
  proto::OwnUser b = loggedIn(kAddressB, 40001, 10003);
  // Both get an entry while the room is empty; only the first join fits.
  auto enterA = enter(kAddressA, 40001, a, 1001);
  auto enterB = enter(kAddressB, 40001, b, 1001);
  ASSERT_EQ(enterB.errorText, "");
  room(kAddressA, 40002, proto::build(proto::RoomJoin{enterA.self.userId, 1001, enterA.self.sessionValue, 0, ""}));
  auto joinB = room(kAddressB, 40002, proto::build(proto::RoomJoin{enterB.self.userId, 1001, enterB.self.sessionValue, 0, ""}));
  // The second join is dropped without an ack and only A counts as a member.
  EXPECT_FALSE(find(joinB, proto::cmdRoomJoinAck));
  EXPECT_EQ(dispatcher_.roomMemberCount(1001), 1u);
  // Now the room is full at the entry already, with a text.
  EXPECT_EQ(enter(kAddressB, 40001, b, 1001).errorText, kTextRoomFull);
}

TEST_F(DispatcherHardening, AFailingStoreCostsOneRequestAndAnswersWithAFailure) {
  proto::OwnUser self = loggedIn(kAddressA, 40001, 10002);
  // While faults are injected, each request that needs the store fails on its own and answers with
  // a failure: a busy text, or kFindRoomServerClosed for the room search.
  store_.injectFaults(StoreFault::IoError, 1000);
  EXPECT_EQ(login(kAddressB, 40001, 10003, "pw"), kTextServerBusy);
  auto found = hall(kAddressA, 40001, proto::build(proto::HallFindRoom{self.sessionKey, self.userId, 1001, 0, 0}));
  EXPECT_EQ(proto::read<proto::HallFindRoomAck>(*find(found, proto::cmdHallFindRoomAck))->result,
            proto::kFindRoomServerClosed);
  EXPECT_EQ(enter(kAddressA, 40001, self, 1001).errorText, kTextServerBusy);
  EXPECT_TRUE(keepAliveAnswered(kAddressA, 40001, self));  // needs no store
  // At least the login, the room search and the entry each counted a store failure.
  EXPECT_GE(dispatcher_.drops().storeFailures, 3u);
  store_.injectFaults(StoreFault::None, 0);
  // Once the faults are cleared, the same requests succeed, so the failures left no lasting state
  // behind.
  EXPECT_EQ(login(kAddressB, 40001, 10003, "pw"), "");
  EXPECT_EQ(enter(kAddressA, 40001, self, 1001).errorText, "");
}

TEST_F(DispatcherHardening, ABusyStoreIsRetriedAndAFullDiskRefusesRegistrations) {
  store_.injectFaults(StoreFault::Busy, 2);  // fewer than the attempts: the retry gets through
  EXPECT_EQ(login(kAddressA, 40001, 10002, "pw"), "");
  proto::Registration reg;
  reg.nick = "新人";
  reg.password = clientDigest("secret");
  store_.injectFaults(StoreFault::DiskFull, 1000);
  auto refused = hall(kAddressA, 40002, proto::build(reg));
  // With a full disk the registration is answered with kRegisterFailed, not dropped.
  EXPECT_EQ(proto::read<proto::RegisterAck>(*find(refused, proto::cmdRegisterAck))->result, kRegisterFailed);
  store_.injectFaults(StoreFault::None, 0);
  // The same registration succeeds once the fault is cleared. It is still within kAddressA's
  // registerPerAddress of 2.
  auto added = hall(kAddressA, 40002, proto::build(reg));
  EXPECT_EQ(proto::read<proto::RegisterAck>(*find(added, proto::cmdRegisterAck))->result, 0);
}

class DispatcherWithHeldPasswords : public DispatcherHardening {
 protected:
  // A queue of two lets two logins wait and makes the third one shed.
  HeldPasswordWork held_{hasher_, 2};
  // slow_ shares the store, config and hasher with dispatcher_, which is simply not used here.
  Dispatcher slow_{store_, config_, log_, held_};
};

TEST_F(DispatcherWithHeldPasswords, SessionsAreServedWhileLoginsWaitAndAFullQueueSheds) {
  auto send = [&](std::uint32_t ip, std::uint16_t port, proto::Bytes data) {
    return slow_.handle({config_.hallPort, ip, port, std::move(data)}, now_);
  };
  // One login is run through the held queue first to get a live session for the keep-alive below.
  send(kAddressA, 40001, proto::build(proto::HallLogin{1, 10002, clientDigest("pw"), ""}));
  held_.runAll();
  auto first = slow_.finishPasswordWork(now_);
  proto::OwnUser self = proto::read<proto::HallLoginAck>(*find(first, proto::cmdHallLoginAck))->self;

  // Two logins wait for the workers; a third is shed with a text at once.
  EXPECT_TRUE(send(kAddressB, 40001, proto::build(proto::HallLogin{1, 10003, clientDigest("pw"), ""})).empty());
  EXPECT_TRUE(send(kAddressB, 40002, proto::build(proto::HallLogin{1, 10004, clientDigest("pw"), ""})).empty());
  EXPECT_EQ(loginText(send(kAddressB, 40003, proto::build(proto::HallLogin{1, 10005, clientDigest("pw"), ""}))),
            kTextServerBusy);
  EXPECT_EQ(slow_.drops().shed, 1u);
  EXPECT_EQ(slow_.waitingForPasswords(), 2u);
  // Meanwhile the live session is answered.
  EXPECT_TRUE(find(send(kAddressA, 40001, proto::build(proto::HallKeepAlive{self.userId, self.sessionKey, 0, 0})),
                   proto::cmdHallKeepAliveAck));
  held_.runAll();
  // Both waiting logins finish now and are answered to kAddressB, adding two sessions to the
  // first.
  auto answers = slow_.finishPasswordWork(now_);
  int logins = 0;
  for (const auto& d : answers) {
    if (proto::isCommand(d.data, proto::cmdHallLoginAck)) {
      EXPECT_EQ(proto::read<proto::HallLoginAck>(d.data)->errorText, "");
      EXPECT_EQ(d.ip, kAddressB);
      ++logins;
    }
  }
  EXPECT_EQ(logins, 2);
  EXPECT_EQ(slow_.sessionCount(), 3u);
}

// The Sessions object is started at kLastGuestRoomId - 1 to drive guest numbering across the top
// of the range.
TEST(GuestNumbers, StayInTheirRangeAndWrapPastLiveOnes) {
  ServerConfig config;
  ServerLog log(LogLevel::Error, nullptr);
  DropCounters drops;
  Sessions sessions(config, log, drops, kLastGuestRoomId - 1);
  auto guest = [&](std::uint32_t number) {
    HallSession s;
    s.roomUserId = number;
    return s;
  };
  std::uint32_t first = *sessions.freshGuestNumber();
  EXPECT_EQ(first, kLastGuestRoomId - 1);
  sessions.open(guest(first));
  // Each call to freshGuestNumber advances the counter even if the number is never opened, so the
  // next call below moves past kLastGuestRoomId.
  std::uint32_t last = *sessions.freshGuestNumber();
  EXPECT_EQ(last, kLastGuestRoomId);
  // Past the ceiling the numbers start again at the bottom of the range, never above it.
  std::int32_t bottomKey = sessions.open(guest(*sessions.freshGuestNumber()));
  EXPECT_EQ(sessions.find(bottomKey)->roomUserId, kFirstGuestRoomId);
  // Wrapping again skips numbers still in use.
  Sessions again(config, log, drops, kLastGuestRoomId);
  again.open(guest(kFirstGuestRoomId));
  EXPECT_EQ(*again.freshGuestNumber(), kLastGuestRoomId);
  // kFirstGuestRoomId is held by an open session, so the wrap skips it and yields
  // kFirstGuestRoomId + 1.
  EXPECT_EQ(*again.freshGuestNumber(), kFirstGuestRoomId + 1);
}

// addAccount returns the stored id, or 0 when the account is refused.
TEST(StoreIds, AccountsNeverReachTheGuestsRange) {
  Store store(":memory:");
  Account account;
  account.nick = "x";
  account.password = hashPassword("digest", 1000);
  account.id = static_cast<std::int32_t>(kFirstGuestRoomId);
  // kFirstGuestRoomId is itself a guest number, so the account is refused.
  EXPECT_EQ(store.addAccount(account), 0);
  account.id = static_cast<std::int32_t>(kFirstGuestRoomId) - 1;
  EXPECT_EQ(store.addAccount(account), account.id);
  account.id = 0;  // the next one in order would be a guest number
  EXPECT_EQ(store.addAccount(account), 0);
}

}  // namespace
}  // namespace server
