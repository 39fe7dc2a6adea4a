/*
 * Builds a room's parts and wires them together: the chat controller, the mic, admin and gift
 * desks, and a driver that owns the room session. Received chat and gift records pass through
 * fan-out hooks, which serve the room's own part before an optional outside listener. View calls
 * pass through a relay that first updates the gift desk, chat controller or gift view where a call
 * concerns them. The desks attach to the session at construction; the chat controller attaches
 * only in enter(), once the users exist.
 */
#include "session/room/room.h"

namespace session {

// The chat records go to the controller, then to the owner's listener when it has one.
class Room::ChatFanOut : public RoomChatHooks {
 public:
  // first is the room's own controller and is always called; second is the optional outside
  // listener and may be null.
  ChatFanOut(RoomChatHooks& first, RoomChatHooks* second) : first_(first), second_(second) {}
  void onRoomChat(const proto::RoomChat& m) override { both(&RoomChatHooks::onRoomChat, m); }
  void onRoomWhisper(const proto::RoomWhisper& m) override { both(&RoomChatHooks::onRoomWhisper, m); }
  void onRoomChatRefused(const proto::RoomChatRefused& m) override { both(&RoomChatHooks::onRoomChatRefused, m); }
  void onRoomFunWord(const proto::RoomFunWord& m) override { both(&RoomChatHooks::onRoomFunWord, m); }
  void onRoomSendFunWordAck(const proto::RoomSendFunWordAck& m) override {
    both(&RoomChatHooks::onRoomSendFunWordAck, m);
  }
  void onRoomDice(const proto::RoomDice& m) override { both(&RoomChatHooks::onRoomDice, m); }

 private:
  template <class Record>
  void both(void (RoomChatHooks::*member)(const Record&), const Record& m) {
    (first_.*member)(m);
    if (second_) (second_->*member)(m);
  }
  RoomChatHooks& first_;
  RoomChatHooks* second_;
};

// The owner's view, with what the parts draw taken to them first.
class Room::ViewRelay : public RoomView {
 public:
  // The relay reaches gifts_, chat_ and giftView_ through the Room at call time; the constructor
  // sets all three before the relay exists.
  ViewRelay(RoomView& owner, Room& room) : owner_(owner), room_(room) {}

  void setCaption(const std::string& caption, const std::string& roomName) override {
    owner_.setCaption(caption, roomName);
  }
  void setControlRights(std::uint8_t micKinds, bool roomSettings) override {
    owner_.setControlRights(micKinds, roomSettings);
  }
  void createPublicPanel(std::size_t index, bool open) override { owner_.createPublicPanel(index, open); }
  void showBalances(std::int32_t coins, std::int32_t points) override { owner_.showBalances(coins, points); }
  void showSystemLine(const SystemLine& line) override { owner_.showSystemLine(line); }
  void showHtmlLine(const std::string& html) override { owner_.showHtmlLine(html); }
  void clearChatScreens() override { owner_.clearChatScreens(); }
  void userEntered(const proto::RoomUser& user) override { owner_.userEntered(user); }
  void userLeft(const proto::RoomUser& user, bool announce) override { owner_.userLeft(user, announce); }
  void usersChanged() override { owner_.usersChanged(); }
  void giftShowsChanged(const std::vector<proto::GiftShowRecord>& luxury,
                        const std::vector<proto::GiftShowRecord>& runway) override {
    // The gift desk updates before the owner is told.
    room_.gifts_->giftShowsChanged(luxury, runway);
    owner_.giftShowsChanged(luxury, runway);
  }
  void showGiftLine(const GiftLineBatch& line) override {
    room_.gifts_->showGiftLine(line);
    owner_.showGiftLine(line);
  }
  void showMicTime(std::size_t index, std::int64_t remainingMs) override { owner_.showMicTime(index, remainingMs); }
  void mediaServersChanged(const std::vector<std::string>& servers) override { owner_.mediaServersChanged(servers); }
  void roomInfoChanged(const proto::RoomInfo& info) override { owner_.roomInfoChanged(info); }
  void showUserProfile(const proto::UserProfile& profile) override { owner_.showUserProfile(profile); }
  // The notice goes to the chat controller for its line, then to the gift view if there is one,
  // then to the owner.
  void castleNotice(const CastleNotice& notice) override {
    room_.chat_->castleNotice(notice);
    if (room_.giftView_) room_.giftView_->castleChanged(notice);
    owner_.castleNotice(notice);
  }
  void exitRoom(std::uint32_t roomId, const std::string& message) override { owner_.exitRoom(roomId, message); }

