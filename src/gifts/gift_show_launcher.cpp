/*
 * Turns gift notices into player starts: each call builds or takes a HelperStart and hands it to
 * the matching HelperSlot, whose start only queues the request for its worker.
 */
#include "gifts/gift_show_launcher.h"

namespace gifts {

GiftShowLauncher::GiftShowLauncher(HelperPaths paths, HelperSlot::Log log)
    : paths_(std::move(paths)), effect_("effect player", log), card_("GiftPlayer", log) {}

void GiftShowLauncher::onGiftShown(const GiftShowFacts& facts, bool effectsEnabled) {
  GiftShowPlan plan = planGiftShow(facts, effectsEnabled, paths_);
  if (plan.effect) effect_.start(std::move(*plan.effect));
  if (plan.card) card_.start(std::move(*plan.card));
}

void GiftShowLauncher::playEffect(const std::string& effectFile) {
  if (!effectFile.empty()) effect_.start(HelperStart{paths_.effectPlayer, {effectFile}});
}

void GiftShowLauncher::startCard(const GiftShowFacts& facts) {
  // Effects are forced on and any planned effect is dropped, so only the card can start.
  GiftShowPlan plan = planGiftShow(facts, true, paths_);
  if (plan.card) card_.start(std::move(*plan.card));
}

}  // namespace gifts
