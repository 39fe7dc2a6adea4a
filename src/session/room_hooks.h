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

namespace session {

// Chat and fun. The refusal line of 19015 is shown by the room itself; the hook hears of it
// for the chat frame's own state.
class RoomChatHooks {
 public:
  virtual ~RoomChatHooks() = default;
  virtual void onRoomChat(const proto::RoomChat&) {}
  virtual void onRoomWhisper(const proto::RoomWhisper&) {}
  virtual void onRoomChatRefused(const proto::RoomChatRefused&) {}
  virtual void onRoomFunWord(const proto::RoomFunWord&) {}
  virtual void onRoomSendFunWordAck(const proto::RoomSendFunWordAck&) {}
  virtual void onRoomDice(const proto::RoomDice&) {}
};

// Gifts, seals, horn and balances.
class RoomGiftHooks {
 public:
  virtual ~RoomGiftHooks() = default;
  virtual void onRoomGift(const proto::RoomGift&) {}
  virtual void onRoomSendGiftAck(const proto::RoomSendGiftAck&) {}
  virtual void onRoomShowGiftList(const proto::RoomShowGiftList&) {}
  virtual void onRoomPointsAdded(const proto::RoomPointsAdded&) {}
  virtual void onRoomBalance(const proto::RoomBalance&) {}
  virtual void onRoomExchangeAck(const proto::RoomExchangeAck&) {}
  virtual void onRoomAddSealAck(const proto::RoomAddSealAck&) {}
  virtual void onRoomClearSealAck(const proto::RoomClearSealAck&) {}
  virtual void onRoomSealAdded(const proto::RoomSealAdded&) {}
  virtual void onRoomSealRemoved(const proto::RoomSealRemoved&) {}
  virtual void onRoomHorn(const proto::RoomHorn&) {}
  virtual void onRoomGiftNews(const proto::RoomGiftNews&) {}
  virtual void onRoomHornEx(const proto::RoomHornEx&) {}
  virtual void onRoomSendHornAck(const proto::RoomSendHornAck&) {}
  virtual void onRoomLuckGift(const proto::RoomLuckGift&) {}
  virtual void onRoomGameWin(const proto::RoomGameWin&) {}
  virtual void onRoomGameResult(const proto::RoomGameResult&) {}
  virtual void onRoomGiftValue(const proto::RoomGiftValue&) {}
  // The own seal ran out: the seal frame sends the clearing request the command describes.
  virtual void ownSealRanOut(const UserCommand&) {}
};

// Microphones, private mics, friends and recording.
class RoomMicHooks {
 public:
  virtual ~RoomMicHooks() = default;
  virtual void onRoomConnectMic(const proto::RoomConnectMic&) {}
  virtual void onRoomConnectMicAnswer(const proto::RoomConnectMicAnswer&) {}
  virtual void onRoomStopWatch(const proto::RoomStopWatch&) {}
  virtual void onRoomForbidWatch(const proto::RoomForbidWatch&) {}
  virtual void onRoomFriendRequest(const proto::RoomFriendRequest&) {}
  virtual void onRoomFriendAnswer(const proto::RoomFriendAnswer&) {}
  virtual void onRoomRecordRequest(const proto::RoomRecordRequest&) {}
  virtual void onRoomRecordAnswer(const proto::RoomRecordAnswer&) {}
  virtual void onRoomMicAck(const proto::RoomMicAck&) {}
  virtual void onRoomMicChanged(const proto::RoomMicChanged&) {}
  virtual void onRoomMicStates(const proto::RoomMicStates&) {}
  virtual void onRoomMicQueue(const proto::RoomMicQueue&) {}
  virtual void onRoomMicQueueAlt(const proto::RoomMicQueueAlt&) {}
  virtual void onRoomPublicMicStream(const proto::RoomPublicMicStream&) {}
  virtual void onRoomMicPanelSwitch(const proto::RoomMicPanelSwitch&) {}
  virtual void onRoomPrivateMicDropped(const proto::RoomPrivateMicDropped&) {}
  virtual void onRoomMicTimeAdded(const proto::RoomMicTimeAdded&) {}
  virtual void onRoomQueueMoved(const proto::RoomQueueMoved&) {}
  virtual void onRoomHoldMicAck(const proto::RoomHoldMicAck&) {}
  virtual void onRoomAddMicTimeAck(const proto::RoomAddMicTimeAck&) {}
  virtual void onRoomMoveQueueAck(const proto::RoomMoveQueueAck&) {}
  virtual void onRoomVideoClosed(const proto::RoomVideoClosed&) {}
  virtual void onRoomConnectMicFailed(const proto::RoomConnectMicFailed&) {}
  virtual void onRoomConnectMicGranted(const proto::RoomConnectMicGranted&) {}
  virtual void onRoomFriendFailed(const proto::RoomFriendFailed&) {}
  virtual void onRoomFriendResult(const proto::RoomFriendResult&) {}
  virtual void onRoomFriendRemoved(const proto::RoomFriendRemoved&) {}
  virtual void onRoomForbidWatchAck(const proto::RoomForbidWatchAck&) {}
  virtual void onRoomPaidMicOffer(const proto::RoomPaidMicOffer&) {}
  virtual void onRoomBuyPaidMicAck(const proto::RoomBuyPaidMicAck&) {}
  virtual void onRoomPaidViewEnded(const proto::RoomPaidViewEnded&) {}
  // A member of type 2 entering a room whose honoured guests go on a private mic at once.
  virtual void requestPrivateMic(std::uint8_t kind) { (void)kind; }
  // A listed user left or was put out: his panels and his queue row go.
  virtual void userGone(std::uint32_t userId) { (void)userId; }
};

// Administration. Profiles, IP queries and the put-out answer are the room's own (RoomView).
class RoomAdminHooks {
 public:
  virtual ~RoomAdminHooks() = default;
  virtual void onRoomChatBanned(const proto::RoomChatBanned&) {}
  virtual void onRoomBanChatAck(const proto::RoomBanChatAck&) {}
  virtual void onRoomManagerAdded(const proto::RoomManagerAdded&) {}
  virtual void onRoomTempManagerAdded(const proto::RoomTempManagerAdded&) {}
  virtual void onRoomManagerRemoved(const proto::RoomManagerRemoved&) {}
  virtual void onRoomTempManagerRemoved(const proto::RoomTempManagerRemoved&) {}
  // Another user was put out; his departure from the lists follows.
  virtual void onRoomKicked(const proto::RoomKicked&) {}
  virtual void onRoomSettings(const proto::RoomSettings&) {}
  virtual void onRoomBlackUsers(const proto::RoomBlackUsers&) {}
  virtual void onRoomManagers(const proto::RoomManagers&) {}
  virtual void onRoomTempManagers(const proto::RoomTempManagers&) {}
  virtual void onRoomBlackIPs(const proto::RoomBlackIPs&) {}
  virtual void onRoomSetViceOwnerAck(const proto::RoomSetViceOwnerAck&) {}
  virtual void onRoomEditBlackIPAck(const proto::RoomEditBlackIPAck&) {}
  virtual void onRoomCloseRoomAck(const proto::RoomCloseRoomAck&) {}
  virtual void onRoomAddManagerAck(const proto::RoomAddManagerAck&) {}
  virtual void onRoomDelManagerAck(const proto::RoomDelManagerAck&) {}
  virtual void onRoomAddBlackUserAck(const proto::RoomAddBlackUserAck&) {}
  virtual void onRoomDelBlackUserAck(const proto::RoomDelBlackUserAck&) {}
};

struct RoomHooks {
  RoomChatHooks* chat = nullptr;
  RoomGiftHooks* gifts = nullptr;
  RoomMicHooks* mics = nullptr;
  RoomAdminHooks* admin = nullptr;
};

}  // namespace session
