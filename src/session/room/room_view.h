#pragma once
// What a room session tells its window: what the room itself decides (system lines, welcome
// lines, the lists of users arriving and leaving, balances, profiles, the exit). The records
// of the topics with frames of their own go to the hooks of room_hooks.h. Every member has a
// do-nothing default, so a window sets up only the frames it has.

#include <cstdint>
#include <string>
#include <vector>

#include "proto/hall_records.h"
#include "proto/room_admin_records.h"
#include "proto/room_entry_records.h"
#include "proto/room_types.h"
#include "session/room/system_line.h"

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
  // 19002: the profile dialog for the profile's user (the window keeps one per user and
  // brings an open one forward, see OpenProfiles).
  virtual void showUserProfile(const proto::UserProfile& profile) { (void)profile; }
  // The scrolling castle label and the castle line of the chat frame.
  virtual void castleNotice(const CastleNotice& notice) { (void)notice; }
  // `OnExitRoom`: the owner destroys the session after the current call returns.
  virtual void exitRoom(proto::RoomId roomId, const std::string& message) {
    (void)roomId;
    (void)message;
  }
};

}  // namespace session
