#pragma once
// The room's luxury strip: the gifts of the room's luxury list as one scrolling block of
// HTML. Names, numbers and gift words are escaped and the dedication goes through the
// sanitizer; the block itself is ours. It carries no script and no marquee element: the
// scrolling is a CSS animation of "Runway.css" (class "LuxuryTrack"), paused while the
// mouse is over the strip, so nothing in it ever runs.

#include <cstdint>
#include <string>
#include <vector>

#include "proto/room_types.h"

namespace gifts {
class GiftCatalogue;
}

namespace chat {

class HtmlSanitizer;

// One gift of the luxury list, as the gift show record carries it.
struct LuxuryShow {
  std::uint32_t giverId = 0;
  std::string giverNick;
  std::uint32_t receiverId = 0;
  std::string receiverNick;
  std::int32_t giftId = 0;
  std::int32_t count = 0;
  double givenAt = 0;  // local date-time, days since 30 December 1899
  std::string words;   // the dedication
  bool anonymous = false;
  std::uint32_t roomId = 0;  // 0: no room link
};

// The fields the strip shows, read from a 160-byte gift show record.
LuxuryShow luxuryShowOf(const proto::GiftShowRecord& record);

// "(m.d h:m)" without leading zeros; empty for a date-time that is not one.
std::string luxuryTime(double givenAt);

// One entry of the strip; empty when the gift is not in the catalogue.
std::string luxuryEntry(const LuxuryShow& show, const gifts::GiftCatalogue& gifts,
                        const std::string& pictureFolder, const HtmlSanitizer& sanitizer);

// The scrolling markup round a table of entries (the room's gift desk makes the table too).
std::string scrollingStrip(const std::string& tableHtml);

// The whole strip, or empty when no entry could be made (the screen then keeps the old one).
// Entries are separated by a blank cell 300 pixels wide.
std::string luxuryStripHtml(const std::vector<LuxuryShow>& shows, const gifts::GiftCatalogue& gifts,
                            const std::string& pictureFolder, const HtmlSanitizer& sanitizer);

// The strip moves 4 pixels every 50 ms: the seconds one pass takes over `pixels`.
double luxuryScrollSeconds(int pixels);

}  // namespace chat
