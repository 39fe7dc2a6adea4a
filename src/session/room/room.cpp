#include "session/room/room.h"

namespace session {

// The chat records go to the controller, then to the owner's listener when it has one.
class Room::ChatFanOut : public RoomChatHooks {
 public:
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

// The gift records go to the gift desk, then to the owner's listener when it has one.
class Room::GiftFanOut : public RoomGiftHooks {
 public:
  GiftFanOut(RoomGiftHooks& first, RoomGiftHooks* second) : first_(first), second_(second) {}
#define RC_ROOM_GIFT_FAN_OUT(Record)                   \
  void on##Record(const proto::Record& m) override { \
    first_.on##Record(m);                              \
    if (second_) second_->on##Record(m);               \
  }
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
  session::ChatControllerSetup setup = std::move(parts.chat);
  if (!setup.emotions) setup.emotions = &emptyTables_.emotions();
  if (!setup.flowerWords) setup.flowerWords = &emptyTables_.colorWords();
  if (!setup.funWords) setup.funWords = &emptyTables_.funnyWords();
  chat_ = std::make_unique<session::ChatController>(clock, std::move(setup));
  RoomChatHooks* chatHook = chat_.get();
  if (parts.chatListener) {
    chatHooks_ = std::make_unique<ChatFanOut>(*chat_, parts.chatListener);
    chatHook = chatHooks_.get();
  }
  mics_ = std::make_unique<MicDesk>(parts.micView, parts.publisher);
  admin_ = std::make_unique<AdminDesk>(parts.adminView);
  gifts_ = std::make_unique<GiftDesk>(parts.view, clock, options.localNow);
  gifts_->setGiftView(parts.giftView);
  RoomGiftHooks* giftHook = gifts_.get();
  if (parts.giftListener) {
    giftHooks_ = std::make_unique<GiftFanOut>(*gifts_, parts.giftListener);
    giftHook = giftHooks_.get();
  }
  driver_ = std::make_unique<RoomDriver>(cipher, clock, parts.view,
                                         RoomHooks{chatHook, giftHook, mics_.get(), admin_.get()},
                                         std::move(options));
  mics_->attach(driver_->session());
  admin_->attach(driver_->session());
  gifts_->attach(driver_->session());
}

Room::~Room() = default;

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
  if (!ended()) driver_->close();
}

}  // namespace session
