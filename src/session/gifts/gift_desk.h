#pragma once
// The room's gift desk as far as it goes without the gift windows: the own coin and point
// balances from the entry on, seals put on and taken off users through the room's user
// store, the clearing request when the own seal runs out, and the answers to seals and
// exchanges. It is the room's gift hook and draws through the room's own view (balances,
// lines, the user lists). The gift panel and its dialogs draw through GiftView; until they
// exist, the requests that open them (exchange, gift history, gift receiver, seal dialog)
// make their checks here and reach a view that shows nothing.

#include <cstdint>
#include <functional>

#include "base/clock.h"
#include "gifts/gift_detail.h"
#include "session/gifts/gift_view.h"
#include "session/room/room_hooks.h"
#include "session/room/room_view.h"

namespace session {

class RoomSession;

class GiftDesk : public RoomGiftHooks {
 public:
  static constexpr const char* kNoExchangeRightText = "您没有兑换积分的权限！";

  // `localNow` is the local date-time (days since 30 December 1899) the seals are kept on;
  // `clock` stamps the clearing request of the own seal.
  GiftDesk(RoomView& view, const base::Clock& clock, std::function<double()> localNow);
  // The room this desk serves; it is created with the desk as its gift hook.
  void attach(RoomSession& room) { room_ = &room; }
  // The gift windows, once they exist (null: none).
  void setGiftView(GiftView* view) { windows_ = view; }

  // Draws the balances held (the room does so on entering, before any answer).
  void showBalances() { view_.showBalances(coins_, points_); }
  std::int32_t coins() const { return coins_; }
  std::int32_t points() const { return points_; }
  // A mic answer tells the coins alone (a paid mic refused for want of coins).
  void setCoins(std::int32_t coins);
  std::uint32_t receiver() const { return receiver_; }

  // --- what the room's frames ask of the gift windows
  // The user menu's "选中赠送用户" and a click on a user: the panel's receiver, when listed.
  void chooseReceiver(std::uint32_t userId);
  // The chat frame's "积分兑换": the dialog needs the exchange right.
  void exchange();
  // The chat frame's "礼品详情".
  void giftHistory();
  // The user menu's "盖章": the seal dialog for a listed user.
  void sealDialog(std::uint32_t userId);

  // --- received records
  void onRoomBalance(const proto::RoomBalance& m) override;
  void onRoomPointsAdded(const proto::RoomPointsAdded& m) override;
  void onRoomExchangeAck(const proto::RoomExchangeAck& m) override;
  void onRoomAddSealAck(const proto::RoomAddSealAck& m) override;
  void onRoomClearSealAck(const proto::RoomClearSealAck& m) override;
  void onRoomSealAdded(const proto::RoomSealAdded& m) override;
  void onRoomSealRemoved(const proto::RoomSealRemoved& m) override;
  void ownSealRanOut(const UserCommand& clear) override;

 private:
  void setBalances(std::int32_t coins, std::int32_t points);
  void privateLine(int kind, const std::string& text);
  std::uint32_t ownId() const;
  double localNow() const { return localNow_ ? localNow_() : 0.0; }

  RoomView& view_;
  const base::Clock& clock_;
  std::function<double()> localNow_;
  RoomSession* room_ = nullptr;
  GiftView* windows_ = nullptr;
  std::int32_t coins_ = 0;
  std::int32_t points_ = 0;
  std::uint32_t receiver_ = 0;
  gifts::GiftDetail history_;
};

}  // namespace session
