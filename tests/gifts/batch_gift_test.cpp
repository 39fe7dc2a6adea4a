// The batch gift list: who is offered, the group switches, the count and the total.
#include <gtest/gtest.h>

#include "gifts/batch_gift.h"

namespace gifts {
namespace {

// id, member type, room role, level, hidden
std::vector<BatchUser> room() {
  // Rows keep this order. The offered rows are 2 to 6, plus 7 when hidden users are shown, so row
  // index 1 below is user 3. 10001 is the own id the tests pass.
  return {
      {10001, "own", 0, 0, 15, false},  {0, "nobody", 0, 0, 0, false},     {2, "guest", 2, 0, 10, false},
      {3, "member", 1, 0, 10, false},   {4, "manager", 0, 3, 10, false},   {5, "no-manager", 0, 14, 10, false},
      {6, "registered", 0, 0, 15, false}, {7, "hidden", 0, 0, 15, true},
  };
}

// Takes the ids in row order, so each comparison also checks the order the list keeps.
std::vector<std::uint32_t> ids(const BatchGiftList& list) {
  std::vector<std::uint32_t> out;
  for (const BatchUser& u : list.rows()) out.push_back(u.userId);
  return out;
}

// The second argument is the own user's id and the third says whether hidden users are listed,
// which here adds only 7.
TEST(BatchGift, OffersEverybodyButTheOwnUserAndUserZeroAndHiddenOnlyWhenSeen) {
  EXPECT_EQ(ids(BatchGiftList(room(), 10001, false)), (std::vector<std::uint32_t>{2, 3, 4, 5, 6}));
  EXPECT_EQ(ids(BatchGiftList(room(), 10001, true)), (std::vector<std::uint32_t>{2, 3, 4, 5, 6, 7}));
}

TEST(BatchGift, EachGroupChecksItsOwnAndKeepsTheOthersMarks) {
  struct Case {
    BatchGroup group;
    std::vector<std::uint32_t> checked;
  };
  // User 5 differs from manager 4 only in a room role of 14 instead of 3, and kManagers leaves it
  // out. kRegistered takes hidden user 7 as well as 6.
  const Case cases[] = {
      {BatchGroup::kAll, {2, 3, 4, 5, 6, 7}}, {BatchGroup::kGuests, {2}},     {BatchGroup::kMembers, {3}},
      {BatchGroup::kManagers, {4}},           {BatchGroup::kRegistered, {6, 7}},
  };
  for (const Case& c : cases) {
    BatchGiftList list(room(), 10001, true);
    list.setGroup(c.group, true);
    EXPECT_EQ(list.receivers(), c.checked) << static_cast<int>(c.group);
  }
  BatchGiftList list(room(), 10001, true);
  // Trace: the hand mark gives {3}, guests adds 2, registered adds 6 and 7, and clearing guests
  // removes only 2, so the hand mark and the other group's marks stay.
  list.setChecked(1, true);  // the member by hand
  list.setGroup(BatchGroup::kGuests, true);
  list.setGroup(BatchGroup::kRegistered, true);
  list.setGroup(BatchGroup::kGuests, false);
  EXPECT_EQ(list.receivers(), (std::vector<std::uint32_t>{3, 6, 7}));
  EXPECT_EQ(list.checkedText(), "3人");
  // Clearing kAll drops every mark, including the one set by hand.
  list.setGroup(BatchGroup::kAll, false);
  EXPECT_EQ(list.checkedCount(), 0u);
}

TEST(BatchGift, TotalIsCountTimesUsersTimesPrice) {
  BatchGiftList list(room(), 10001, false);
  list.setChecked(0, true);
  list.setChecked(1, true);
  list.setChecked(2, true);
  // 5 gifts × 3 users × price 10 = 150.
  EXPECT_EQ(list.total(5, 10), 150);
  // Nine million gifts each for three users does not overflow.
  EXPECT_EQ(list.total(BatchGiftList::kMaxCount, 1000), 29999997000LL);
  list.setChecked(99, true);  // past the end: nothing
  EXPECT_EQ(list.checkedCount(), 3u);
}

}  // namespace
}  // namespace gifts

