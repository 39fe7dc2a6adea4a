#pragma once
// The batch gift dialog's list: who may be chosen, the group switches, how many are chosen
// and what it costs. The dialog only shows these rows and check marks.

#include <cstdint>
#include <string>
#include <vector>

namespace gifts {

struct BatchUser {
  std::uint32_t userId = 0;
  std::string nick;
  std::uint8_t memberType = 0;  // 1 member, 2 honoured guest
  std::uint8_t roomRole = 0;    // 0 and 14: no manager
  std::uint8_t level = 0;       // 15 registered
  bool hidden = false;
};

enum class BatchGroup : std::uint8_t { kAll, kGuests, kMembers, kManagers, kRegistered };

class BatchGiftList {
 public:
  static constexpr std::int32_t kMaxCount = 9999999;
  static constexpr const char* kNote = "提示：建议批量送礼\r\n人数不要超过100个，\r\n避免出现网络超时！";

  // Everybody but the own user and user 0; hidden users only when they may be seen.
  BatchGiftList(const std::vector<BatchUser>& users, std::uint32_t ownId, bool seeHidden);

  const std::vector<BatchUser>& rows() const { return rows_; }
  bool checked(std::size_t row) const { return row < checked_.size() && checked_[row]; }
  void setChecked(std::size_t row, bool on);
  // A group switch checks (on) or unchecks its users and leaves the others' marks.
  void setGroup(BatchGroup group, bool on);
  std::size_t checkedCount() const;
  // count × checked users × price.
  std::int64_t total(std::int32_t count, std::int32_t price) const;
  // "%d人".
  std::string checkedText() const { return std::to_string(checkedCount()) + "人"; }
  // The checked users in list order.
  std::vector<std::uint32_t> receivers() const;

 private:
  static bool inGroup(const BatchUser& user, BatchGroup group);

  std::vector<BatchUser> rows_;
  std::vector<bool> checked_;
};

}  // namespace gifts
