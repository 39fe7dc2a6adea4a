/*
 * Builds and reads the HTML of one chat screen line. lineClass maps a kind to its div class, and
 * formatLine wraps each non-empty part in a numbered span, turning parts 2 and 4 into link anchors
 * when they have a link value. A click goes the other way: linkValueOf takes the value out of the
 * navigation target, parseLinkValue splits it into kind and argument, and dispatchLink turns that
 * into an action.
 */
#include "chat/chat_line.h"

#include "base/text.h"
#include "chat/html_text.h"

namespace chat {

std::string lineClass(LineKind kind, int systemKind) {
  switch (kind) {
    case LineKind::kRaw: return "";
    case LineKind::kSystem:
      // System kinds outside 0..4 fall back to digit 0, so systemKind 7 gives "SystemMsg0".
      return "SystemMsg" + std::to_string(systemKind < 0 || systemKind > 4 ? 0 : systemKind);
    case LineKind::kPublicChat: return "PublicMsg";
    case LineKind::kWhisper: return "WhisperMsg";
    case LineKind::kHorn: return "LabaMsg";
    case LineKind::kGive: return "GiveMsg";
    case LineKind::kGiveLuck: return "GiveLuckMsg";
    case LineKind::kGiveLuckBroadcast: return "GiveLuckLabaMsg";
    case LineKind::kFireworks: return "GiveFireworks";
    case LineKind::kAllGift: return "AllGiftMsg";
    case LineKind::kOutRoom: return "OutRoomMsg";
    case LineKind::kInterest: return "InterestMsg";
    case LineKind::kMicChange: return "ReqVideoMsg";
    case LineKind::kWeekStar: return "WeekStar";
    case LineKind::kKingInRoom: return "KingInRoom";
    case LineKind::kQueenInRoom: return "QueenInRoom";
    case LineKind::kCastleTaken: return "AtfdAtfd";
    case LineKind::kCastleDefence: return "AtfdDefense";
    case LineKind::kCastleVacant: return "AtfdTimeOut";
    case LineKind::kSealAdd: return "SealAdd";
    case LineKind::kSealDel: return "SealDel";
  }
  // Reached only for a value outside the enumerators, which gets no class.
  return "";
}

std::string formatLine(const LineParts& p) {
  std::string link2(base::trimBlanks(p.link2));
  std::string link4(base::trimBlanks(p.link4));
  std::string out = "<div class=\"" + escapeHtml(p.className) + "\">";
  for (std::size_t i = 0; i < p.part.size(); ++i) {
    if (p.part[i].empty()) continue;
    // Span numbers are one-based and follow the array index, so a skipped empty part leaves a gap:
    // parts 1 and 3 alone give "part1" and "part3".
    std::string n = std::to_string(i + 1);
    // Only index 1 (part2) and index 3 (part4) can be links. A link that is empty after trimming
    // leaves the part as plain HTML.
    const std::string& link = i == 1 ? link2 : i == 3 ? link4 : std::string();
    out += "<span class=\"part" + n + "\">";
    if (!link.empty()) {
      out += "<a href=\"link[" + escapeHtml(link) + "]\">" + p.part[i] + "</a>";
    } else {
      out += p.part[i];
    }
    out += "</span>";
  }
  if (p.lineBreak) out += "<BR>";
  out += "</div>";
  return out;
}

std::string linkValueOf(std::string_view url) {
  // For example, "about:link[RoomID:5]" loses "about:", and the value found is "RoomID:5".
  std::string text = base::replaceAll(base::trimBlanks(url), "about:", "");
  std::size_t open = text.find("link[");
  if (open == std::string::npos) return {};
  // Skip the five characters of "link[".
  open += 5;
  std::size_t close = text.find(']', open);
  // With no closing bracket, the value runs to the end of the text.
  return text.substr(open, close == std::string::npos ? std::string::npos : close - open);
}

LinkValue parseLinkValue(std::string_view value) {
  LinkValue link;
  std::size_t colon = value.find(':');
  // Without a colon, the kind stays 6 and the argument stays empty.
  if (colon == std::string_view::npos) return link;
  // The kind keeps its colon so it compares equal to table entries such as "UserInfo:". An unknown
  // kind stays 6.
  std::string_view kind = base::trimBlanks(value.substr(0, colon + 1));
  link.argument = std::string(base::trimBlanks(value.substr(colon + 1)));
  for (std::size_t i = 0; i < kLinkKinds.size(); ++i) {
    if (kLinkKinds[i] == kind) link.kind = static_cast<int>(i);
  }
  return link;
}

LinkAction dispatchLink(std::string_view value, std::int32_t ownUserId) {
  LinkValue link = parseLinkValue(value);
  // Empty when the argument is not a number. Kinds 1 (PlayFlash) and 3 (Pay) reach the default and
  // do nothing.
  auto id = base::parseInteger(link.argument);
  using K = LinkAction::Kind;
  switch (link.kind) {
    case 0:
    case 6:
      if (!id || *id == -1 || *id == ownUserId) return {};
      // The user menu opens for any id but 0. An unknown kind with a number, such as "Foo:12",
      // also selects user 12.
      return {K::kSelectUser, *id, *id != 0};
    case 2:
      return id ? LinkAction{K::kEnterRoom, *id, false} : LinkAction{};
    case 4:
      if (!id || *id == -1 || *id == ownUserId) return {};
      return {K::kRequestVideo, *id, false};
    case 5:
      return id ? LinkAction{K::kWelcome, *id, false} : LinkAction{};
    default:
      return {};
  }
}

std::string selectedNick(std::int32_t id, std::string_view nick) {
  // Id 0 stands for everybody.
  if (id == 0) return "大家";
  return base::replaceAll(nick, "%20", " ");
}

}  // namespace chat
