/*
 * Tests planGiftShow, which only decides which players a shown gift starts and with what argument
 * lists, so nothing is launched here. rose() fills the facts through addCatalogueFacts, which
 * turns the item's file names into paths under the base directory.
 */
#include <gtest/gtest.h>

#include "gifts/gift_item.h"
#include "gifts/gift_show_plan.h"

namespace gifts {
namespace {

// The players sit at EffectPlayer and RuvuRarov/GiftPlayer under the base, as the expected starts
// show.
const HelperPaths kPaths = HelperPaths::under("/opt/rc/");

GiftShowFacts rose(std::int32_t count) {
  GiftShowFacts f{"小明", "小红", 1, count, "一生", "一世"};
  GiftItem item;
  item.giftId = 1;
  item.pictureFile = "rose.png";
  item.cardPicture = "rose_card.png";
  item.flashFile = "rose.json";
  addCatalogueFacts(f, &item, "/opt/rc/");
  return f;
}

TEST(ShowPlanTest, ACardCountStartsBothPlayersWithTheirArgumentLists) {
  GiftShowPlan plan = planGiftShow(rose(520), true, kPaths);
  // The effect gets one argument, the flash file under Picture/Flash. The card gets the sender,
  // the receiver, the picture under Picture/Gift, the count in decimal and the two texts joined.
  ASSERT_TRUE(plan.effect);
  EXPECT_EQ(*plan.effect, (HelperStart{"/opt/rc/EffectPlayer", {"/opt/rc/Picture/Flash/rose.json"}}));
  ASSERT_TRUE(plan.card);
  EXPECT_EQ(*plan.card, (HelperStart{"/opt/rc/RuvuRarov/GiftPlayer",
                                     {"小明", "小红", "/opt/rc/Picture/Gift/rose.png", "520", "一生一世"}}));
}

struct CountCase {
  std::int32_t count;
  bool card;
};

void PrintTo(const CountCase& c, std::ostream* os) { *os << "count " << c.count; }

class CardCountTest : public testing::TestWithParam<CountCase> {};

TEST_P(CardCountTest, OnlyTheSpecialCountsStartTheCard) {
  GiftShowPlan plan = planGiftShow(rose(GetParam().count), true, kPaths);
  EXPECT_EQ(plan.card.has_value(), GetParam().card);
  EXPECT_TRUE(plan.effect);  // the effect follows the gift, not the count
}

// Only these six counts start the card; neighbours such as 521 and 5200 do not, and neither do 0
// and -520.
INSTANTIATE_TEST_SUITE_P(Counts, CardCountTest,
                         testing::Values(CountCase{520, true}, CountCase{888, true}, CountCase{999, true},
                                         CountCase{1314, true}, CountCase{3344, true}, CountCase{9999, true},
                                         CountCase{521, false}, CountCase{1, false}, CountCase{0, false},
                                         CountCase{-520, false}, CountCase{5200, false}));

TEST(ShowPlanTest, NothingStartsWhenEffectsAreOff) {
  GiftShowPlan plan = planGiftShow(rose(520), false, kPaths);
  EXPECT_FALSE(plan.effect);
  EXPECT_FALSE(plan.card);
}

// A null item marks gift 77 as outside the catalogue, so neither player starts.
TEST(ShowPlanTest, NothingStartsForAGiftOutsideTheCatalogue) {
  GiftShowFacts f{"a", "b", 77, 520, "", ""};
  addCatalogueFacts(f, nullptr, "/opt/rc/");
  GiftShowPlan plan = planGiftShow(f, true, kPaths);
  EXPECT_FALSE(plan.effect);
  EXPECT_FALSE(plan.card);
}

TEST(ShowPlanTest, FireworksStartNeither) {
  for (GiftKind kind : {GiftKind::kManagerFireworks, GiftKind::kUserFireworks}) {
    GiftShowFacts f = rose(520);
    f.giftKind = static_cast<std::int8_t>(kind);
    GiftShowPlan plan = planGiftShow(f, true, kPaths);
    EXPECT_FALSE(plan.effect);
    EXPECT_FALSE(plan.card);
  }
}

// An empty effect path drops the effect but keeps the card.
TEST(ShowPlanTest, AGiftWithoutEffectFileStartsOnlyTheCard) {
  GiftShowFacts f = rose(999);
  f.effectFilePath.clear();
  GiftShowPlan plan = planGiftShow(f, true, kPaths);
  EXPECT_FALSE(plan.effect);
  EXPECT_TRUE(plan.card);
}

TEST(ShowPlanTest, TextsFromOtherUsersStayOneArgumentEach) {
  GiftShowFacts f = rose(1314);
  f.senderName = "\" ; rm -rf / $(reboot) `x`";
  f.receiverName = "  leading and trailing  ";
  GiftShowPlan plan = planGiftShow(f, true, kPaths);
  ASSERT_TRUE(plan.card);
  // Exactly five arguments show that no hostile or spaced text was split.
  ASSERT_EQ(plan.card->args.size(), 5u);
  EXPECT_EQ(plan.card->args[0], f.senderName);
  EXPECT_EQ(plan.card->args[1], f.receiverName);
}

}  // namespace
}  // namespace gifts
