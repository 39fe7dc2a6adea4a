/*
 * Pure rules that turn a catalogue gift and a receiver into the desk's next step, plus the batch
 * dialog's list, groups and sums. planGift chooses among posting at once, a fireworks question and
 * a dedication dialog. fireworksPost and dedicatedPost build the post that follows each answer, so
 * the desk's planAndSend, answerFireworks and sendDedicated all send records shaped by these
 * rules. Kinds 4 and 5 are fireworks; they and kind 1 go to receiver 0, and kind 2 never stays
 * anonymous. Nothing here reads the clock or sends anything.
 */
#include "session/gifts/gift_sending.h"

#include "session/gifts/gift_texts.h"
#include "session/users/room_users.h"

namespace session {

bool isFireworks(std::int8_t giftKind) { return giftKind == 4 || giftKind == 5; }

bool giftGoesToWholeRoom(std::int8_t giftKind) { return giftKind == 1 || isFireworks(giftKind); }

std::optional<std::uint32_t> panelReceiver(std::int8_t giftKind, std::uint32_t selected) {
  if (giftGoesToWholeRoom(giftKind)) return 0u;
  if (selected == 0) return std::nullopt;
  return selected;
}

GiftPlan planGift(const gifts::GiftItem& gift, std::uint32_t receiver, std::int32_t count,
                  bool anonymous) {
  GiftPlan plan;
  const auto giftId = static_cast<std::uint32_t>(gift.giftId);
  // The runway test comes first. Any runway gift asks for a dedication, even one of a fireworks
  // kind. A non-runway fireworks asks its question, and every other gift is posted at once.
  if (!gift.isRunway()) {
    if (isFireworks(gift.giftKind)) {
      plan.step = GiftPlan::Step::kAskFireworks;
      plan.question = FireworksQuestion{giftId, anonymous,
                                        gift_text::fireworksQuestion(gift.giftKind, gift.unitName, gift.giftName)};
      return plan;
    }
    // A castle gift always names its giver.
    plan.post = GiftPost{receiver, giftId, count, gift.giftKind, gift.giftKind == 2 ? false : anonymous, {}};
    return plan;
  }
  plan.step = GiftPlan::Step::kAskDedication;
  DedicationRequest& d = plan.dedication;
  d.giftId = giftId;
  d.receiver = receiver;
  d.count = count;
  d.anonymous = anonymous;
  // Only a kind 1 runway gift asks for a receiver, and it gets its own caption and prompt.
  d.askReceiver = gift.giftKind == 1;
  d.caption = d.askReceiver ? gift_text::kDedicationGiveCaption : gift_text::kDedicationCaption;
  if (d.askReceiver) d.receiverPrompt = gift_text::kReceiverPrompt;
  d.wordsPrompt = gift_text::kWordsPrompt;
  return plan;
}

GiftPost fireworksPost(const gifts::GiftItem& gift, bool anonymous) {
  // Receiver 0 and count 1 are fixed here, whatever the click asked for.
  return GiftPost{0, static_cast<std::uint32_t>(gift.giftId), 1, gift.giftKind, anonymous, {}};
}

std::optional<GiftPost> dedicatedPost(const DedicationRequest& request, const gifts::GiftItem& gift,
                                      std::uint32_t receiver, std::string words) {
  std::uint32_t to = request.receiver;
  if (request.askReceiver) {
    // When the dialog asked for a receiver, 0 gives nothing. Otherwise the request's receiver
    // stands, which can be 0.
    if (receiver == 0) return std::nullopt;
    to = receiver;
  }
  return GiftPost{to, request.giftId, request.count, gift.giftKind,
                  gift.giftKind == 2 ? false : request.anonymous, std::move(words)};
}

std::vector<BatchGiftUser> batchGiftUsers(const RoomUsers& users) {
  std::vector<BatchGiftUser> out;
  const UserStore& store = users.store();
  for (std::size_t i = 0; i < store.count(); ++i) {
    const proto::RoomUser* u = store.userAt(i);
    // Null entries, user 0, the own user and users isVisible rejects are skipped; list order is
    // kept.
    if (!u || u->userId == 0 || u->userId == users.ownId() || !users.isVisible(*u)) continue;
    out.push_back(BatchGiftUser{u->userId, u->nick, static_cast<std::uint8_t>(u->memberType),
                                u->roomRole, u->level});
  }
  return out;
}

bool inBatchGroup(BatchGroup group, const BatchGiftUser& user) {
  switch (group) {
    case BatchGroup::kAll: return true;
    case BatchGroup::kGuests: return user.memberType == 2;
    case BatchGroup::kMembers: return user.memberType == 1;
    // A manager is any user whose room role is neither 0 nor 14.
    case BatchGroup::kManagers: return user.roomRole != 0 && user.roomRole != 14;
    case BatchGroup::kRegistered: return user.level == 15;
  }
  return false;
}

void chooseBatchGroup(BatchGroup group, bool checked, const std::vector<BatchGiftUser>& users,
                      std::vector<bool>& marks) {
  // Resizing keeps existing marks and adds false ones, and only group members change. Checking
  // guests and then members leaves both checked.
  marks.resize(users.size(), false);
  for (std::size_t i = 0; i < users.size(); ++i) {
    if (inBatchGroup(group, users[i])) marks[i] = checked;
  }
}

std::string batchChosenText(std::size_t chosen) { return std::to_string(chosen) + "人"; }

std::int64_t batchTotal(std::int32_t count, std::size_t users, std::int32_t price) {
  // Each factor is widened to 64 bits before multiplying; for example, 10 gifts × 3 users × price
  // 500 gives 15000.
  return static_cast<std::int64_t>(count) * static_cast<std::int64_t>(users) * price;
}

}  // namespace session