#include "gifts/count_box.h"

namespace gifts {
namespace {

// Empty or 0 turns into 1 after a key. Eight or more digits become 9999999 before the key, stay as
// typed after it and count as 9999999. A non-digit leaves the text alone and makes the count 0.
TEST(CountBox, KeyRules) {
  struct Case {
    const char* text;
    const char* beforeKey;
    const char* afterKey;
    std::int32_t count;
  };
  const Case cases[] = {
      {"", "", "1", 0},
      {"0", "0", "1", 0},
      {"38", "38", "38", 38},
      {"9999998", "9999998", "9999998", 9999998},
      {"9999999", "9999999", "9999999", 9999999},
      // Eight digits can be typed; the next key first puts the box back to the highest.
      {"12345678", "9999999", "12345678", 9999999},
      {"99999999999999999999999", "9999999", "99999999999999999999999", 9999999},
      {"12a", "12a", "12a", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(countBeforeKey(c.text), c.beforeKey);
    EXPECT_EQ(countAfterKey(c.text), c.afterKey);
    EXPECT_EQ(countOf(c.text), c.count);
  }
  EXPECT_TRUE(countKeyAllowed(U'7'));
  EXPECT_FALSE(countKeyAllowed(U'a'));
  EXPECT_FALSE(countKeyAllowed(U'-'));
  // A full-width seven is refused even though it is a digit.
  EXPECT_FALSE(countKeyAllowed(U'７'));
}

// Kinds 1, 4 and 5 give receiver 0 whoever is picked. Kinds 0, 2 and 3 pass the picked id through
// and give no receiver when the pick is 0.
TEST(GiftClick, SiteWideAndFireworksGoToNobodyTheRestNeedARecipient) {
  for (std::int8_t kind : {1, 4, 5}) {
    EXPECT_EQ(giftClickReceiver(kind, 0), 0u) << int(kind);
    EXPECT_EQ(giftClickReceiver(kind, 42), 0u) << int(kind);
  }
  for (std::int8_t kind : {0, 2, 3}) {
    EXPECT_EQ(giftClickReceiver(kind, 0), std::nullopt) << int(kind);
    EXPECT_EQ(giftClickReceiver(kind, 42), 42u) << int(kind);
  }
}

}  // namespace
}  // namespace gifts

#include "gifts/gift_forms.h"

namespace gifts {
namespace {

// Twenty two-byte characters fill forty bytes, so the twenty-first is dropped. After 39 letters a
// character would need bytes 40 and 41, so it is dropped whole.
TEST(GiftForms, WordsFitFortyBytesOfTheCodePage) {
  EXPECT_EQ(cutWords("生日快乐"), "生日快乐");
  const std::string twentyOne = "一二三四五六七八九十一二三四五六七八九十多";
  EXPECT_EQ(cutWords(twentyOne), "一二三四五六七八九十一二三四五六七八九十");
  EXPECT_EQ(cutWords(std::string(41, 'a')), std::string(40, 'a'));
  // A Chinese character is never cut in half: 39 ASCII letters leave room for none.
  EXPECT_EQ(cutWords(std::string(39, 'a') + "中"), std::string(39, 'a'));
}

// An empty string means the amount is accepted; exactly the owned amount still passes.
TEST(GiftForms, ExchangeAmountChecks) {
  EXPECT_EQ(exchangeRefusal(0, 100), "兑换积分数要大于0！");
  EXPECT_EQ(exchangeRefusal(-5, 100), "兑换积分数要大于0！");
  EXPECT_EQ(exchangeRefusal(101, 100), "兑换积分数大于拥有积分数！");
  EXPECT_EQ(exchangeRefusal(100, 100), "");
  EXPECT_EQ(exchangeRefusal(1, 100), "");
}

}  // namespace
}  // namespace gifts
