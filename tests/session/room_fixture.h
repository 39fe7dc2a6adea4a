/*
 * Builds a room session on a test clock whose outputs are recorded instead of shown or sent, for
 * the room session tests and the fuzz target. RoomHarness owns the RoomSession and wires it to its
 * RecordingView and to a send callback that keeps every outgoing datagram in `sent`. Tests push
 * decoded messages into `inbound` with queue() and then call tick(), which runs the session's
 * timers and then drains `inbound` through drainMessages under the room's dispatch budget, as
 * RoomDriver does. The Recording*Hooks types store each record they are handed, so tests can check
 * decoding and routing. CostClock makes time advance as the clock is read, so a long drain runs
 * out of budget.
 */
#pragma once
// A room session on a fake clock with a view that records what it is told, the datagrams it
// sends and a queue of received messages, for the room session tests and the fuzz target.

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "base/clock.h"
#include "net/message_channel.h"
#include "proto/commands.h"
#include "proto/record.h"
#include "proto/room_entry_records.h"
#include "session/room/room_session.h"
#include "session/session_driver.h"

namespace session_test {

inline constexpr std::uint32_t kServerIp = 0x0100007Fu;  // 127.0.0.1 in network order
inline constexpr std::uint32_t kOwnId = 500;
inline constexpr std::uint32_t kRoomId = 1001;

// Each callback appends what it is given or bumps a counter, so tests can check both the content
// and the number of calls.
struct RecordingView : session::RoomView {
  std::vector<session::SystemLine> lines;
  std::vector<std::string> html;
  std::vector<std::string> exits;
  std::vector<session::GiftLineBatch> giftLines;
  std::vector<std::pair<std::size_t, std::int64_t>> micTimes;
  std::vector<std::vector<std::string>> mediaServers;
  std::vector<std::uint32_t> entered;
  std::vector<std::uint32_t> left;
  std::vector<std::pair<std::size_t, bool>> panels;
  std::vector<session::CastleNotice> castle;
  std::vector<proto::UserProfile> profiles;
  std::size_t luxury = 0;
  std::size_t runway = 0;
  int giftShowUpdates = 0;
  int clears = 0;
  int roomChanges = 0;

  void showSystemLine(const session::SystemLine& line) override { lines.push_back(line); }
  void showHtmlLine(const std::string& h) override { html.push_back(h); }
  void clearChatScreens() override { ++clears; }
  void userEntered(const proto::RoomUser& user) override { entered.push_back(user.userId); }
  // The bool argument is ignored; only the departing user's id is kept.
  void userLeft(const proto::RoomUser& user, bool) override { left.push_back(user.userId); }
  void giftShowsChanged(const std::vector<proto::GiftShowRecord>& l,
                        const std::vector<proto::GiftShowRecord>& r) override {
    // Only the sizes of the two show lists are kept, not their records.
    luxury = l.size();
    runway = r.size();
    ++giftShowUpdates;
  }
  void showGiftLine(const session::GiftLineBatch& line) override { giftLines.push_back(line); }
  void showMicTime(std::size_t index, std::int64_t remainingMs) override {
    micTimes.emplace_back(index, remainingMs);
  }
  void mediaServersChanged(const std::vector<std::string>& s) override {
    mediaServers.push_back(s);
  }
  void createPublicPanel(std::size_t index, bool open) override { panels.emplace_back(index, open); }
  void roomInfoChanged(const proto::RoomInfo&) override { ++roomChanges; }
  void showUserProfile(const proto::UserProfile& p) override { profiles.push_back(p); }
  void castleNotice(const session::CastleNotice& n) override { castle.push_back(n); }
  // The room id is dropped; an empty message is recorded too, which is how a room the user closed
  // shows up in `exits`.
  void exitRoom(std::uint32_t, const std::string& message) override { exits.push_back(message); }
};

// The chat frame's hook: the decoded records in arrival order, with their commands.
struct RecordingHooks : session::RoomChatHooks {
  std::vector<std::uint32_t> commands;
  std::vector<proto::RoomChat> chats;
  std::vector<proto::RoomWhisper> whispers;
  std::vector<proto::RoomChatRefused> refusals;
  std::vector<proto::RoomFunWord> funWords;
  std::vector<proto::RoomSendFunWordAck> funWordAcks;
  std::vector<proto::RoomDice> dice;
  // The command comes from the record type's wire description, so `commands` keeps one arrival
  // order across all six lists.
  template <class Record>
  void keep(std::vector<Record>& list, const Record& m) {
    commands.push_back(Record::wire().command);
    list.push_back(m);
  }
  void onRoomChat(const proto::RoomChat& m) override { keep(chats, m); }
  void onRoomWhisper(const proto::RoomWhisper& m) override { keep(whispers, m); }
  void onRoomChatRefused(const proto::RoomChatRefused& m) override { keep(refusals, m); }
  void onRoomFunWord(const proto::RoomFunWord& m) override { keep(funWords, m); }
  void onRoomSendFunWordAck(const proto::RoomSendFunWordAck& m) override { keep(funWordAcks, m); }
  void onRoomDice(const proto::RoomDice& m) override { keep(dice, m); }
};

// Mic records are logged by their command constant only; their contents are not kept.
struct RecordingMicHooks : session::RoomMicHooks {
  std::vector<std::uint32_t> commands;
  std::vector<std::uint8_t> privateRequests;
  void onRoomMicStates(const proto::RoomMicStates&) override {
    commands.push_back(proto::cmdRoomMicStates);
  }
  void onRoomConnectMicGranted(const proto::RoomConnectMicGranted&) override {
    commands.push_back(proto::cmdRoomConnectMicGranted);
  }
  void requestPrivateMic(std::uint8_t kind) override { privateRequests.push_back(kind); }
};

struct RecordingAdminHooks : session::RoomAdminHooks {
  std::vector<proto::RoomKicked> kicked;
  std::vector<proto::RoomBanChatAck> banAcks;
  void onRoomKicked(const proto::RoomKicked& m) override { kicked.push_back(m); }
  void onRoomBanChatAck(const proto::RoomBanChatAck& m) override { banAcks.push_back(m); }
};

struct SentRecord {
  std::uint32_t ip = 0;
  std::uint16_t port = 0;
  proto::Bytes data;
  // Data whose command cannot be read shows up as command 0 rather than failing.
  std::uint32_t command() const { return proto::messageCommand(data).value_or(0); }
};

// Only `line` varies, so several rooms can be opened with the same fixed settings on different
// lines.
inline proto::RoomInfo demoRoom(std::uint16_t line = 1) {
  proto::RoomInfo room;
  room.roomId = kRoomId;
  room.name = "欢乐大厅";
  room.line = line;
  room.serverIP = kServerIp;
  room.serverPort = 23000;
  room.publicMics = 2;
  room.micBits = 0b0100;  // panel 1 open, panel 0 closed
  room.giftShowIntervalMs = 100;
  room.giftsPerShow = 3;
  room.welcomeStyle = "  color:#ff0000 ";
  return room;
}

inline proto::SelfInfo demoSelf(std::uint8_t level = 15) {
  proto::SelfInfo self;
  self.userId = kOwnId;
  self.sessionValue = 77;
  self.nick = "me";
  self.level = level;
  return self;
}

// A clock that moves by itself as it is read: `msPerReads` reads cost one millisecond, so a
// tick that dispatches many messages sees its budget being used.
class CostClock final : public base::Clock {
 public:
  // readsPerMs must be nonzero, because now() divides by it.
  explicit CostClock(std::uint32_t readsPerMs) : readsPerMs_(readsPerMs) {}
  base::TickMs now() const override {
    ++reads_;
    // reads_ counts every read and is never reset. Example with 20 reads per ms: after advance(30)
    // from 1000, the 40th read overall returns 1030 + 2 = 1032, so time never goes backwards.
    return base_ + static_cast<base::TickMs>(reads_ / readsPerMs_);
  }
  void advance(base::TickMs ms) { base_ += ms; }

