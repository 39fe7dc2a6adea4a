#pragma once
// What a room session tells its window. RoomView carries what the room itself decides (system
// lines, welcome lines, the lists of users arriving and leaving, balances, the exit); the
// per-topic hooks carry decoded records to the frames that own the topic (chat, gifts,
// microphones, administration), which fill them in their own issues. Every member has a
// do-nothing default, so a window sets up only the frames it has.

#include <cstdint>
#include <string>
#include <vector>

#include "proto/hall_records.h"
#include "proto/room_entry_records.h"
#include "proto/room_types.h"
#include "session/system_line.h"
#include "session/user_command.h"

namespace session {

// One batch of a queued ordinary gift line: the gift notice as received, the number shown in
// this batch and the running total shown so far.
struct GiftLineBatch {
  proto::Bytes notice;
  std::uint32_t batch = 0;
  std::uint32_t shownTotal = 0;
};

// A castle notice forwarded by the hall: kind 0..3, its value, the server time and the hall's
// castle block as last received.
struct CastleNotice {
  std::uint8_t kind = 0;
  std::int32_t value = 0;
  double serverTime = 0;
  proto::HallKingQueen castle;
};

class RoomView {
 public:
  virtual ~RoomView() = default;

  // Caption "(" + room id + ")" + own nickname, and the room name label.
  virtual void setCaption(const std::string& caption, const std::string& roomName) {
    (void)caption;
    (void)roomName;
  }
  // The control bar's own mic kinds (rights +361) and the room settings right (+0).
  virtual void setControlRights(std::uint8_t micKinds, bool roomSettings) {
    (void)micKinds;
    (void)roomSettings;
  }
  // Public AV panel `index` is created in open (true) or closed mode.
  virtual void createPublicPanel(std::size_t index, bool open) {
    (void)index;
    (void)open;
  }
  virtual void showBalances(std::int32_t coins, std::int32_t points) {
    (void)coins;
    (void)points;
  }
  // `ShowSystemLine(Kind, Screen, Text)` of the chat frame.
  virtual void showSystemLine(const SystemLine& line) { (void)line; }
  // A finished HTML line for the public chat screen (welcome texts, room description); the
  // chat frame passes it through its sanitizer like every line.
  virtual void showHtmlLine(const std::string& html) { (void)html; }
  virtual void clearChatScreens() {}
  // A user arrived (list or 8041) and is visible: the chat frame shows his entry line.
  virtual void userEntered(const proto::RoomUser& user) { (void)user; }
  // A listed user left: leave line (when `announce`), the lists and his panels.
  virtual void userLeft(const proto::RoomUser& user, bool announce) {
    (void)user;
    (void)announce;
  }
  // The user lists changed (arrivals, departures, castle holders): redraw the three views.
  virtual void usersChanged() {}
  // 20111 and 8002: the luxury list and the runway list, refreshed whole.
  virtual void giftShowsChanged(const std::vector<proto::GiftShowRecord>& luxury,
                                const std::vector<proto::GiftShowRecord>& runway) {
    (void)luxury;
    (void)runway;
  }
  virtual void showGiftLine(const GiftLineBatch& line) { (void)line; }
  // Public panel `index` shows `remainingMs` of its user's mic time.
  virtual void showMicTime(std::size_t index, std::int64_t remainingMs) {
    (void)index;
    (void)remainingMs;
  }
  virtual void mediaServersChanged(const std::vector<std::string>& servers) { (void)servers; }
  // 8013: the new room record (labels, panels' modes).
  virtual void roomInfoChanged(const proto::RoomInfo& room) { (void)room; }
  // The scrolling castle label and the castle line of the chat frame.
  virtual void castleNotice(const CastleNotice& notice) { (void)notice; }
  // `OnExitRoom`: the owner destroys the session after the current call returns.
  virtual void exitRoom(std::uint32_t roomId, const std::string& message) {
    (void)roomId;
    (void)message;
  }
};

// Decoded room records of one topic, handed to the frame that owns it. Until the topic's
// records are declared in the shared record headers, a hook gets the whole received message
// with its command number; its issue turns it into one typed member per record.
class RoomTopicHooks {
 public:
  virtual ~RoomTopicHooks() = default;
  virtual void onRoomMessage(std::uint32_t command, proto::ByteView message) {
    (void)command;
    (void)message;
  }
};

// Chat and fun: 9013, 19014, 19015, 9084, 20023, 8006.
class RoomChatHooks : public RoomTopicHooks {};
// Gifts, seals, horn and balances: 9083, 20021, 8002, 8014, 9082, 9089, 8020, 8003, 8004,
// 8008, 81020, 20019, 20219, 8009, 8010, 10140, 20221, 20031.
class RoomGiftHooks : public RoomTopicHooks {
 public:
  // The own seal ran out: the seal frame sends the clearing request the command describes.
  virtual void ownSealRanOut(const UserCommand& command) { (void)command; }
};
// Microphones: 40102, 8101, 8000, 8011, 18011, 20122, 9015, 8032, 8034, 8035, 30032, 30034,
// 30036, 8098, 20090..20106, 21098..21106, 19013, 81014, 81015.
class RoomMicHooks : public RoomTopicHooks {
 public:
  // A member of type 2 entering a room whose honoured guests go on a private mic at once.
  virtual void requestPrivateMic(std::uint8_t kind) { (void)kind; }
};
// Users and administration: 19002, 19010, 8007, 19112, 9018..9020, 8028, 80002..80108.
class RoomAdminHooks : public RoomTopicHooks {};

}  // namespace session
