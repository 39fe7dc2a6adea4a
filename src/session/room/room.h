#pragma once
// One open room as a whole, without a window: its driver and session, the chat controller,
// the mic desk, the administration desk and the gift desk, made and connected once, here.
// The window and roomcli each make a Room and draw or print it through the views they lend
// (RoomParts); neither assembles the parts itself, so both get the same room. What the room
// session decides that belongs to a part (the paced gift lines and the gift show lists to
// the gift desk, the castle notices to the chat and the marquee) is handed to that part
// here, before the owner's view hears of it.
//
// Two entry points drive it: tick() from the owner's 30 ms timer, for the timers only
// (request deadlines, gift pacing, keep-alive and loss, mic countdown, own seal, friend
// prompts, the transport's resends); and handleMessages() when wakeFd() turns readable, so
// a received message is handled when it arrives.

#include <cstdint>
#include <memory>

#include "base/clock.h"
#include "chat/catalogues.h"
#include "session/room/chat_controller.h"
#include "net/packet_cipher.h"
#include "session/admin/admin_desk.h"
#include "session/gifts/gift_desk.h"
#include "session/hall/hall_view.h"
#include "session/mic/mic_desk.h"
#include "session/room/room_driver.h"
#include "session/room/room_view.h"

namespace session {

// What the owner lends the room: the views its parts draw on (they outlive the room) and
// what the chat controller reads.
struct RoomParts {
  RoomParts(RoomView& roomView, MicView& mics, AdminView& admin)
      : view(roomView), micView(mics), adminView(admin) {}

  RoomView& view;
  MicView& micView;
  AdminView& adminView;
  // Publishes the own camera and sound while the own user holds a mic; null takes mics
  // without media.
  MicPublisher* publisher = nullptr;
  // The gift windows; null until they exist.
  GiftView* giftView = nullptr;
  // The seal catalogue for the seal lines' pictures; null: lines without them. (The gift
  // catalogue is the chat tables' `gifts`.)
  const gifts::SealCatalogue* seals = nullptr;
  // Tables left null are empty (a tool without the program's catalogues).
  session::ChatControllerSetup chat;
  // Hears the chat records after the controller (roomcli prints them); may be null.
  RoomChatHooks* chatListener = nullptr;
  // Hears the gift records after the gift desk (roomcli prints them); may be null.
  RoomGiftHooks* giftListener = nullptr;
};

class Room {
 public:
  Room(const net::PacketCipher& cipher, const base::Clock& clock, RoomParts parts,
       RoomSessionOptions options = {});
  // Shuts the endpoint; sends nothing (leaving is close()'s job).
  ~Room();
  Room(const Room&) = delete;
  Room& operator=(const Room&) = delete;

  // Opens the endpoint and enters the room with what the hall handed over.
  void enter(const RoomEntry& entry);
  // The owner's 30 ms timer.
  void tick();
  // What has arrived, when wakeFd() turned readable.
  void handleMessages();
  // Readable while received messages wait; -1 when the owner must poll from tick().
  int wakeFd() const { return driver_->wakeFd(); }
  // The user leaves: own mics released, leave sent, the exit reported, endpoint shut.
  void close();
  bool ended() const { return driver_->ended(); }
  // Why it ended (put out, lost, closed by the server); empty when its user closed it.
  const std::string& exitMessage() const { return driver_->session().exitMessage(); }

  proto::RoomId roomId() const { return driver_->session().roomId(); }
  // The own user as the room holds him (the one place his id, nick and level live); valid
  // from enter() on.
  const proto::SelfInfo& self() const { return driver_->session().users()->self(); }
  RoomSession& session() { return driver_->session(); }
  const RoomSession& session() const { return driver_->session(); }
  RoomDriver& driver() { return *driver_; }
  session::ChatController& chat() { return *chat_; }
  MicDesk& mics() { return *mics_; }
  AdminDesk& admin() { return *admin_; }
  GiftDesk& gifts() { return *gifts_; }

 private:
  class ChatFanOut;
  class ViewRelay;
  class GiftFanOut;

  const base::Clock& clock_;
  // The tables a tool without catalogues lends the chat controller: empty ones.
  chat::Catalogues emptyTables_;
  // The parts the session hands its records to: made before it, destroyed after it.
  std::unique_ptr<session::ChatController> chat_;
  std::unique_ptr<ChatFanOut> chatHooks_;
  std::unique_ptr<MicDesk> mics_;
  std::unique_ptr<AdminDesk> admin_;
  std::unique_ptr<GiftDesk> gifts_;
  GiftView* giftView_ = nullptr;
  std::unique_ptr<ViewRelay> relay_;
  std::unique_ptr<GiftFanOut> giftHooks_;
  std::unique_ptr<RoomDriver> driver_;
};

}  // namespace session