 private:
  std::uint32_t readsPerMs_;
  mutable std::uint64_t reads_ = 0;
  base::TickMs base_ = 1000;
};

class RoomHarness {
 public:
  // Members are initialised in declaration order: view and sent already exist when the session is
  // built with references to them. limit_ also reads options.dispatchBudgetMs before room_'s
  // initializer moves options away.
  explicit RoomHarness(const base::Clock& clock, session::RoomHooks hooks = {},
                       session::RoomSessionOptions options = {})
      : clock_(clock),
        limit_{0, options.dispatchBudgetMs},
        room_(std::make_unique<session::RoomSession>(
            clock,
            [this](std::uint32_t ip, std::uint16_t port, proto::ByteView record) {
              // The callback keeps its own copy of the bytes so tests can read them after the call
              // returns.
              sent.push_back(SentRecord{ip, port, proto::Bytes(record.begin(), record.end())});
            },
            view, hooks, std::move(options))) {}

  session::RoomSession& room() { return *room_; }
  // After destroy(), tick() returns at once on the null check; room() must not be called again.
  void destroy() { room_.reset(); }

  void enter(const proto::SelfInfo& self = demoSelf(), const proto::RoomInfo& info = demoRoom()) {
    room_->enterRoom(self, info, clock_.now());
  }
  // Entered as the hall opens a room: with its words, templates and hall data.
  void enter(const session::RoomEntry& entry) { room_->enterRoom(entry, clock_.now()); }
  // The message is stamped with the session's current server address and port, so it looks as if
  // it came from the room's server.
  void queue(proto::Bytes message) {
    inbound.push_back(net::InboundMessage{room_->serverIp(), room_->serverPort(),
                                          std::move(message)});
  }
  // One 30 ms tick at the clock's time, as RoomDriver steps the room: the session's timers,
  // then the queued messages within the room's dispatch budget.
  void tick() {
    if (!room_ || room_->ended()) return;
    const base::TickMs now = clock_.now();
    // Timers run before any message, with the same `now`.
    room_->tick(now);
    // If a timer ends the room, the queued messages stay in `inbound` untouched.
    if (room_->ended()) return;
    // The producer pops one message at a time, so when the budget runs out the rest stay in
    // `inbound` for the next tick. Every dispatch in this tick gets the `now` read at its start,
    // while drainMessages reads the clock itself to measure the budget.
    session::drainMessages(
        clock_, limit_,
        [this]() -> std::optional<net::InboundMessage> {
          if (inbound.empty()) return std::nullopt;
          net::InboundMessage m = std::move(inbound.front());
          inbound.pop_front();
          return m;
        },
        [this, now](net::InboundMessage& m) { room_->dispatch(now, m.ip, m.port, m.data); });
  }
  std::vector<std::uint32_t> sentCommands() const {
    std::vector<std::uint32_t> out;
    for (const SentRecord& r : sent) out.push_back(r.command());
    return out;
  }

  RecordingView view;
  std::vector<SentRecord> sent;
  std::deque<net::InboundMessage> inbound;

 private:
  const base::Clock& clock_;
  session::DispatchLimit limit_;
  std::unique_ptr<session::RoomSession> room_;
};

}  // namespace session_test
