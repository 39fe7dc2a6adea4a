#include "session/games/game_page_gate.h"

#include <algorithm>
#include <cctype>

namespace session::games {
namespace {

bool equalNoCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

bool startsWithNoCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && equalNoCase(text.substr(0, prefix.size()), prefix);
}

// Addresses a game page may load: the web, and the empty documents frames start with.
bool loadable(std::string_view url) {
  return startsWithNoCase(url, "http://") || startsWithNoCase(url, "https://") ||
         equalNoCase(url, "about:blank") || equalNoCase(url, "about:srcdoc");
}

}  // namespace

bool isQuitCommand(std::string_view command) {
  return equalNoCase(command, "quit");
}

GamePageGate::Verdict GamePageGate::refuse() {
  ++refused_;
  return Verdict::Refuse;
}

GamePageGate::Verdict GamePageGate::decide(base::TickMs now, std::string_view url) {
  const PageLink link = parsePageLink(url);
  if (link.kind == PageLink::Kind::WebGame) {
    // Another user's report is a page's mistake or a forgery: it never navigates either.
    if (host_ != Host::GameCentre || link.gameUserId != ownUserId_) return refuse();
    if (!reports_.take(kReportRule, now)) return refuse();
    report_ = link;
    return Verdict::Report;
  }
  if (startsWithNoCase(url, kGameCommandScheme)) {
    if (host_ == Host::GamePanel && isQuitCommand(url.substr(kGameCommandScheme.size())))
      return Verdict::Quit;
    return refuse();
  }
  return loadable(url) ? Verdict::Load : refuse();
}

}  // namespace session::games
