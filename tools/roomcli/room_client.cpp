/*
 * Wraps one session::Room for the command-line tool. The constructor builds printing views and
 * listeners, hands them to the Room and enters the room at once. The owner drives it with tick and
 * handleMessages, or step for both; handleMessages notices the first Joined state and starts the
 * chat interval clock. Chat, gift and horn senders build protocol records with the session's
 * prefix and server address, while bans and put-outs go through the session's user commands.
 * mayChat applies the interval and addressee rules before a chat line, and every driving call does
 * nothing once the room ended or was closed.
 */
#include "room_client.h"

#include <algorithm>
#include <cstdio>
#include <ctime>

#include "base/clock.h"
#include "gift_printer.h"
#include "hall_login.h"
#include "output.h"
#include "proto/commands.h"
#include "proto/room_chat_records.h"
#include "proto/room_gift_records.h"
#include "session/hall/own_user.h"

namespace roomcli {

namespace {

// These levels, together with room role 0, make the own user wait for the chat interval in
// plainUser.
constexpr std::uint8_t kLevelRegistered = 15;
constexpr std::uint8_t kLevelGuest = 16;

std::string id(std::uint32_t value) { return std::to_string(value); }

// The send time a chat line carries: "H:mm:ss" of the local clock.
std::string clockText() {
  // Local time of day with an unpadded hour, such as 9:05:07 or 21:05:07.
  const std::time_t t = std::time(nullptr);
  std::tm local{};
  localtime_r(&t, &local);
  char text[16];
  std::snprintf(text, sizeof text, "%d:%02d:%02d", local.tm_hour, local.tm_min, local.tm_sec);
  return text;
}

void printLine(const session::SystemLine& line) {
  // Shared by the room view and the admin view, so their system lines look alike and name the
  // screen they were meant for.
  say(std::string(line.screen == session::ChatScreen::Public ? "public" : "private") + " line: " + line.text);
}

}  // namespace

// What the room session tells its window, printed.
class PrintingRoomView : public session::RoomView {
 public:
  void showSystemLine(const session::SystemLine& line) override { printLine(line); }
  void showHtmlLine(const std::string& html) override { say("html line: " + html); }
  void clearChatScreens() override { say("screens cleared"); }
  void userEntered(const proto::RoomUser& user) override {
    say("user entered: " + user.nick + "(" + id(user.userId) + ")");
  }
  void userLeft(const proto::RoomUser& user, bool) override {
    say("user left: " + user.nick + "(" + id(user.userId) + ")");
  }
  void showBalances(std::int32_t coins, std::int32_t points) override {
    say("balances: coins=" + std::to_string(coins) + " points=" + std::to_string(points));
  }
  void mediaServersChanged(const std::vector<std::string>& servers) override {
    say("media servers: " + std::to_string(servers.size()));
  }
  void exitRoom(std::uint32_t roomId, const std::string& message) override {
    say("room " + id(roomId) + " ended" + (message.empty() ? "" : ": " + message));
  }
};

// Chat records as they arrive, printed one line each; lines addressed to the own user also
// go to the owner.
class ChatPrinter : public session::RoomChatHooks {
 public:
  // Holds a reference to the owner's onAddressed member, not a copy, so a handler assigned after
  // construction, such as the bot's, is the one called.
  ChatPrinter(std::uint32_t ownId, std::function<void(const Incoming&)>& addressed)
      : ownId_(ownId), addressed_(addressed) {}
  void onRoomChat(const proto::RoomChat& m) override {
    say("chat from=" + id(m.sender) + " to=" + id(m.addressee) + " whisper=" + id(m.whisper) +
        " auto=" + id(m.autoReply) + ": " + m.text);
    // Only records addressed to the own id reach the owner. A line to everybody (addressee 0) is
    // printed but not passed on, and nothing is called while the handler is empty.
    if (m.addressee == ownId_ && addressed_) addressed_({m.sender, m.text, m.whisper, m.autoReply});
  }
  void onRoomWhisper(const proto::RoomWhisper& w) override {
    say("whisper from=" + id(w.sender) + " to=" + id(w.addressee) + " auto=" + id(w.autoReply) + ": " + w.text);
    // A whisper record always reaches the owner flagged as a whisper, whatever the record itself
    // carries.
    if (w.addressee == ownId_ && addressed_) addressed_({w.sender, w.text, true, w.autoReply});
  }
  void onRoomChatRefused(const proto::RoomChatRefused& r) override {
    say("chat refused reason=" + std::to_string(r.reason));
  }
  void onRoomDice(const proto::RoomDice& d) override {
    say("dice by=" + id(d.thrower) + ": " + std::to_string(d.dice1) + " " + std::to_string(d.dice2));
  }
  void onRoomFunWord(const proto::RoomFunWord& f) override {
    say("fun word from=" + id(f.sender) + " to=" + id(f.addressee) + " code=" + std::to_string(f.code));
  }
  void onRoomSendFunWordAck(const proto::RoomSendFunWordAck& a) override {
    say("fun word answer result=" + std::to_string(a.result));
  }