 private:
  RoomView& owner_;
  Room& room_;
};

// The gift records go to the gift desk, then to the owner's listener when it has one.
class Room::GiftFanOut : public RoomGiftHooks {
 public:
  GiftFanOut(RoomGiftHooks& first, RoomGiftHooks* second) : first_(first), second_(second) {}
#define RC_ROOM_GIFT_FAN_OUT(Record)                   \
  void on##Record(const proto::Record& m) override { \
    first_.on##Record(m);                              \
    if (second_) second_->on##Record(m);               \
  }
  // Expands to one forwarding override for each record the RC_ROOM_GIFT_RECORDS list names.
  RC_ROOM_GIFT_RECORDS(RC_ROOM_GIFT_FAN_OUT)
#undef RC_ROOM_GIFT_FAN_OUT
  // The clearing request is the desk's alone to send.
  void ownSealRanOut(const UserCommand& clear) override { first_.ownSealRanOut(clear); }

 private:
  RoomGiftHooks& first_;
  RoomGiftHooks* second_;
};

Room::Room(const net::PacketCipher& cipher, const base::Clock& clock, RoomParts parts,
           RoomSessionOptions options)
    : clock_(clock) {
  // Any missing emotion or word table is replaced by an empty one from emptyTables_, because the
  // controller dereferences these pointers.
  session::ChatControllerSetup setup = std::move(parts.chat);
  if (!setup.emotions) setup.emotions = &emptyTables_.emotions();
  if (!setup.flowerWords) setup.flowerWords = &emptyTables_.colorWords();
  if (!setup.funWords) setup.funWords = &emptyTables_.funnyWords();
  // The gift setup copies its fields from setup before setup is moved into the controller below.
  GiftDeskSetup giftSetup;
  giftSetup.gifts = setup.gifts;
  giftSetup.seals = parts.seals;
  giftSetup.programFolder = setup.programFolder;
  giftSetup.timeOfDay = setup.timeOfDay;
  giftSetup.exists = setup.exists;
  chat_ = std::make_unique<session::ChatController>(clock, std::move(setup));
  RoomChatHooks* chatHook = chat_.get();
  // Without an outside listener, the driver gets the controller itself as its chat hook.
  if (parts.chatListener) {
    chatHooks_ = std::make_unique<ChatFanOut>(*chat_, parts.chatListener);
    chatHook = chatHooks_.get();
  }
  // The mic desk is built before the gift desk, which receives pointers to both the mic desk and
  // the chat controller.
  mics_ = std::make_unique<MicDesk>(parts.micView, parts.publisher);
  admin_ = std::make_unique<AdminDesk>(parts.adminView);
  giftSetup.chat = chat_.get();
  giftSetup.mics = mics_.get();
  gifts_ = std::make_unique<GiftDesk>(parts.view, clock, options.localNow, std::move(giftSetup));
  giftView_ = parts.giftView;
  gifts_->setGiftView(giftView_);
  RoomGiftHooks* giftHook = gifts_.get();
  if (parts.giftListener) {
    giftHooks_ = std::make_unique<GiftFanOut>(*gifts_, parts.giftListener);
    giftHook = giftHooks_.get();
  }
  // The relay must exist before the driver, which is given it as its view.
  relay_ = std::make_unique<ViewRelay>(parts.view, *this);
  driver_ = std::make_unique<RoomDriver>(cipher, clock, *relay_,
                                         RoomHooks{chatHook, giftHook, mics_.get(), admin_.get()},
                                         std::move(options));
  // The desks can attach only now, because the session belongs to the driver.
  mics_->attach(driver_->session());
  admin_->attach(driver_->session());
  gifts_->attach(driver_->session());
}

Room::~Room() = default;

// The driver enters first so that the users exist before the balances are shown and before the
// chat controller attaches.
void Room::enter(const RoomEntry& entry) {
  driver_->enter(entry);
  gifts_->showBalances();
  // The chat controller reads the own id from the room's users, which exist from here on,
  // and its chat interval runs from the entry.
  chat_->attach(driver_->session());
}

void Room::tick() {
  driver_->tick();
  // The friend prompts count down with the room's clock.
  if (!ended()) mics_->tick(clock_.now());
}

void Room::handleMessages() { driver_->handleMessages(); }

void Room::close() {
  // Close reaches the driver only while the room has not ended, so a repeated close does nothing
  // here.
  if (!ended()) driver_->close();
}

}  // namespace session
