/*
 * The constructor copies the selectable users into rows_, and checked_ keeps one mark per row at
 * the same index for the object's life; the other methods read or flip those marks, and total()
 * and receivers() report on checked rows only.
 */
#include "gifts/batch_gift.h"

namespace gifts {
namespace {

// Values of BatchUser's memberType, roomRole and level that the group switches compare against.
constexpr std::uint8_t kGuestMember = 2;
constexpr std::uint8_t kMember = 1;
constexpr std::uint8_t kNoRole = 0;
constexpr std::uint8_t kNoManagerRole = 14;
constexpr std::uint8_t kRegisteredLevel = 15;

}  // namespace

BatchGiftList::BatchGiftList(const std::vector<BatchUser>& users, std::uint32_t ownId, bool seeHidden) {
  for (const BatchUser& user : users) {
    if (user.userId == 0 || user.userId == ownId || (user.hidden && !seeHidden)) continue;
    rows_.push_back(user);
  }
  checked_.assign(rows_.size(), false);
}

void BatchGiftList::setChecked(std::size_t row, bool on) {
  // An out-of-range row is ignored.
  if (row < checked_.size()) checked_[row] = on;
}

bool BatchGiftList::inGroup(const BatchUser& user, BatchGroup group) {
  switch (group) {
    case BatchGroup::kAll: return true;
    case BatchGroup::kGuests: return user.memberType == kGuestMember;
    case BatchGroup::kMembers: return user.memberType == kMember;
    // Any role other than the two no-manager values counts as a manager.
    case BatchGroup::kManagers: return user.roomRole != kNoRole && user.roomRole != kNoManagerRole;
    case BatchGroup::kRegistered: return user.level == kRegisteredLevel;
  }
  return false;
}

void BatchGiftList::setGroup(BatchGroup group, bool on) {
  for (std::size_t i = 0; i < rows_.size(); ++i) {
    if (inGroup(rows_[i], group)) checked_[i] = on;
  }
}

std::size_t BatchGiftList::checkedCount() const {
  std::size_t n = 0;
  for (bool c : checked_) n += c ? 1 : 0;
  return n;
}

std::int64_t BatchGiftList::total(std::int32_t count, std::int32_t price) const {
  // Widened before multiplying: 10 gifts to 3 checked users at price 100 gives 3000.
  return static_cast<std::int64_t>(count) * static_cast<std::int64_t>(checkedCount()) * price;
}

std::vector<std::uint32_t> BatchGiftList::receivers() const {
  std::vector<std::uint32_t> out;
  for (std::size_t i = 0; i < rows_.size(); ++i) {
    if (checked_[i]) out.push_back(rows_[i].userId);
  }
  return out;
}

}  // namespace gifts
