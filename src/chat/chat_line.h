#pragma once
// One line of a chat screen: a div whose class names its kind, holding up to seven spans
// "part1" .. "part7"; parts 2 and 4 may be links "link[" kind value "]". formatLine is a
// pure function of already-safe HTML parts.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace chat {

enum class LineKind : std::uint8_t {
  kRaw = 0,  // ready HTML without a line class (welcome texts, dice)
  kSystem,
  kPublicChat,
  kWhisper,
  kHorn,
  kGive,
  kGiveLuck,
  kGiveLuckBroadcast,
  kFireworks,
  kAllGift,
  kOutRoom,
  kInterest,
  kMicChange,
  kWeekStar,
  kKingInRoom,
  kQueenInRoom,
  kCastleTaken,
  kCastleDefence,
  kCastleVacant,
  kSealAdd,
  kSealDel,
};

// The class of the kind ("PublicMsg", "WhisperMsg", ...); "SystemMsg" takes its digit.
std::string lineClass(LineKind kind, int systemKind = 0);

// Link kinds, in table order: their position is their number.
inline constexpr std::array<std::string_view, 6> kLinkKinds = {
    "UserInfo:", "PlayFlash:", "RoomID:", "Pay:", "PriMic:", "Welcome:"};

struct LineParts {
  std::string className;
  std::array<std::string, 7> part;  // HTML, already safe; empty parts are left out
  std::string link2;                // link value such as "UserInfo:10001"
  std::string link4;
  bool lineBreak = false;           // <BR> after the spans (horn lines)
};

std::string formatLine(const LineParts& parts);

// A line ready for a screen. `background` is set by horn lines, which change the screen's
// background picture before they appear.
struct Line {
  LineKind kind = LineKind::kRaw;
  std::string html;
  std::string background;
};

// A parsed link value: kind number 0..5, or 6 for none; the argument after the colon.
struct LinkValue {
  int kind = 6;
  std::string argument;
};
// The value between the first "link[" and the next "]" of a navigation target (every
// "about:" removed first); empty when there is none.
std::string linkValueOf(std::string_view url);
LinkValue parseLinkValue(std::string_view value);

// What a click on a link does. User links (kinds 0 and 6) select the user, and for anybody
// but everybody (id 0) open the user menu; nothing happens for id -1 or the own id, nor for
// an argument that is not a number. Room links enter the room; private-microphone links ask
// for the video unless the id is -1 or the own id; welcome links welcome the user.
struct LinkAction {
  enum class Kind : std::uint8_t { kNone, kSelectUser, kEnterRoom, kRequestVideo, kWelcome };
  Kind kind = Kind::kNone;
  std::int32_t id = 0;
  bool openUserMenu = false;
  bool operator==(const LinkAction&) const = default;
};
LinkAction dispatchLink(std::string_view value, std::int32_t ownUserId);

// The nick a selected user is shown with: "大家" for id 0, else the given nick with every
// "%20" as a blank.
std::string selectedNick(std::int32_t id, std::string_view nick);

}  // namespace chat
