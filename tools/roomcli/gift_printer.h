#pragma once
// roomcli's view of the room's gifts, seals, horns and balances: each record printed as one
// line as it arrives, after the room's gift desk has taken it.

#include <cstdint>

#include "session/room/room_hooks.h"

namespace roomcli {

class GiftPrinter : public session::RoomGiftHooks {
 public:
  explicit GiftPrinter(std::uint32_t ownId) : ownId_(ownId) {}

  void onRoomSendGiftAck(const proto::RoomSendGiftAck& m) override;
  void onRoomGift(const proto::RoomGift& m) override;
  void onRoomGiftNews(const proto::RoomGiftNews& m) override;
  void onRoomLuckGift(const proto::RoomLuckGift& m) override;
  void onRoomGiftValue(const proto::RoomGiftValue& m) override;
  void onRoomBalance(const proto::RoomBalance& m) override;
  void onRoomPointsAdded(const proto::RoomPointsAdded& m) override;
  void onRoomShowGiftList(const proto::RoomShowGiftList& m) override;
  void onRoomSendHornAck(const proto::RoomSendHornAck& m) override;
  void onRoomHorn(const proto::RoomHorn& m) override;
  void onRoomHornEx(const proto::RoomHornEx& m) override;
  void onRoomAddSealAck(const proto::RoomAddSealAck& m) override;
  void onRoomClearSealAck(const proto::RoomClearSealAck& m) override;
  void onRoomSealAdded(const proto::RoomSealAdded& m) override;
  void onRoomSealRemoved(const proto::RoomSealRemoved& m) override;
  void onRoomExchangeAck(const proto::RoomExchangeAck& m) override;

 private:
  std::uint32_t ownId_;
};

}  // namespace roomcli
