/*
 * Classifies hall page addresses by scheme prefix, compared case-insensitively. The numbers are
 * read leniently, so malformed fields become 0 instead of failing the whole link.
 */
#include "session/hall/page_link.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <vector>

namespace session {
namespace {

bool startsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  return std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
    // tolower on single bytes, so only ASCII letters match regardless of case.
    return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
  });
}

// Leading decimal number of `text` after blanks, like the platform's lenient conversion of a
// page value: no digits give 0, and a value out of range gives 0 rather than wrapping.
std::int64_t leadingNumber(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  std::int64_t value = 0;
  // Parsing stops at the first non-digit: "12abc" gives 12. A leading '+' or no digits gives 0.
  auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  (void)ptr;
  if (ec != std::errc()) return 0;
  return value;
}

std::int32_t toInt32(std::int64_t v) {
  // Out-of-range values become 0 instead of being truncated.
  if (v < INT32_MIN || v > INT32_MAX) return 0;
  return static_cast<std::int32_t>(v);
}

// Always gives at least one part. "a||b" gives "a", "", "b", and a trailing separator gives an
// empty last part.
std::vector<std::string_view> split(std::string_view text, char sep) {
  std::vector<std::string_view> parts;
  for (;;) {
    auto at = text.find(sep);
    parts.push_back(text.substr(0, at));
    if (at == std::string_view::npos) break;
    text.remove_prefix(at + 1);
  }
  return parts;
}

}  // namespace

PageLink parsePageLink(std::string_view url) {
  constexpr std::string_view kRoom = "lumroomid:";
  constexpr std::string_view kGame = "webgame:";
  constexpr std::string_view kCentre = "gamecenter:";
  PageLink link;
  if (startsWithNoCase(url, kRoom)) {
    link.kind = PageLink::Kind::Room;
    std::string_view rest = url.substr(kRoom.size());
    auto comma = rest.find(',');
    // Without a comma the link names no room: nothing is entered.
    if (comma == std::string_view::npos) return link;
    link.roomId = toInt32(leadingNumber(rest.substr(0, comma)));
    // Only the low 8 bits are kept: 300 gives 44.
    link.enterParam = static_cast<std::uint8_t>(leadingNumber(rest.substr(comma + 1)));
  } else if (startsWithNoCase(url, kGame)) {
    link.kind = PageLink::Kind::WebGame;
    auto parts = split(url.substr(kGame.size()), '|');
    // Missing fields become empty views that read as 0, and fields beyond four are ignored.
    // Example: "webgame:chess|5" gives name "chess", user 5, A 0 and B 0.
    parts.resize(4);
    link.gameName = std::string(parts[0]);
    link.gameUserId = toInt32(leadingNumber(parts[1]));
    link.gameValueA = toInt32(leadingNumber(parts[2]));
    link.gameValueB = toInt32(leadingNumber(parts[3]));
  } else if (startsWithNoCase(url, kCentre)) {
    link.kind = PageLink::Kind::GameCentre;
  }
  // Any other address stays None and loads normally.
  return link;
}

}  // namespace session
