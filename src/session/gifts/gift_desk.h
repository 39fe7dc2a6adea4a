#pragma once
// The room's gift desk without a window: the own coin and point balances from the entry on;
// sending gifts, seals, exchanges and horns with every check made before they leave (the
// 200 ms rule, the receivers of each gift kind, the fireworks question, the dedication, the
// batch); the answers and their lines; the gift notices (paced gift lines, effects, luxury
// lines, sounds, shake, history); seals on the user list with their lines; the horn screen
// and its news; the luxury strip and the lucky-gift bar. It is the room's gift hook; chat
// lines go to the room's chat screens (ChatController), balances to RoomView, and the
// rest through GiftView (gift_view.h), which a window or nobody implements.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/clock.h"
#include "chat/chat_lines.h"
#include "chat/file_check.h"
#include "gifts/gift_catalogue.h"
#include "gifts/gift_detail.h"
#include "session/gifts/gift_sending.h"
#include "session/gifts/gift_view.h"
#include "session/room/room_hooks.h"
#include "session/room/room_view.h"

namespace session {

class ChatController;
class MicDesk;
class RoomSession;

struct GiftDeskSetup {
  const gifts::GiftCatalogue* gifts = nullptr;  // none: every gift is unknown
  const gifts::SealCatalogue* seals = nullptr;  // none: seal lines without a picture
  std::string programFolder;                    // ends with '/'
  // The chat screens the gift and seal lines go to; none: no chat lines.
  ChatController* chat = nullptr;
  // Opens the receiver's private mic after a large gift; none: nobody does.
  MicDesk* mics = nullptr;
  // The local time of day of lines stamped "now".
  std::function<chat::TimeOfDay()> timeOfDay;
  chat::FileCheck exists = chat::diskFileCheck();
};

class GiftDesk : public RoomGiftHooks {
 public:
  static constexpr const char* kNoExchangeRightText = "您没有兑换积分的权限！";

  // `localNow` is the local date-time (days since 30 December 1899) the seals are kept on;
  // `clock` stamps the requests.
  GiftDesk(RoomView& view, const base::Clock& clock, std::function<double()> localNow,
           GiftDeskSetup setup = {});
  // The room this desk serves; it is created with the desk as its gift hook.
  void attach(RoomSession& room) { room_ = &room; }
  // The gift windows, once they exist (null: none).
  void setGiftView(GiftView* view) { windows_ = view; }

  // Draws the balances held (the room does so on entering, before any answer).
  void showBalances();
  std::int32_t coins() const { return coins_; }
  std::int32_t points() const { return points_; }
  // A mic answer tells the coins alone (a paid mic refused for want of coins).
  void setCoins(std::int32_t coins);
  std::uint32_t receiver() const { return receiver_; }
  gifts::GiftDetail& history() { return history_; }
  const gifts::GiftDetail& history() const { return history_; }

  // --- sending
  enum class Sent : std::uint8_t { kInvalid = 0, kSent, kAsked, kTooFast, kUnknownGift, kNoReceiver, kNoRoom };
  // `SendGiftRequest`: the 200 ms rule, then the gift's own way out (sent, or a question or
  // dedication asked through GiftView).
  Sent sendGift(std::uint32_t receiver, std::uint32_t giftId, std::int32_t count, bool anonymous);
  // A click on a gift of the panel: the room-wide kinds go to nobody in particular, the
  // others to the panel's receiver (chooseReceiver).
  Sent sendPanelGift(std::uint32_t giftId, std::int32_t count, bool anonymous);
  // The video panel's quick gift: `count` of the configured gift, or 1 of the first short
  // gift when the configured one is not in the catalogue.
  Sent sendQuickGift(std::uint32_t receiver, std::int32_t shortGiftId, std::int32_t count, bool anonymous);
  // The fireworks question answered.
  Sent answerFireworks(const FireworksQuestion& question, bool yes);
  // The dedication dialog's OK.
  Sent sendDedicated(const DedicationRequest& request, std::uint32_t receiver, std::string words);
  // "批量送礼": the dialog with the users it lists.
  void batchGift();
  // The batch dialog's "送礼": one request per user in order, without the 200 ms rule, the
  // questions or the dedication. Answers how many left.
  std::size_t sendBatch(std::uint32_t giftId, std::int32_t count, const std::vector<std::uint32_t>& users,
                        bool anonymous);
  // The seal dialog's click: 20018 for the user.
  bool sendSeal(std::uint32_t userId, std::int32_t sealId);
  // "兑礼"'s "确定": the refusal to show (titled gift_text::kExchangeCaption), or nothing
  // when the request left.
  std::optional<std::string> sendExchange(std::int64_t amount, const std::string& password);
  // The composer's "确定": false when the message is empty (nothing leaves).
  bool sendHorn(const proto::HornParams& params, const std::string& message);
  // The composer's preview of a horn from the own user.
  HornLine hornPreview(const proto::HornParams& params, const std::string& message) const;

  // --- what the room's frames ask of the gift windows
  // The user menu's "选中赠送用户" and a click on a user: the panel's receiver, when listed.
  void chooseReceiver(std::uint32_t userId);
  // The chat frame's "积分兑换": the dialog needs the exchange right.
  void exchange();
  // The chat frame's "礼品详情".
  void giftHistory();
  // The user menu's "盖章": the seal dialog for a listed user.
  void sealDialog(std::uint32_t userId);

  // --- what the room itself hands over (Room's view relay)
  // A paced batch of an ordinary gift's line.
  void showGiftLine(const GiftLineBatch& batch);
  // The room's luxury and runway lists, replaced whole.
  void giftShowsChanged(const std::vector<proto::GiftShowRecord>& luxury,
                        const std::vector<proto::GiftShowRecord>& runway);

  // --- received records
  RC_ROOM_GIFT_RECORDS(RC_ROOM_HANDLER)
  void ownSealRanOut(const UserCommand& clear) override;

 private:
  void setBalances(std::int32_t coins, std::int32_t points);
  void privateLine(int kind, const std::string& text);
  std::uint32_t ownId() const;
  bool inRoom() const;
  double localNow() const { return localNow_ ? localNow_() : 0.0; }
  chat::TimeOfDay timeOfDay() const { return setup_.timeOfDay ? setup_.timeOfDay() : chat::TimeOfDay{}; }
  const gifts::GiftItem* findGift(std::uint32_t giftId) const;
  GiftSwitches switches() const { return windows_ ? windows_->switches() : GiftSwitches{}; }
  Sent planAndSend(const gifts::GiftItem& gift, std::uint32_t receiver, std::int32_t count, bool anonymous);
  // `PostGift`: the request, its time and its time-out.
  void post(const GiftPost& gift);
  void playSound(GiftSound sound);
  std::string sealPicture(std::int32_t sealId) const;
  void showHornNews(const chat::Line& line);

  RoomView& view_;
  const base::Clock& clock_;
  std::function<double()> localNow_;
  GiftDeskSetup setup_;
  RoomSession* room_ = nullptr;
  GiftView* windows_ = nullptr;
  std::int32_t coins_ = 0;
  std::int32_t points_ = 0;
  std::uint32_t receiver_ = 0;
  GiftPace pace_;
  gifts::GiftDetail history_;
};

}  // namespace session
