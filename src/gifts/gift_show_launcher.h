#pragma once
// GiftShowLauncher: starts the outside players for gift notices. One per client process,
// made at start-up with the players' paths under the program folder; it outlives every room.
//
// Entry point for whoever decodes a gift notice (the room's gift desk):
//
//   gifts::GiftShowFacts facts{sender, receiver, giftId, count, textA, textB};
//   gifts::addCatalogueFacts(facts, catalogue.findGift(giftId), appPath);
//   launcher.onGiftShown(facts, chatFrame.flashEnabled());
//
// It returns at once on the calling (GUI) thread. At most one effect player and one GiftPlayer
// run; a new one ends the previous one of its kind first. Both end when the launcher is
// destroyed and, through the death signal, when the client crashes. A player that cannot be
// started is logged and the room goes on.

#include <string>

#include "gifts/gift_show_plan.h"
#include "gifts/helper_slot.h"

namespace gifts {

class GiftShowLauncher {
 public:
  GiftShowLauncher(HelperPaths paths, HelperSlot::Log log);

  void onGiftShown(const GiftShowFacts& facts, bool effectsEnabled);
  // What the room's gift desk already decided to show (it knows the counts, the switch and
  // the fireworks): the effect file alone, or the card alone.
  void playEffect(const std::string& effectFile);
  void startCard(const GiftShowFacts& facts);

  const HelperPaths& paths() const { return paths_; }
  HelperSlot& effectSlot() { return effect_; }
  HelperSlot& cardSlot() { return card_; }

 private:
  HelperPaths paths_;
  HelperSlot effect_;
  HelperSlot card_;
};

}  // namespace gifts
