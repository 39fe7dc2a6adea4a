/*
 * Finds a URL's origin and decides, for each navigation, whether a hall link scheme acts, loads or
 * is refused. decide lets every non-hall-scheme address load. For the hall schemes it requires the
 * main frame and a document origin equal to the hall page's origin. Then room links and the games
 * centre need a recent click, only one games centre runs at a time, and web-game reports draw from
 * a token bucket. Every refusal goes through refuse(), which counts it.
 */
#include "session/hall/hall_link_gate.h"

#include <cctype>

namespace session {

std::string urlOrigin(std::string_view url) {
  const auto scheme = url.find("://");
  // scheme == 0 rejects an address that starts with "://" and has no scheme name.
  if (scheme == std::string_view::npos || scheme == 0) return {};
  const auto hostStart = scheme + 3;
  const auto hostEnd = url.find_first_of("/?#", hostStart);
  const std::string_view authority = url.substr(
      hostStart, hostEnd == std::string_view::npos ? std::string_view::npos : hostEnd - hostStart);
  // A user name in the authority would let "http://hall@evil" pass for the hall.
  if (authority.empty() || authority.find('@') != std::string_view::npos) return {};
  std::string origin(url.substr(0, hostStart));
  origin += authority;
  for (char& c : origin) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return origin;
}

HallLinkGate::HallLinkGate() = default;

bool HallLinkGate::userGesture(base::TickMs now, const PageNavigation& nav) {
  // No recorded input, or input more than 5000 ms before now, is no gesture; exactly 5000 ms still
  // counts.
  return nav.linkClicked && nav.lastUserInput &&
         base::elapsedMs(now, *nav.lastUserInput) <= kGestureWindowMs;
}

HallLinkGate::Verdict HallLinkGate::refuse() {
  ++refused_;
  return Verdict::Refuse;
}

HallLinkGate::Verdict HallLinkGate::decide(base::TickMs now, const PageNavigation& nav,
                                           std::string_view hallPageUrl) {
  const PageLink link = parsePageLink(nav.url);
  if (link.kind == PageLink::Kind::None) return Verdict::Load;
  const std::string hallOrigin = urlOrigin(hallPageUrl);
  // An empty hall origin refuses every scheme link; without that check, a fromUrl with no
  // authority would also give an empty origin and match.
  if (!nav.mainFrame || hallOrigin.empty() || urlOrigin(nav.fromUrl) != hallOrigin) return refuse();
  switch (link.kind) {
    case PageLink::Kind::Room:
      return userGesture(now, nav) ? Verdict::Take : refuse();
    case PageLink::Kind::GameCentre:
      if (!userGesture(now, nav) || gameCentreRunning_) return refuse();
      // Set before the session starts the games centre; only gameCentreEnded() clears it, so later
      // clicks are refused meanwhile.
      gameCentreRunning_ = true;
      return Verdict::Take;
    case PageLink::Kind::WebGame:
      // A game reports from its script, without a click; a page cannot flood the server.
      return webGames_.take(kWebGameRule, now) ? Verdict::Take : refuse();
    case PageLink::Kind::None:
      break;
  }
  return Verdict::Load;
}

}  // namespace session
