#pragma once
// The decoded room records of each topic, handed to the frame that owns the topic: one member
// per record, with a do-nothing default, so a frame overrides only what it draws. The room
// session decodes every record before a hook sees it; a record that does not decode never
// reaches a hook. A room without a frame for a topic drops its records.

#include <cstdint>

#include "proto/room_admin_records.h"
#include "proto/room_chat_records.h"
#include "proto/room_gift_records.h"
#include "proto/room_mic_records.h"
#include "session/user_command.h"

// The records each topic's hook hears, one list per topic: the hook interfaces below, the
// room session's handlers and the desks that take a whole topic are all declared from these
// lists, so a record added to a topic is added everywhere at once.
#define RC_ROOM_CHAT_RECORDS(X) \
  X(RoomChat) X(RoomWhisper) X(RoomChatRefused) X(RoomFunWord) X(RoomSendFunWordAck) \
  X(RoomDice)

#define RC_ROOM_GIFT_RECORDS(X) \
  X(RoomGift) X(RoomSendGiftAck) X(RoomShowGiftList) X(RoomPointsAdded) X(RoomBalance) \
  X(RoomExchangeAck) X(RoomAddSealAck) X(RoomClearSealAck) X(RoomSealAdded) X(RoomSealRemoved) \
  X(RoomHorn) X(RoomGiftNews) X(RoomHornEx) X(RoomSendHornAck) X(RoomLuckGift) X(RoomGameWin) \
  X(RoomGameResult) X(RoomGiftValue)

#define RC_ROOM_MIC_RECORDS(X) \
  X(RoomConnectMic) X(RoomConnectMicAnswer) X(RoomStopWatch) X(RoomForbidWatch) \
  X(RoomFriendRequest) X(RoomFriendAnswer) X(RoomRecordRequest) X(RoomRecordAnswer) \
  X(RoomMicAck) X(RoomMicChanged) X(RoomMicStates) X(RoomMicQueue) X(RoomMicQueueAlt) \
  X(RoomPublicMicStream) X(RoomMicPanelSwitch) X(RoomPrivateMicDropped) X(RoomMicTimeAdded) \
  X(RoomQueueMoved) X(RoomHoldMicAck) X(RoomAddMicTimeAck) X(RoomMoveQueueAck) \
  X(RoomVideoClosed) X(RoomConnectMicFailed) X(RoomConnectMicGranted) X(RoomFriendFailed) \
  X(RoomFriendResult) X(RoomFriendRemoved) X(RoomForbidWatchAck) X(RoomPaidMicOffer) \
  X(RoomBuyPaidMicAck) X(RoomPaidViewEnded)

#define RC_ROOM_ADMIN_RECORDS(X) \
  X(RoomChatBanned) X(RoomBanChatAck) X(RoomManagerAdded) X(RoomTempManagerAdded) \
  X(RoomManagerRemoved) X(RoomTempManagerRemoved) X(RoomKicked) X(RoomSettings) \
  X(RoomBlackUsers) X(RoomManagers) X(RoomTempManagers) X(RoomBlackIPs) X(RoomSetViceOwnerAck) \
  X(RoomEditBlackIPAck) X(RoomCloseRoomAck) X(RoomAddManagerAck) X(RoomDelManagerAck) \
  X(RoomAddBlackUserAck) X(RoomDelBlackUserAck)

// A hook with a do-nothing default, and a handler that takes the record (for the classes
// that handle every record of a topic).
#define RC_ROOM_HOOK(Record) virtual void on##Record(const proto::Record&) {}
#define RC_ROOM_HANDLER(Record) void on##Record(const proto::Record& m) override;

namespace session {

// Chat and fun. The refusal line of 19015 is shown by the room itself; the hook hears of it
// for the chat frame's own state.
class RoomChatHooks {
 public:
  virtual ~RoomChatHooks() = default;
  RC_ROOM_CHAT_RECORDS(RC_ROOM_HOOK)
};

// Gifts, seals, horn and balances.
class RoomGiftHooks {
 public:
  virtual ~RoomGiftHooks() = default;
  RC_ROOM_GIFT_RECORDS(RC_ROOM_HOOK)
  // The own seal ran out: the seal frame sends the clearing request the command describes.
  virtual void ownSealRanOut(const UserCommand&) {}
};

// Microphones, private mics, friends and recording.
class RoomMicHooks {
 public:
  virtual ~RoomMicHooks() = default;
  RC_ROOM_MIC_RECORDS(RC_ROOM_HOOK)
  // A member of type 2 entering a room whose honoured guests go on a private mic at once.
  virtual void requestPrivateMic(std::uint8_t kind) { (void)kind; }
  // A listed user left or was put out: his panels and his queue row go.
  virtual void userGone(std::uint32_t userId) { (void)userId; }
};

// Administration. Profiles, IP queries and the put-out answer are the room's own (RoomView);
// onRoomKicked tells of another user put out, and his departure from the lists follows.
class RoomAdminHooks {
 public:
  virtual ~RoomAdminHooks() = default;
  RC_ROOM_ADMIN_RECORDS(RC_ROOM_HOOK)
};

struct RoomHooks {
  RoomChatHooks* chat = nullptr;
  RoomGiftHooks* gifts = nullptr;
  RoomMicHooks* mics = nullptr;
  RoomAdminHooks* admin = nullptr;
};

}  // namespace session
