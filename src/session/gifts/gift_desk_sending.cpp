// What leaves the gift desk: gifts with their checks, the batch, the quick gift, seals,
// exchanges and horns.

#include "base/digest.h"
#include "base/hex.h"
#include "gifts/gift_forms.h"
#include "proto/records.h"
#include "session/gifts/gift_desk.h"
#include "session/gifts/gift_texts.h"
#include "session/gifts/horn.h"
#include "session/room/chat_controller.h"
#include "session/room/room_session.h"

namespace session {

// Every gift path ends here, whether a click, a fireworks yes, a dedication or a batch member. It
// is the only place the pace is stamped and the request handed to the room with its receiver and
// send time. room_ is used unchecked, so callers test inRoom first.
void GiftDesk::post(const GiftPost& gift) {
  proto::RoomSendGift record{room_->prefix(), gift.receiver, gift.giftId,
                             static_cast<std::uint32_t>(gift.count), static_cast<std::uint8_t>(gift.giftKind),
                             gift.anonymous, gift.words};
  const base::TickMs now = clock_.now();
  // The pace is stamped for every post, batch members included. A panel click right after a batch
  // therefore waits 200 ms from the batch's last post.
  pace_.sent(now);
  room_->sendWatched(proto::build(record), gift.receiver, now);
}

GiftDesk::Sent GiftDesk::planAndSend(const gifts::GiftItem& gift, std::uint32_t receiver, std::int32_t count,
                                     bool anonymous) {
  // A question or dialog step returns kAsked even without a window, and then nothing is asked or
  // sent. The pace is not stamped until the later answer posts.
  const GiftPlan plan = planGift(gift, receiver, count, anonymous);
  switch (plan.step) {
    case GiftPlan::Step::kPost:
      post(plan.post);
      return Sent::kSent;
    case GiftPlan::Step::kAskFireworks:
      if (windows_) windows_->askFireworks(plan.question);
      return Sent::kAsked;
    case GiftPlan::Step::kAskDedication:
      if (windows_) windows_->askDedication(plan.dedication);
      return Sent::kAsked;
  }
  // Reached only for a step value outside the three cases.
  return Sent::kInvalid;
}

GiftDesk::Sent GiftDesk::sendGift(std::uint32_t receiver, std::uint32_t giftId, std::int32_t count,
                                  bool anonymous) {
  // The checks run in a fixed order: room, then pace, then catalogue. A too-fast click gets a
  // private line of kind 2 and is never looked up.
  if (!inRoom()) return Sent::kNoRoom;
  if (!pace_.allows(clock_.now())) {
    privateLine(2, gift_text::kTooFast);
    return Sent::kTooFast;
  }
  const gifts::GiftItem* gift = findGift(giftId);
  if (!gift) return Sent::kUnknownGift;
  return planAndSend(*gift, receiver, count, anonymous);
}

GiftDesk::Sent GiftDesk::sendPanelGift(std::uint32_t giftId, std::int32_t count, bool anonymous) {
  const gifts::GiftItem* gift = findGift(giftId);
  if (!gift) return Sent::kUnknownGift;
  // The lookup here only serves the kind; sendGift looks it up again. A kind 1 gift goes to 0 even
  // with a user chosen. A kind 3 gift with no user chosen returns kNoReceiver before the pace is
  // read.
  const std::optional<std::uint32_t> to = panelReceiver(gift->giftKind, receiver_);
  if (!to) return Sent::kNoReceiver;
  return sendGift(*to, giftId, count, anonymous);
}

GiftDesk::Sent GiftDesk::sendQuickGift(std::uint32_t receiver, std::int32_t shortGiftId, std::int32_t count,
                                       bool anonymous) {
  if (!setup_.gifts) return Sent::kUnknownGift;
  // A configured id found in the catalogue keeps the caller's count. Otherwise the first short
  // gift in catalogue order goes out with count 1, whatever was asked.
  if (setup_.gifts->findGift(shortGiftId)) {
    return sendGift(receiver, static_cast<std::uint32_t>(shortGiftId), count, anonymous);
  }
  const std::vector<const gifts::GiftItem*> shortGifts = setup_.gifts->shortGifts();
  if (shortGifts.empty()) return Sent::kUnknownGift;
  return sendGift(receiver, static_cast<std::uint32_t>(shortGifts.front()->giftId), 1, anonymous);
}

GiftDesk::Sent GiftDesk::answerFireworks(const FireworksQuestion& question, bool yes) {
  // A no sends nothing. A yes skips the pace and the plan and posts one fireworks to receiver 0.
  if (!yes) return Sent::kInvalid;
  if (!inRoom()) return Sent::kNoRoom;
  const gifts::GiftItem* gift = findGift(question.giftId);
  if (!gift) return Sent::kUnknownGift;
  post(fireworksPost(*gift, question.anonymous));
  return Sent::kSent;
}

GiftDesk::Sent GiftDesk::sendDedicated(const DedicationRequest& request, std::uint32_t receiver,
                                       std::string words) {
  if (!inRoom()) return Sent::kNoRoom;
  const gifts::GiftItem* gift = findGift(request.giftId);
  if (!gift) return Sent::kUnknownGift;
  // dedicatedPost picks the request's receiver or the dialog's. A dialog that asked for one and
  // got 0 yields kNoReceiver.
  const std::optional<GiftPost> p = dedicatedPost(request, *gift, receiver, std::move(words));
  if (!p) return Sent::kNoReceiver;
  post(*p);
  return Sent::kSent;
}

void GiftDesk::batchGift() {
  if (!inRoom() || !windows_) return;
  // Nothing shows without a window; the dialog lists the users that batchGiftUsers keeps.
  windows_->showBatchGift(batchGiftUsers(*room_->users()));
}

std::size_t GiftDesk::sendBatch(std::uint32_t giftId, std::int32_t count, const std::vector<std::uint32_t>& users,
                                bool anonymous) {
  if (!inRoom()) return 0;
  const gifts::GiftItem* gift = findGift(giftId);
  if (!gift) return 0;
  std::size_t sent = 0;
  for (std::uint32_t user : users) {
    // The pace is stamped each time but never checked here. Kind 2 drops anonymity as planGift
    // does. With the room and gift checks passed, the result equals users.size(), and 0 for an
    // empty list.
    post(GiftPost{user, giftId, count, gift->giftKind, gift->giftKind == 2 ? false : anonymous, {}});
    ++sent;
  }
  return sent;
}

bool GiftDesk::sendSeal(std::uint32_t userId, std::int32_t sealId) {
  if (!inRoom()) return false;
  // A seal is posted plainly, without the time-out watch that gifts and exchanges get.
  room_->post(proto::build(proto::RoomAddSeal{room_->prefix(), userId, static_cast<std::uint32_t>(sealId)}));
  return true;
}

std::optional<std::string> GiftDesk::sendExchange(std::int64_t amount, const std::string& password) {
  // The exchange form makes the same check before it asks: one rule for both.
  if (std::string refusal = gifts::exchangeRefusal(amount, points_); !refusal.empty()) return refusal;
  if (!inRoom()) return std::nullopt;
  // Only the hex MD5 digest of the password leaves. The exchange is watched with the own id as its
  // receiver.
  const std::string digest = base::digestToHex(base::md5Text(password));
  room_->sendWatched(proto::build(proto::RoomExchange{room_->prefix(), static_cast<std::uint32_t>(amount), digest}),
                     ownId(), clock_.now());
  return std::nullopt;
}

bool GiftDesk::sendHorn(const proto::HornParams& params, const std::string& message) {
  if (!inRoom()) return false;
  std::optional<proto::RoomSendHorn> record =
      hornRecord(room_->prefix(), room_->users()->self().nick, params, message);
  // hornRecord decides whether the message can become a record; when it gives none, nothing is
  // posted.
  if (!record) return false;
  room_->post(proto::build(*record));
  return true;
}

HornLine GiftDesk::hornPreview(const proto::HornParams& params, const std::string& message) const {
  HornInput in;
  in.senderId = ownId();
  // The preview works outside a room as well, with an empty nick when no room or user list is
  // attached.
  in.senderNick = room_ && room_->users() ? room_->users()->self().nick : std::string();
  in.params = params;
  // The preview shows a background only for a big horn.
  if (in.params.hornType != 1) in.params.background = 0;
  in.text.message = message;
  in.clearFirst = true;
  // Without chat screens hornLine gets null lines.
  return hornLine(in, setup_.chat ? &setup_.chat->lines() : nullptr, setup_.programFolder, setup_.exists);
}

}  // namespace session
