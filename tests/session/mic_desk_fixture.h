/*
 * A room session harness with a mic desk as its only hook, for the mic desk tests. The Desk
 * fixture enters a demo room with the given rights and level and installs a four-user list. It
 * then clears the recorded lines and sent messages, so each test sees only its own traffic. View
 * records every callback the desk makes, and FakePublisher records starts and stops. ack() and
 * receive() feed server records through the harness queue and tick.
 */
#pragma once
// A room session with a mic desk as its mic hook and a view that records what the desk tells
// its window: what the mic desk tests share.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "proto/record.h"
#include "room_fixture.h"
#include "session/mic/mic_desk.h"
#include "user_fixtures.h"

namespace session_test {

using session::ChatScreen;
using session::SystemLine;

// Records each stream name passed to start() and counts stop() calls, so tests can tell when
// publishing began or ended.
struct FakePublisher : session::MicPublisher {
  std::vector<std::string> started;
  int stops = 0;
  void start(const std::vector<std::string>&, const std::string& stream) override { started.push_back(stream); }
  void stop() override { ++stops; }
};

// Stores each desk callback as data: lines, public panels by index, private panels opened and
// closed, the queue rows, and the dialogs and lists of the private mic.
struct View : session::MicView {
  std::vector<SystemLine> lines;
  std::map<std::size_t, std::pair<std::uint32_t, std::string>> panels;
  std::vector<std::pair<std::uint32_t, std::uint8_t>> privateOpened;
  std::vector<std::uint32_t> privateClosed;
  std::vector<std::uint32_t> queue;
  std::vector<std::uint8_t> changes;  // other users' new kinds
  void showLine(const SystemLine& l) override { lines.push_back(l); }
  void assignPublicPanel(std::size_t i, std::uint32_t user, bool, const std::string& s) override { panels[i] = {user, s}; }
  void clearPublicPanel(std::size_t i) override { panels.erase(i); }
  void openPrivatePanel(std::uint32_t user, std::uint8_t kind, bool, const std::string&) override {
    privateOpened.emplace_back(user, kind);
  }
  void closePrivatePanel(std::uint32_t user) override { privateClosed.push_back(user); }
  void queueChanged(const std::vector<std::uint32_t>& rows) override { queue = rows; }
  void otherMicChanged(const proto::RoomUser&, std::uint8_t kind, std::uint8_t) override { changes.push_back(kind); }
  // The private mic's dialogs and lists.
  std::vector<std::pair<std::uint32_t, std::string>> watchQuestions;
  std::vector<std::pair<std::uint32_t, std::string>> friendQuestions;
  std::vector<std::uint32_t> friendPromptsClosed;
  std::vector<std::tuple<std::uint32_t, std::int32_t, std::int32_t>> paidOffers;
  std::vector<std::int32_t> coins;
  int viewerChanges = 0;
  int friendChanges = 0;
  std::vector<std::size_t> recorded;
  // Sets what startRecording() returns, so a test can make recording fail.
  bool recordingStarts = true;
  void askToWatch(std::uint32_t requester, const std::string& q) override { watchQuestions.emplace_back(requester, q); }
  void askFriend(std::uint32_t requester, const std::string& q) override { friendQuestions.emplace_back(requester, q); }
  void closeFriendPrompt(std::uint32_t requester) override { friendPromptsClosed.push_back(requester); }
  void offerPaidMic(std::uint32_t owner, std::int32_t gift, std::int32_t count) override {
    paidOffers.emplace_back(owner, gift, count);
  }
  void coinsChanged(std::int32_t c) override { coins.push_back(c); }
  void allowedViewersChanged() override { ++viewerChanges; }
  void friendsChanged() override { ++friendChanges; }
  bool startRecording(std::size_t index) override {
    recorded.push_back(index);
    return recordingStarts;
  }
  bool saw(const std::string& text) const {
    for (const auto& l : lines) {
      if (l.text == text) return true;
    }
    return false;
  }
};

// Grants every mic kind bit used here (bits 0–6 of micKinds), holding mics for level-15 users,
// adding mic time, moving the queue and watching private mics.
inline proto::Rights fullRights() {
  proto::Rights r;
  r.micKinds = 0x7F;
  r.holdMic[0] = 15;  // registered users
  r.addMicTime = true;
  r.moveQueue = true;
  r.watchPrivateMic = true;
  return r;
}

// An entered room (two public mics) whose list holds the own user, 7 "阿七" (off the mics),
// 8 "小八" on public mic 0 and 9 on a confirm-first private mic; the desk is its mic hook.
struct Desk {
  // Defaults to full rights and level 15, the level whose hold-mic right fullRights() sets.
  explicit Desk(proto::Rights rights = fullRights(), std::uint8_t level = 15, const proto::RoomInfo& room = demoRoom())
      : h(clock, hooks()) {
    // The desk is attached before entering, so it sees the enter and the user list below.
    desk.attach(h.room());
    proto::SelfInfo self = session_test::demoSelf(level);
    self.levelRights = rights;
    h.enter(self, room);
    proto::RoomUserList list;
    list.roomId = kRoomId;
    list.users = {session_test::U(kOwnId).nick("me").get(), session_test::U(7).nick("阿七").get(),
                  session_test::U(8).nick("小八").mic(1).get(), session_test::U(9).nick("九").mic(4).get()};
    receive(proto::build(list));
    // Clears the output of setting up, so assertions count only what the test itself causes.
    view.lines.clear();
    h.sent.clear();
  }
  session::RoomHooks hooks() {
    session::RoomHooks hk;
    hk.mics = &desk;
    return hk;
  }
  // Each message is queued, the clock moves 30 ms, and one tick processes it.
  void receive(const proto::Bytes& message) {
    h.queue(message);
    clock.advance(30);
    h.tick();
  }
  // Answers the own user's mic request. op defaults to the own id; passing another user's id makes
  // the move look like an operator's.
  void ack(std::int32_t result, std::uint8_t kind, std::uint8_t index = 0, std::string stream = "s1",
           std::uint32_t op = kOwnId) {
    receive(proto::build(proto::RoomMicAck{kOwnId, kRoomId, op, result, kind, index, 600000, stream}));
  }
  std::vector<std::uint32_t> sent() const { return h.sentCommands(); }
  template <class Record>
  Record lastSent() const {
    // Requires that the last message sent is a Record. The read result is dereferenced without a
    // check.
    return *proto::read<Record>(h.sent.back().data);
  }
  // Declaration order matters: view and publisher must exist before desk takes references to them,
  // and desk and clock before h.
  View view;
  FakePublisher publisher;
  session::MicDesk desk{view, &publisher};
  base::FakeClock clock{1000};
  session_test::RoomHarness h;
};

}  // namespace session_test
