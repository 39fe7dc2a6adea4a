#pragma once
// One room for roomcli: the same session::Room the window draws, with views that print what
// arrives and a listener that prints the chat records; the chat lines roomcli sends; and
// the room's administration and mics through the room's own desks, so a ban, a put-out or a
// friend prompt is checked, worded and timed as in the program.
// It keeps the room's rules a client keeps before sending: the chat interval of registered
// users and guests without a role, and an addressee who is in the room.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "session/hall/hall_view.h"
#include "session/room/room.h"

namespace roomcli {

class Hall;
class PrintingRoomView;
class ChatPrinter;
class PrintingAdminView;
class PrintingMicView;
class GiftPrinter;

// A whisper or addressed line that reached the own user.
struct Incoming {
  std::uint32_t from = 0;
  std::string text;
  bool whisper = false;
  bool autoReply = false;
};

class RoomClient {
 public:
  // `publisher` puts the own camera and sound on the media server while the own user holds
  // a mic; null takes mics without publishing.
  RoomClient(Hall& hall, const session::RoomEntry& entry, session::MicPublisher* publisher = nullptr);
  ~RoomClient();
  RoomClient(const RoomClient&) = delete;
  RoomClient& operator=(const RoomClient&) = delete;

  // The room's 30 ms timers.
  void tick();
  // What has arrived, when wakeFd() turned readable; prints "room joined" once the join is
  // answered.
  void handleMessages();
  // Readable while received messages wait; -1 when tick() must be followed by
  // handleMessages() (step()).
  int wakeFd() const { return room_->wakeFd(); }
  // Both.
  void step();
  bool joined() const { return joined_; }
  bool ended() const;
  std::uint32_t ownId() const { return entry_.self.userId; }
  bool listed(std::uint32_t userId);

  // True when a line to `addressee` (0: everybody) may leave now.
  bool mayChat(std::uint32_t addressee);
  // Sends the line; the caller asked mayChat first. The own line is not echoed by the room.
  void sendChat(std::uint32_t addressee, bool whisper, const std::string& text, bool autoReply = false);
  // Asks the room to ban `user` from chatting (or to lift his ban when he is banned), with the
  // checks of the user menu; false (its refusal printed) when the own rights do not allow it.
  bool sendBan(std::uint32_t user);
  // Asks the room to put `user` out (kind 1), also barring his id (2) or his address (3).
  bool sendPutOut(std::uint32_t user, std::uint8_t kind);
  // Sends `count` of gift `giftId` to `user` (0: the room, for the gifts that go to it). The
  // server checks the price, the balance and the receiver; its answer is printed.
  void sendGift(std::uint32_t user, std::uint32_t giftId, std::uint32_t count);
  // Sends a small horn (a big one with `big`) with `text` to every room.
  void sendHorn(const std::string& text, bool big = false);
  // A listed user other than the own one, in turn; 0 when the own user is alone.
  std::uint32_t otherUser();
  // "user ID NICK level=L role=R ROLE-NAME", one line per listed user.
  void printUsers();
  // The room's mics: asking for one, who holds which.
  session::MicDesk& mics() { return room_->mics(); }
  session::Room& room() { return *room_; }
  // Leaves the room (mic release, leave) and shuts its endpoint.
  void close();

  // Lines addressed to the own user, for the bot.
  std::function<void(const Incoming&)> onAddressed;

 private:
  bool plainUser() const;
  bool sendUserCommand(const session::UserCommand& command);
  void noteJoined();

  session::RoomEntry entry_;
  std::unique_ptr<PrintingRoomView> view_;
  std::unique_ptr<ChatPrinter> chat_;
  std::unique_ptr<PrintingAdminView> adminView_;
  std::unique_ptr<PrintingMicView> micView_;
  std::unique_ptr<GiftPrinter> giftPrinter_;
  // Made after the views it prints on, destroyed before them.
  std::unique_ptr<session::Room> room_;
  bool joined_ = false;
  bool closed_ = false;
  base::TickMs intervalFrom_ = 0;  // the chat interval runs from the join, then each line
  std::size_t nextOther_ = 0;
};

}  // namespace roomcli
