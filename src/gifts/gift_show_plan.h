#pragma once
// Which outside players a gift notice starts, and with which argument lists: a pure function
// of the notice, the gift's catalogue entry and the room's effects switch. The effect player
// runs the gift's effect file when it has one; GiftPlayer runs the card animation for the
// special counts 520, 888, 999, 1314, 3344 and 9999. Fireworks (kinds 4 and 5), a gift not in
// the catalogue and a room with effects switched off ("屏蔽Flash") start neither.
//
// The argument lists go to the process as they stand: no shell, no quoting, so a nickname
// holding quotes, spaces, "$(...)" or ";" arrives as one unchanged argument.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace gifts {

struct GiftItem;

// The facts of one gift notice the show needs, names already converted to UTF-8 and cut.
struct GiftShowFacts {
  std::string senderName;
  std::string receiverName;
  std::int32_t giftId = 0;
  std::int32_t count = 0;
  std::string textA;  // the notice's two short card texts, shown joined
  std::string textB;
  // From the catalogue; inCatalogue false when the gift id is unknown there.
  bool inCatalogue = false;
  std::int8_t giftKind = 0;
  std::string giftPicturePath;  // the picture that flies on the card, empty when none
  std::string effectFilePath;   // the gift's effect file, empty when none
};

// Fills the catalogue half of the facts. The card flies the gift's own picture
// (Picture/Gift/<PictureFile>): GiftPlayer draws a dozen copies of it, the small picture the
// gift panel shows; the larger CardPicture is the lucky-gift bar's.
void addCatalogueFacts(GiftShowFacts& facts, const GiftItem* gift, const std::string& appPath);

struct HelperPaths {
  std::string effectPlayer;  // appPath + "EffectPlayer"
  std::string giftPlayer;    // appPath + "RuvuRarov/GiftPlayer"
  static HelperPaths under(const std::string& appPath);
};

struct HelperStart {
  std::string program;
  std::vector<std::string> args;  // without the program name
  bool operator==(const HelperStart&) const = default;
};

struct GiftShowPlan {
  std::optional<HelperStart> effect;
  std::optional<HelperStart> card;
};

bool isCardCount(std::int32_t count);

GiftShowPlan planGiftShow(const GiftShowFacts& facts, bool effectsEnabled, const HelperPaths& paths);

}  // namespace gifts
