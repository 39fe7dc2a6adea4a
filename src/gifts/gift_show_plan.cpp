/*
 * Fills the catalogue part of a gift notice's facts and derives the player starts from them;
 * planGiftShow only reads its inputs, so the same facts always give the same plan.
 */
#include "gifts/gift_show_plan.h"

#include <algorithm>
#include <array>

#include "gifts/gift_item.h"

namespace gifts {

void addCatalogueFacts(GiftShowFacts& facts, const GiftItem* gift, const std::string& appPath) {
  facts.inCatalogue = gift != nullptr;
  if (!gift) return;
  facts.giftKind = gift->giftKind;
  // Paths are joined by plain concatenation, so appPath needs its trailing separator; an empty
  // file name gives an empty path, which planGiftShow treats as none.
  facts.giftPicturePath = gift->pictureFile.empty() ? std::string() : appPath + "Picture/Gift/" + gift->pictureFile;
  facts.effectFilePath = gift->flashFile.empty() ? std::string() : appPath + "Picture/Flash/" + gift->flashFile;
}

HelperPaths HelperPaths::under(const std::string& appPath) {
  return {appPath + "EffectPlayer", appPath + "RuvuRarov/GiftPlayer"};
}

bool isCardCount(std::int32_t count) {
  constexpr std::array<std::int32_t, 6> kCardCounts{520, 888, 999, 1314, 3344, 9999};
  return std::find(kCardCounts.begin(), kCardCounts.end(), count) != kCardCounts.end();
}

GiftShowPlan planGiftShow(const GiftShowFacts& facts, bool effectsEnabled, const HelperPaths& paths) {
  GiftShowPlan plan;
  bool fireworks = facts.giftKind == static_cast<std::int8_t>(GiftKind::kManagerFireworks) ||
                   facts.giftKind == static_cast<std::int8_t>(GiftKind::kUserFireworks);
  if (!effectsEnabled || !facts.inCatalogue || fireworks) return plan;
  // The effect does not depend on the count. The card needs a card count and a picture: count 520
  // gives the arguments sender, receiver, picture, "520" and the joined texts, while 521 gives no
  // card.
  if (!facts.effectFilePath.empty()) plan.effect = HelperStart{paths.effectPlayer, {facts.effectFilePath}};
  if (isCardCount(facts.count) && !facts.giftPicturePath.empty()) {
    plan.card = HelperStart{paths.giftPlayer,
                            {facts.senderName, facts.receiverName, facts.giftPicturePath,
                             std::to_string(facts.count), facts.textA + facts.textB}};
  }
  return plan;
}

}  // namespace gifts
