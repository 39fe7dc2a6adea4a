#pragma once
// What a gift click, a batch or a quick gift turns into before anything leaves: the receiver
// a gift kind goes to, the 200 ms rule, the fireworks question, the dedication dialog, and the
// batch dialog's users, groups and total. Pure rules on the catalogue record; the desk sends.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/clock.h"
#include "gifts/gift_item.h"
#include "session/gifts/gift_view.h"

namespace session {

class RoomUsers;

// One cmdRoomSendGift as the desk posts it.
struct GiftPost {
  std::uint32_t receiver = 0;
  std::uint32_t giftId = 0;
  std::int32_t count = 0;
  std::int8_t giftKind = 0;
  bool anonymous = false;
  std::string words;
  bool operator==(const GiftPost&) const = default;
};

// Gift kinds that go to nobody in particular: the site-wide gift and the two fireworks.
bool giftGoesToWholeRoom(std::int8_t giftKind);
bool isFireworks(std::int8_t giftKind);

// The panel's receiver for a gift kind: 0 for the room-wide kinds, else the selected user;
// nothing when the kind needs one and none is selected.
std::optional<std::uint32_t> panelReceiver(std::int8_t giftKind, std::uint32_t selected);

// What one gift request becomes after the 200 ms rule.
struct GiftPlan {
  enum class Step : std::uint8_t { kPost, kAskFireworks, kAskDedication };
  Step step = Step::kPost;
  GiftPost post;                 // kPost
  FireworksQuestion question;    // kAskFireworks
  DedicationRequest dedication;  // kAskDedication
};
GiftPlan planGift(const gifts::GiftItem& gift, std::uint32_t receiver, std::int32_t count,
                  bool anonymous);
// The yes to a fireworks question: to the whole room, one of it.
GiftPost fireworksPost(const gifts::GiftItem& gift, bool anonymous);
// The dedication dialog's OK: nothing when it asked for a receiver and got 0. Words are cut
// to their 40 bytes on the wire by the record.
std::optional<GiftPost> dedicatedPost(const DedicationRequest& request, const gifts::GiftItem& gift,
                                      std::uint32_t receiver, std::string words);

// The 200 ms between two gift requests of the panel. The first request always passes.
class GiftPace {
 public:
  static constexpr base::TickMs kMinGapMs = 200;
  bool allows(base::TickMs now) const { return !sent_ || base::elapsedMs(now, last_) >= kMinGapMs; }
  void sent(base::TickMs now) {
    sent_ = true;
    last_ = now;
  }

 private:
  bool sent_ = false;
  base::TickMs last_ = 0;
};

// The batch dialog: every listed user but the own user and user 0, hidden users only when
// the own rights show them, in list order.
std::vector<BatchGiftUser> batchGiftUsers(const RoomUsers& users);
enum class BatchGroup : std::uint8_t { kAll, kGuests, kMembers, kManagers, kRegistered };
bool inBatchGroup(BatchGroup group, const BatchGiftUser& user);
// A group choice checks or unchecks its members and keeps the others' marks.
void chooseBatchGroup(BatchGroup group, bool checked, const std::vector<BatchGiftUser>& users,
                      std::vector<bool>& marks);
// "已经选中：" "%d人".
std::string batchChosenText(std::size_t chosen);
// "总额：" count × users × price.
std::int64_t batchTotal(std::int32_t count, std::size_t users, std::int32_t price);

}  // namespace session