 private:
  std::uint32_t ownId_;
  std::function<void(const Incoming&)>& addressed_;
};

// What the administration desk tells a window: its lines, printed like the room's.
class PrintingAdminView : public session::AdminView {
 public:
  void showLine(const session::SystemLine& line) override { printLine(line); }
  void showMessageBox(const std::string& caption, const std::string& text) override {
    say("message box " + caption + ": " + text);
  }
};

// What the mic desk tells a window, printed: the public panels, the own mic and the lines.
class PrintingMicView : public session::MicView {
 public:
  void showLine(const session::SystemLine& line) override { say("mic line: " + line.text); }
  void assignPublicPanel(std::size_t index, std::uint32_t userId, bool own, const std::string& stream) override {
    say("mic panel " + std::to_string(index) + ": user " + id(userId) + (own ? " (own)" : "") + " stream " + stream);
  }
  void clearPublicPanel(std::size_t index) override { say("mic panel " + std::to_string(index) + " cleared"); }
  void ownKindChanged(std::uint8_t kind) override { say("own mic kind " + std::to_string(kind)); }
};

// The printing objects are created in the initialiser list before the Room that takes references
// to them. The constructor enters the room at once, so replies can be handled from the first
// handleMessages.
RoomClient::RoomClient(Hall& hall, const session::RoomEntry& entry, session::MicPublisher* publisher)
    : entry_(entry),
      view_(std::make_unique<PrintingRoomView>()),
      chat_(std::make_unique<ChatPrinter>(entry.self.userId, onAddressed)),
      adminView_(std::make_unique<PrintingAdminView>()),
      micView_(std::make_unique<PrintingMicView>()),
      giftPrinter_(std::make_unique<GiftPrinter>(entry.self.userId)) {
  session::RoomSessionOptions options;
  options.clientId = hall.clientId();
  options.adapterAddress = hall.adapterAddress();
  options.localNow = [] { return session::localOleNow(); };
  // The publisher may be null. The chat and gift listeners are the printers owned here.
  session::RoomParts parts{*view_, *micView_, *adminView_};
  parts.publisher = publisher;
  parts.chatListener = chat_.get();
  parts.giftListener = giftPrinter_.get();
  room_ = std::make_unique<session::Room>(hall.cipher(), base::SystemClock::instance(), std::move(parts),
                                          std::move(options));
  room_->enter(entry);
}

RoomClient::~RoomClient() = default;

// closed_ covers a close() from this side; room_->ended() covers an end the room reached itself.
bool RoomClient::ended() const { return closed_ || room_->ended(); }

void RoomClient::tick() {
  if (ended()) return;
  room_->tick();
}

void RoomClient::handleMessages() {
  if (ended()) return;
  room_->handleMessages();
  noteJoined();
}

void RoomClient::step() {
  tick();
  handleMessages();
}

void RoomClient::noteJoined() {
  // Runs after every handled batch but fires only once. The first time the session reports Joined,
  // it prints and sets the interval's start, so the first line must wait a full interval from the
  // join.
  if (!joined_ && room_->session().state() == session::RoomState::Joined) {
    joined_ = true;
    intervalFrom_ = base::SystemClock::instance().now();
    say("room joined");
  }
}

bool RoomClient::listed(std::uint32_t userId) {
  return room_->session().users() && room_->session().users()->store().listedUser(userId) != nullptr;
}

bool RoomClient::plainUser() const {
  const auto& self = entry_.self;
  // Only a user without a room role whose level is one of the two constants waits for the chat
  // interval. Every other user may chat as soon as he is joined and the addressee is listed.
  return self.roomRole == 0 && (self.level == kLevelRegistered || self.level == kLevelGuest);
}

bool RoomClient::mayChat(std::uint32_t addressee) {
  if (!joined_ || ended()) return false;
  if (addressee != 0 && !listed(addressee)) return false;
  if (!plainUser()) return true;
  // A negative interval counts as 0. With chatIntervalSeconds 10, a line needs 10000 ms since the
  // join or the last line sent.
  const auto needMs = static_cast<base::TickMs>(std::max(0, entry_.room.chatIntervalSeconds)) * 1000;
  return base::elapsedMs(base::SystemClock::instance().now(), intervalFrom_) >= needMs;
}

void RoomClient::sendChat(std::uint32_t addressee, bool whisper, const std::string& text, bool autoReply) {
  proto::RoomSendChat m;
  m.prefix = room_->session().prefix();
  m.addressee = addressee;
  m.time = clockText();
  // A whisper to everybody (addressee 0) goes out as a plain line.
  m.whisper = whisper && addressee != 0;
  m.autoReply = autoReply;
  m.fontName = "宋体";
  m.fontSize = 10;
  m.text = text;
  room_->driver().channel().send(room_->session().serverIp(), room_->session().serverPort(), proto::build(m));
  // Restarts the interval from this line, so the next line waits a full interval again.
  intervalFrom_ = base::SystemClock::instance().now();
}

bool RoomClient::sendUserCommand(const session::UserCommand& command) {
  return room_->session().sendUserCommand(command, base::SystemClock::instance().now());
}

bool RoomClient::sendBan(std::uint32_t user) {
  const proto::RoomUser* listedUser = room_->session().users()->store().listedUser(user);
  session::UserCommand ban;
  ban.command = proto::cmdRoomBanChat;
  ban.userId = user;
  // A user missing from the list counts as not banned, so the command asks for a ban.
  ban.bannedNow = listedUser && listedUser->chatBanned;
  ban.timed = true;
  return sendUserCommand(ban);
}

bool RoomClient::sendPutOut(std::uint32_t user, std::uint8_t kind) {
  session::UserCommand putOut;
  putOut.command = proto::cmdRoomKick;
  putOut.userId = user;
  putOut.kickKind = kind;
  putOut.timed = true;
  return sendUserCommand(putOut);
}

void RoomClient::sendGift(std::uint32_t user, std::uint32_t giftId, std::uint32_t count) {
  proto::RoomSendGift m;
  m.prefix = room_->session().prefix();
  m.receiver = user;
  m.giftId = giftId;
  m.count = count;
  room_->driver().channel().send(room_->session().serverIp(), room_->session().serverPort(), proto::build(m));
}

void RoomClient::sendHorn(const std::string& text, bool big) {
  proto::RoomSendHorn m;
  m.prefix = room_->session().prefix();
  m.nick = room_->self().nick;
  m.params.senderId = ownId();
  m.params.roomNumber = room_->roomId();
  // Type 1 is the big horn and 0 the small one; repeat 1 sends it once.
  m.params.hornType = big ? 1 : 0;
  m.params.repeat = 1;
  m.params.fontName = "宋体";
  m.params.fontSize = 10;
  m.text = "<p></p>" + text;
  room_->driver().channel().send(room_->session().serverIp(), room_->session().serverPort(), proto::build(m));
}

std::uint32_t RoomClient::otherUser() {
  const auto& store = room_->session().users()->store();
  for (std::size_t tried = 0; tried < store.count(); ++tried) {
    // nextOther_ keeps counting across calls, so successive calls rotate through the list. Each
    // call tries at most count() slots, skipping the own user and empty slots. With users A, self,
    // B and nextOther_ 0, three calls give A, B, A.
    const proto::RoomUser* u = store.userAt(nextOther_++ % store.count());
    if (u && u->userId != ownId()) return u->userId;
  }
  return 0;
}

void RoomClient::printUsers() {
  const auto& store = room_->session().users()->store();
  say("users: " + std::to_string(store.count()));
  // Empty slots are skipped here but still counted in the number on the heading line.
  for (std::size_t i = 0; i < store.count(); ++i) {
    const proto::RoomUser* u = store.userAt(i);
    if (!u) continue;
    say("user " + id(u->userId) + " " + u->nick + " level=" + std::to_string(u->level) +
        " role=" + std::to_string(u->roomRole) + " " + u->role.name);
  }
}

// A second call, or a call after the room ended by itself, does nothing and prints nothing.
void RoomClient::close() {
  if (ended()) return;
  room_->close();
  closed_ = true;
  say("room left");
}

}  // namespace roomcli
