#pragma once
// The gift show: which effects a gift notice starts, and the luxury strip and the lucky-gift
// bar made from the room's records and the catalogue. Every text a peer chose is escaped
// here; the markup around it is the program's own and carries no script, so the view may
// put it on a screen as it stands.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "gifts/gift_catalogue.h"
#include "proto/room_gift_records.h"
#include "proto/room_types.h"
#include "session/gifts/gift_view.h"

namespace session {

// Counts that also start the card animation.
bool isCardCount(std::int32_t count);

// The launcher's facts of a notice whose gift is known; names as the notice's line shows
// them (angle brackets stripped, 30 characters).
GiftShowFacts giftShowFacts(const proto::RoomGift& notice, const gifts::GiftItem& gift,
                            const std::string& programFolder);

// The names of a gift notice as shown: angle brackets stripped, cut to 30 characters.
std::string giftNoticeName(const std::string& name);

// "(m.d h:m)" of a local date-time; empty when it is no date.
std::string luxuryTimeText(double localDateTime);

// The strip for the room's luxury list: entries for the gifts the catalogue knows, in list
// order. Nothing when none is known (the old strip stays).
std::optional<LuxuryStrip> luxuryStrip(const std::vector<proto::GiftShow>& shows,
                                       const gifts::GiftCatalogue& catalogue,
                                       const std::string& programFolder);

// The lucky-gift bar's line for 9089: nothing when the gift is unknown. `nick` is the listed
// user's (the desk checks that he is listed).
std::optional<LuckyBarLine> luckyBarLine(const proto::RoomGiftValue& m, const std::string& nick,
                                         const gifts::GiftCatalogue& catalogue,
                                         const std::string& programFolder);
// The coins written digit by digit, each digit in its own "num" span.
std::string luckyCoinDigits(std::int64_t coins);

}  // namespace session
