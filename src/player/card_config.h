#pragma once
// A card configuration "v<count>.xml": the background and card pictures, where the card and
// its four texts go, and the end point of every flying gift copy. Read with pugixml.
//
//   <anything>
//     <config>
//       <background>bg520.png</background> <card>card520.png</card>
//       <cardpoint x="-1" y="-1"/> <frompoint x=".." y=".."/> <givepoint .../>
//       <topoint .../> <giftpoint .../>
//     </config>
//     <points> <p x=".." y=".."/> ... </points>
//   </anything>

#include <string>
#include <vector>

#include "player/geometry.h"

namespace player {

struct CardConfig {
  std::string background;  // relative to the player's folder
  std::string card;
  // The defaults stand until a configuration is read; reading takes all five from the file.
  Point cardPoint{-1, -1};  // (-1, -1): left edge at half the width, bottom on the bottom
  Point fromUserPoint{70, 25};
  Point givePoint{45, 60};
  Point toUserPoint{90, 60};
  Point giftInfoPoint{160, 88};
  std::vector<Point> giftEnds;
};

enum class CardConfigStatus {
  kRead,
  kUnreadable,      // missing file or not well-formed XML
  kMissingNodes,    // no "config" or no "points" under the document element
  kBadPoint,        // a point without a numeric "x" or "y"
};

struct CardConfigResult {
  CardConfigStatus status = CardConfigStatus::kUnreadable;
  CardConfig config;
  std::string detail;  // for the log line when status is not kRead
};

CardConfigResult readCardConfig(const std::string& path);

}  // namespace player
