#pragma once
// The five parameters RoomClient hands GiftPlayer, as the player reads them: parameters 1, 2,
// 3 and 5 trimmed, parameter 4 kept as it stands because it names the card configuration
// ("v" + count + ".xml"). The count must be a plain decimal number: it becomes part of a file
// name, so anything else (a sign, a separator, "..") is refused like a wrong parameter count.

#include <optional>
#include <string>
#include <vector>

namespace player {

struct PlayerParams {
  std::string fromUserInfo;  // parameter 1: sender text on the card
  std::string toUserInfo;    // parameter 2: receiver text on the card
  std::string giftFile;      // parameter 3: picture of one flying gift
  std::string countText;     // parameter 4: selects "v<count>.xml"
  std::string giftInfo;      // parameter 5: gift text on the card
};

// `args` are the parameters without the program name. Empty when there are not exactly five
// or parameter 4 is not decimal.
std::optional<PlayerParams> parsePlayerParams(const std::vector<std::string>& args);

// Spaces, tabs and line ends removed at both ends.
std::string trimmed(const std::string& text);

// One to ten ASCII digits and nothing else.
bool isDecimalCount(const std::string& text);

}  // namespace player
